/*
 * Adds _NET_WM_STATE_MODAL to the _NET_WM_STATE property of a window not yet shown, over the Qt
 * application's X connection. markModal reads the property's current atoms, stops if the modal
 * atom is already there, and otherwise appends it and writes the whole list back.
 */
#include "X11WindowHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {

// A failed reply gives XCB_ATOM_NONE; xcb allocates the reply with malloc, hence std::free.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

void X11WindowHints::markModal(QWidget* window) {
    // A mapped window's state belongs to the window manager; it was told when it was mapped.
    if (!window || window->isVisible())
        return;
    // Null when the application does not run on X11, and then there is nothing to do.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    // Interned once per process, on the connection seen first.
    static const xcb_atom_t state = x11Atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t modal = x11Atom(connection, "_NET_WM_STATE_MODAL");
    if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId()); // the native window, before it is mapped

    std::vector<xcb_atom_t> atoms;
    // Reads up to 1024 atoms of the existing state; a missing property leaves the list empty.
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
        }
        std::free(reply);
    }
    // The check keeps calls made before each showing from adding the atom twice.
    if (std::find(atoms.begin(), atoms.end(), modal) != atoms.end())
        return;
    atoms.push_back(modal);
    // Replacing with the merged list keeps the states that were already set.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
}

} // namespace platform
