// Start-up as a user waits for it: from exec of the program to the moment
// the X server maps its first top-level window. Watches the root window of
// $DISPLAY, starts the program given on the command line, and once a window
// of it is mapped counts the shared objects the program has loaded, ends it
// and prints:
//   result seconds=… shared_objects=…
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 10000;

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "startup_probe: %s\n", why.c_str());
    std::exit(1);
}

// The distinct shared objects mapped into the process.
int sharedObjects(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> objects;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos)
            objects.insert(path);
    }
    return int(objects.size());
}
}

int main(int argc, char *argv[])
{
    if (argc < 2)
        fail("usage: startup_probe PROGRAM [ARGUMENTS...]");
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X server");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
        std::free(error);
        fail("cannot watch the root window");
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        fail(std::strerror(errno));
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::_Exit(127);
    }

    pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
    bool mapped = false;
    while (!mapped) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            mapped = mapped || (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
        }
        if (mapped)
            break;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (waited.count() > kTimeoutMs || xcb_connection_has_error(connection)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            fail("no window was mapped");
        }
        poll(&watch, 1, 100);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int objects = sharedObjects(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    std::printf("result seconds=%.6f shared_objects=%d\n", seconds, objects);
    return 0;
}
