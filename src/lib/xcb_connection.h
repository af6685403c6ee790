#pragma once
// What the XCB backends share: replies freed on scope exit, a connection to
// the display the program uses, and atoms by name.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace xcb {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Null without an X display.
inline Connection connect() {
    return Connection(std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr,
                      &xcb_disconnect);
}

// With `only_if_exists`, XCB_ATOM_NONE for an atom no client has made.
inline xcb_atom_t atom(xcb_connection_t* connection, const char* name, bool only_if_exists) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, only_if_exists, std::strlen(name), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace xcb
