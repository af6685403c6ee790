// X11 through XCB. Some panels own the tray selection (_NET_SYSTEM_TRAY_S<n>)
// with the tray's own window; others (tint2) with a hidden 1x1 window and
// hold the icons as children of the panel, the window that reserves a strut.
// Asked on every follow tick, so one connection is kept for the run.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/tray_area.h"
#include "lib/xcb_connection.h"

namespace tray_area {

namespace {

using taskbar::Rect;

// Panels sit under the root, or in a window manager's frame.
const int kPanelDepth = 2;

xcb_connection_t* connection() {
    static xcb::Connection kept(nullptr, &xcb_disconnect);
    // A server that went away leaves the connection broken: try anew.
    if (!kept || xcb_connection_has_error(kept.get())) kept = xcb::connect();
    return kept && !xcb_connection_has_error(kept.get()) ? kept.get() : nullptr;
}

// A mapped window's rectangle on the root; absent for one that is unmapped,
// gone, or too small to hold an icon.
std::optional<Rect> shown_rect(xcb_connection_t* c, xcb_window_t window) {
    const auto attributes_cookie = xcb_get_window_attributes(c, window);
    const auto geometry_cookie = xcb_get_geometry(c, window);
    const xcb::Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributes_cookie, nullptr), &std::free);
    const xcb::Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, geometry_cookie, nullptr), &std::free);
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        geometry->width <= 1 || geometry->height <= 1) {
        return std::nullopt;
    }
    const xcb::Owned<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr),
        &std::free);
    if (!at) return std::nullopt;
    return Rect{at->dst_x, at->dst_y, at->dst_x + geometry->width, at->dst_y + geometry->height};
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    const xcb::Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

bool has_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    const xcb::Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr),
        &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

// The icons a panel holds as its children, taken together.
std::optional<Rect> panel_icons(xcb_connection_t* c, xcb_window_t window, xcb_atom_t strut,
                                int depth) {
    if (has_property(c, window, strut)) {
        std::optional<Rect> icons;
        for (const xcb_window_t child : children(c, window)) {
            const auto r = shown_rect(c, child);
            if (!r) continue;
            icons = icons ? Rect{std::min(icons->left, r->left), std::min(icons->top, r->top),
                                 std::max(icons->right, r->right),
                                 std::max(icons->bottom, r->bottom)}
                          : *r;
        }
        return icons;
    }
    if (depth == 0) return std::nullopt;
    for (const xcb_window_t child : children(c, window)) {
        if (const auto icons = panel_icons(c, child, strut, depth - 1)) return icons;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Rect> tray_rect() {
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    // The screen the display name picks, as the connection made it.
    char* host = nullptr;
    int display = 0;
    int screen_number = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen_number)) return std::nullopt;
    std::free(host);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_number);
    const xcb_atom_t tray = xcb::atom(c, selection.c_str(), true);
    if (tray == XCB_ATOM_NONE) return std::nullopt;
    const xcb::Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, tray), nullptr), &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    if (const auto own = shown_rect(c, owner->owner)) return own;
    const xcb_atom_t strut = xcb::atom(c, "_NET_WM_STRUT_PARTIAL", true);
    const xcb::Owned<xcb_get_geometry_reply_t> owner_geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, owner->owner), nullptr), &std::free);
    if (strut == XCB_ATOM_NONE || !owner_geometry) return std::nullopt;
    return panel_icons(c, owner_geometry->root, strut, kPanelDepth);
}

}  // namespace tray_area
