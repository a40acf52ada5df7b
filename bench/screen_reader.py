#!/usr/bin/python3
# An accessibility client that behaves as a screen reader does towards one
# program: it listens to the events a screen reader listens to, reads the
# whole accessible tree of the program's windows (the list's cells
# included) once it has appeared, and then reads what every event is about
# (its source's name, role and states, the inserted text, the new child).
# It hears every key as well, before the program handles it.
#
# It is built on pyatspi (Debian's python3-pyatspi), the AT-SPI client
# library that screen readers are built on.
#
#   screen_reader.py --pid PID
#
# Prints "walked N" (accessible objects read) once the tree has been read,
# then serves events until it is terminated, and then prints
# "events N" (events read) and "keys T ..." (when it heard each key press,
# in seconds of CLOCK_MONOTONIC).
import argparse
import signal
import sys
import time

import pyatspi
from gi.repository import GLib

# What a screen reader asks to hear about.
EVENTS = [
    "object:state-changed",
    "object:property-change",
    "object:children-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:value-changed",
    "object:active-descendant-changed",
    "object:selection-changed",
    "object:visible-data-changed",
    "object:row-inserted",
    "object:row-deleted",
    "object:row-reordered",
    "object:column-reordered",
    "object:model-changed",
    "window:activate",
    "window:deactivate",
    "focus:",
]

events = 0
walked = 0
key_times = []  # when each key press was heard


def read(accessible):
    """What a screen reader reads of an object: name, role, states, text."""
    global walked
    if accessible is None:
        return
    walked += 1
    accessible.name
    accessible.getRole()
    accessible.getState().getStates()
    try:
        text = accessible.queryText()
        text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        accessible.queryValue().currentValue
    except NotImplementedError:
        pass


def walk(accessible, depth=0):
    read(accessible)
    if depth > 30:
        return
    for i in range(accessible.childCount):
        try:
            child = accessible.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1)


def on_event(event):
    global events
    events += 1
    try:
        if event.type.startswith("object:pid"):
            return
        read(event.source)
        if isinstance(event.any_data, pyatspi.Accessible):
            read(event.any_data)
    except Exception:
        pass  # an object gone meanwhile, as a screen reader meets them


def on_key(event):
    """Every key, as a screen reader sees it before the program does; it
    answers at once that it does not consume the key."""
    global events
    events += 1
    if event.type == pyatspi.KEY_PRESSED_EVENT:
        key_times.append(time.monotonic())
    return False


def find_program(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        time.sleep(0.05)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pid", type=int, required=True, help="the program's process id")
    parser.add_argument("--timeout-s", type=float, default=20)
    args = parser.parse_args()

    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    # A screen reader hears every key (to speak it, or for its own commands).
    pyatspi.Registry.registerKeystrokeListener(
        on_key, mask=pyatspi.allModifiers(), kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=False)
    app = find_program(args.pid, args.timeout_s)
    if app is None:
        print(f"screen_reader: no program with process id {args.pid} on the accessibility bus", file=sys.stderr)
        sys.exit(1)
    walk(app)
    print(f"walked {walked}", flush=True)

    def stop(*_):
        pyatspi.Registry.stop()

    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
    # Without gil=False pyatspi adds an idle handler that sleeps 10 ms on every
    # turn of the main loop (room for other Python threads; this client has
    # none): each key then waited 10-20 ms before the client read it, and the
    # registry hands a client the next key only once it has answered the last.
    pyatspi.Registry.start(gil=False)
    print(f"events {events}", flush=True)
    print("keys " + " ".join(f"{t:.6f}" for t in key_times), flush=True)


if __name__ == "__main__":
    main()
