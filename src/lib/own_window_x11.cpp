// X11 through XCB, on a connection of its own kept for the run: a drag moves
// on every pointer move.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "lib/own_window.h"
#include "lib/xcb_connection.h"

namespace own_window {

namespace {

xcb_connection_t* connection() {
    static xcb::Connection kept(nullptr, &xcb_disconnect);
    // A server that went away leaves the connection broken: try anew.
    if (!kept || xcb_connection_has_error(kept.get())) kept = xcb::connect();
    return kept && !xcb_connection_has_error(kept.get()) ? kept.get() : nullptr;
}

xcb_window_t root_of(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

}  // namespace

std::optional<Point> top_left(taskbar::Handle window) {
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb::Owned<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root_of(c), 0, 0),
                                        nullptr),
        &std::free);
    if (!at) return std::nullopt;
    return Point{at->dst_x, at->dst_y};
}

// A window manager takes the place as the client's, as Qt's own moves ask.
bool move_to(taskbar::Handle window, Point at) {
    xcb_connection_t* c = connection();
    if (!c) return false;
    const std::array<std::uint32_t, 2> values = {static_cast<std::uint32_t>(at.x),
                                                 static_cast<std::uint32_t>(at.y)};
    const xcb_void_cookie_t cookie =
        xcb_configure_window_checked(c, static_cast<xcb_window_t>(window),
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
    const xcb::Owned<xcb_generic_error_t> error(xcb_request_check(c, cookie), &std::free);
    return !error;
}

// A shown window's _NET_WM_STATE is the window manager's: it is asked with
// a message to the root. A window not yet mapped (the map may still wait in
// Qt's own connection) is asked later: Qt writes the property at the map.
bool keep_off_taskbars(taskbar::Handle window) {
    xcb_connection_t* c = connection();
    if (!c) return false;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb::Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = xcb::atom(c, "_NET_WM_STATE", false);
    constexpr std::uint32_t kAdd = 1;
    constexpr std::uint32_t kFromApplication = 1;
    message.data.data32[0] = kAdd;
    message.data.data32[1] = xcb::atom(c, "_NET_WM_STATE_SKIP_TASKBAR", false);
    message.data.data32[2] = xcb::atom(c, "_NET_WM_STATE_SKIP_PAGER", false);
    message.data.data32[3] = kFromApplication;
    xcb_send_event(c, false, root_of(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

}  // namespace own_window
