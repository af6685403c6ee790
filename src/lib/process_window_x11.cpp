// X11 through XCB, whose errors come back per request: a window that goes
// away meanwhile is skipped, and no process-wide error handler is touched
// while the hotkey thread may hold one. Each call has a connection of its
// own, for a moment.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lib/process_window.h"
#include "lib/xcb_connection.h"

namespace process {

namespace {

// Client windows sit under the root, or one or two levels down in the
// frames of a reparenting window manager.
const int kDepth = 3;

using xcb::atom;
using xcb::Owned;

struct Atoms {
    xcb_atom_t role;
    xcb_atom_t pid;
};

// The window's _NET_WM_PID when its role is the ticker's mark.
std::optional<Id> marked_owner(xcb_connection_t* connection, const Atoms& atoms,
                               xcb_window_t window) {
    const auto role_cookie =
        xcb_get_property(connection, 0, window, atoms.role, XCB_ATOM_STRING, 0, 16);
    const auto pid_cookie =
        xcb_get_property(connection, 0, window, atoms.pid, XCB_ATOM_CARDINAL, 0, 1);
    const Owned<xcb_get_property_reply_t> role(
        xcb_get_property_reply(connection, role_cookie, nullptr), &std::free);
    const Owned<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(connection, pid_cookie, nullptr), &std::free);
    if (!role || !pid || role->format != 8 || pid->format != 32 ||
        xcb_get_property_value_length(pid.get()) != 4) {
        return std::nullopt;
    }
    const std::string text(static_cast<const char*>(xcb_get_property_value(role.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(role.get())));
    if (text != kTickerMark) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
}

void walk(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window, int depth,
          std::set<Id>& owners) {
    if (const auto owner = marked_owner(connection, atoms, window)) owners.insert(*owner);
    if (depth == 0) return;
    const Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> list(children,
                                         children + xcb_query_tree_children_length(tree.get()));
    for (const xcb_window_t child : list) walk(connection, atoms, child, depth - 1, owners);
}

}  // namespace

// The window comes from Qt, which has set its _NET_WM_PID by the time the
// ticker sees the window; a number that names another program's window, or
// none (a display of another kind), fails that check.
void mark_ticker_window(Handle window) {
    const xcb::Connection connection = xcb::connect();
    if (!connection || xcb_connection_has_error(connection.get())) return;
    const auto id = static_cast<xcb_window_t>(window);
    const Atoms atoms{atom(connection.get(), "WM_WINDOW_ROLE", false),
                      atom(connection.get(), "_NET_WM_PID", true)};
    const Owned<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(
            connection.get(),
            xcb_get_property(connection.get(), 0, id, atoms.pid, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) != 4 ||
        *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())) !=
            static_cast<std::uint32_t>(current_id())) {
        return;
    }
    const std::string role = kTickerMark;
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, id, atoms.role, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(role.size()), role.data());
    // Done once the server has answered a request sent after it.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
}

std::set<Id> ticker_window_owners() {
    std::set<Id> owners;
    const xcb::Connection connection = xcb::connect();
    if (!connection || xcb_connection_has_error(connection.get())) return owners;
    const Atoms atoms{atom(connection.get(), "WM_WINDOW_ROLE", true),
                      atom(connection.get(), "_NET_WM_PID", true)};
    if (atoms.role == XCB_ATOM_NONE || atoms.pid == XCB_ATOM_NONE) return owners;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get())); screens.rem;
         xcb_screen_next(&screens)) {
        walk(connection.get(), atoms, screens.data->root, kDepth, owners);
    }
    return owners;
}

}  // namespace process
