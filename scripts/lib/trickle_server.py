#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for scripts/screenshot and
scripts/orca-check, so that downloads end in every way. It prints its port,
then serves:

  /done/NAME     the whole body at once
  /broken/NAME   announces the body, sends part of it and closes
  /slow/NAME     announces a larger body, sends part of it, then the rest
                 at a steady few hundred kilobytes a second for minutes (a
                 download in progress, with a rate and a time left to show)
  /steady/NAME   sends the body evenly over STEADY_SECONDS
  anything else  404
"""
import http.server
import socketserver
import sys
import time

BODY_SIZE = 4_000_000
BROKEN_SHARE = 0.35
SLOW_BODY_SIZE = 400_000_000
SLOW_SHARE = 0.4
TRICKLE_BYTES = 80_000
TRICKLE_PAUSE = 0.25
STEADY_SECONDS = 24
STEADY_STEPS = 96


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        kind = self.path.strip("/").split("/", 1)[0]
        if kind not in ("done", "broken", "slow", "steady"):
            self.send_error(404)
            return
        size = SLOW_BODY_SIZE if kind == "slow" else BODY_SIZE
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if kind == "done":
                self.send_bytes(BODY_SIZE)
            elif kind == "steady":
                for _ in range(STEADY_STEPS):
                    self.send_bytes(BODY_SIZE // STEADY_STEPS)
                    time.sleep(STEADY_SECONDS / STEADY_STEPS)
                self.send_bytes(BODY_SIZE % STEADY_STEPS)
            elif kind == "broken":
                self.send_bytes(int(BODY_SIZE * BROKEN_SHARE))
            else:
                sent = int(size * SLOW_SHARE)
                self.send_bytes(sent)
                while sent < size:
                    time.sleep(TRICKLE_PAUSE)
                    self.send_bytes(TRICKLE_BYTES)
                    sent += TRICKLE_BYTES
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def send_bytes(self, count):
        block = b"\0" * 65536
        while count > 0:
            piece = min(count, len(block))
            self.wfile.write(block[:piece])
            count -= piece
        self.wfile.flush()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
