// A program for the process test, standing in for the program: applies the
// single-instance rule to its own name, says so on descriptor 3, and stays
// until its standard input closes (so it never outlives the test). Asked to
// close (SIGTERM), it prints "Close End" and ends with status 0, as the
// ticker does. Arguments, any of:
//   wait      applies the rule only once a byte came on descriptor 4
//   window    then shows a window marked as the ticker's on $DISPLAY
//   stubborn  ignores SIGTERM
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/process.h"

namespace {

bool has(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], word) == 0) return true;
    }
    return false;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

// Open while the window shows; closed at the end, so a leak check at exit
// finds nothing of it.
xcb_connection_t* connection = nullptr;

// A top-level window with the ticker's role and this process's id, as Qt
// gives the ticker.
bool show_ticker_window() {
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 55, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const std::string role = process::kTickerMark;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "WM_WINDOW_ROLE"),
                        XCB_ATOM_STRING, 8, role.size(), role.data());
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(connection, window);
    // Every request has reached the server once a reply has come back.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int requests = has(argc, argv, "stubborn") ? -1 : process::termination_requests();
    if (requests < 0) signal(SIGTERM, SIG_IGN);
    if (has(argc, argv, "wait")) {
        char go;
        if (read(4, &go, 1) != 1) return 4;
    }
    const process::RuleOutcome outcome = process::end_other_copies(process::executable_name());
    if (outcome.error) {
        std::printf("%s\n", outcome.error->c_str());
        return 1;
    }
    if (outcome.newer_copy_runs) {
        std::printf("a newer copy runs\n");
        return 3;
    }
    if (has(argc, argv, "window") && !show_ticker_window()) return 5;
    const char ready = 1;
    [[maybe_unused]] const ssize_t written = write(3, &ready, 1);
    pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {requests, POLLIN, 0}};
    for (;;) {
        if (poll(fds, requests < 0 ? 1 : 2, -1) < 0 && errno != EINTR) return 6;
        char byte;
        if ((fds[1].revents & POLLIN) ||
            (fds[0].revents && read(STDIN_FILENO, &byte, 1) <= 0)) {
            break;
        }
    }
    if (fds[1].revents & POLLIN) std::printf("Close End\n");
    if (connection) xcb_disconnect(connection);
    return 0;
}
