/*
 * It launches a private Xvfb server as a child process and opens its own XCB connection to it.
 * Through that connection it records top-level windows being mapped and property changes on chosen
 * windows, and answers queries about window trees, geometry, properties and pixels. Events are
 * read into m_mapped and m_propertyChanges only when _drainEvents runs, which takeMappedWindows,
 * watchProperties and propertyChanges each do first. Every other method uses m_connection, so
 * start must have succeeded before any of them is called. The destructor disconnects first, then
 * stops the server.
 */
#include "XvfbDisplay.h"

#include "TestTime.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A null reply from an xcb_*_reply call gives an empty pointer, which each caller checks;
// std::free is only called on non-null replies.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

} // namespace

XvfbDisplay::XvfbDisplay() = default;

// The server gets 3 s to exit on terminate before it is killed, then another 3 s to be reaped.
XvfbDisplay::~XvfbDisplay() {
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
}

bool XvfbDisplay::start(const QString& screen) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return false;
    // -displayfd picks a free display and writes its number to our end of the pipe.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1 makes Xvfb write its display number to its standard output, which is read
    // below. -nolisten tcp and -ac are passed as well, and screen 0 gets the requested size such
    // as 2560x1440x24.
    m_server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-ac"), QStringLiteral("-screen"),
                             QStringLiteral("0"), screen});
    if (!m_server.waitForStarted(scaledMs(5000)))
        return false;
    QByteArray number;
    const QDeadlineTimer deadline(scaledMs(10000));
    // Reading continues in 100 ms steps until a newline arrives, the scaled 10 s deadline passes,
    // or the server stops. For example, output "7\n" becomes the display name ":7".
    while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return false;
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    // A failed connection still leaves m_connection set, so the destructor disconnects it as well.
    if (xcb_connection_has_error(m_connection))
        return false;
    // Watching for substructure changes on the root window delivers a MapNotify for each of its
    // direct children, meaning the top-level windows, or their frames when a window manager
    // reparents them.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, _root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    return true;
}

void XvfbDisplay::_drainEvents() {
    // A round trip first, so every event the server has sent so far is in the queue.
    reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Masking with 0x7f clears the bit X sets on events delivered through SendEvent, so those
        // are classified like any other event.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            m_propertyChanges.emplace_back(change->window, change->atom);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
}

std::vector<uint32_t> XvfbDisplay::takeMappedWindows() {
    _drainEvents();
    return std::exchange(m_mapped, {});
}

void XvfbDisplay::watchProperties(uint32_t window) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // This sets the event mask that this client has selected on that window. The drain that
    // follows makes a round trip, which also sends the request before the method returns.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    _drainEvents();
}

int XvfbDisplay::propertyChanges(uint32_t window, const char* property) {
    _drainEvents();
    const uint32_t atom = _atom(property);
    // Each pair is one recorded PropertyNotify, so repeated changes of the same property are each
    // counted.
    return int(std::count(m_propertyChanges.begin(), m_propertyChanges.end(), std::pair(window, atom)));
}

std::optional<uint32_t> XvfbDisplay::findViewableWindow(const QByteArray& name) {
    return _findViewable(_root(), name, 0);
}

std::optional<uint32_t> XvfbDisplay::findClientWindow(const QByteArray& name) {
    // A reparenting window manager puts the client one or two levels below its frame.
    return _findViewable(_root(), name, 2);
}

// The search is depth-first. A window that is not viewable is skipped together with its whole
// subtree, and a missing WM_NAME compares unequal to name.
std::optional<uint32_t> XvfbDisplay::_findViewable(uint32_t parent, const QByteArray& name, int depth) {
    auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = reply(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (textProperty(children[i], "WM_NAME") == name)
            return children[i];
        if (depth > 0)
            if (auto found = _findViewable(children[i], name, depth - 1))
                return found;
    }
    return std::nullopt;
}

QRect XvfbDisplay::geometry(uint32_t window) {
    // get_geometry gives the size, while the origin is found by translating (0,0) into root
    // coordinates, because get_geometry's position is relative to the parent. If either request
    // fails, the result is an empty rectangle.
    auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto origin = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, _root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QRect XvfbDisplay::frameGeometry(uint32_t window) {
    // Up to the ancestor that is a child of the root window.
    for (uint32_t current = window;;) {
        auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree)
            return {};
        // The root has no parent (XCB_WINDOW_NONE), so passing the root itself ends the climb
        // immediately.
        if (tree->parent == _root() || tree->parent == XCB_WINDOW_NONE)
            return geometry(current);
        current = tree->parent;
    }
}

bool XvfbDisplay::hasWindowManager() {
    // Only the property's presence on the root window is checked; the window it names is not
    // looked up.
    return textProperty(_root(), "_NET_SUPPORTING_WM_CHECK").has_value();
}

std::optional<QByteArray> XvfbDisplay::textProperty(uint32_t window, const char* property) {
    // The requested length is counted in 32-bit units, so at most 4096 × 4 = 16384 bytes are read
    // and anything longer is truncated.
    auto value = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, _atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    // A type of XCB_ATOM_NONE is how the server reports that the window does not have the
    // property.
    if (!value || value->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(value.get())),
                      xcb_get_property_value_length(value.get()));
}

void XvfbDisplay::sendDeleteWindow(uint32_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = _atom("WM_PROTOCOLS");
    event.data.data32[0] = _atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an event mask of zero, the event goes to the client that created the window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

void XvfbDisplay::setResources(const QByteArray& resources) {
    if (resources.isEmpty())
        xcb_delete_property(m_connection, _root(), XCB_ATOM_RESOURCE_MANAGER);
    else
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, _root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(resources.size()), resources.constData());
    // The round trip makes sure the server has applied the change before this returns, so a client
    // started next will see it.
    reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

QImage XvfbDisplay::grab(const QRect& area) {
    auto image = reply(xcb_get_image_reply(m_connection,
                                           xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root(), area.x(),
                                                         area.y(), area.width(), area.height(), ~0u),
                                           nullptr));
    // Only depth 24 is accepted, because the conversion below assumes its 32-bit pixel layout.
    if (!image || image->depth != 24)
        return {};
    // 24-bit depth on Xvfb is 32 bits a pixel, little-endian BGRX: QImage's RGB32.
    const auto* data = xcb_get_image_data(image.get());
    if (xcb_get_image_data_length(image.get()) < area.width() * area.height() * 4)
        return {};
    // copy() is needed because data belongs to the reply, which is freed when this function
    // returns.
    return QImage(data, area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
}

uint32_t XvfbDisplay::_atom(const char* name) {
    auto atom =
        reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
    return atom ? atom->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

uint32_t XvfbDisplay::_root() const {
    // The root of the first screen is used, which is the only screen start asks Xvfb to create.
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}
