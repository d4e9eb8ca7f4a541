#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

struct xcb_connection_t;

// A private Xvfb server for process tests, and an X client on it that sees what other clients do.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts Xvfb on a free display; false when it cannot (no Xvfb installed, for example).
    bool start(const QString& screen = QStringLiteral("2560x1440x24"));
    QString displayName() const { return m_display; }

    // Every top-level window mapped since the last call, by id.
    std::vector<uint32_t> takeMappedWindows();
    // From now on, count the changes of the window's properties (set, replaced or deleted).
    void watchProperties(uint32_t window);
    // How often the property has changed on a watched window so far.
    int propertyChanges(uint32_t window, const char* property);
    // The first viewable top-level window with this WM_NAME.
    std::optional<uint32_t> findViewableWindow(const QByteArray& name);
    // The same where a window manager may have put it into a frame of its own.
    std::optional<uint32_t> findClientWindow(const QByteArray& name);
    QRect geometry(uint32_t window);
    // The window with its window manager's frame: the window itself when nothing framed it.
    QRect frameGeometry(uint32_t window);
    // A window manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager();
    // A text property, or nullopt when the window does not have it.
    std::optional<QByteArray> textProperty(uint32_t window, const char* property);
    // What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void sendDeleteWindow(uint32_t window);
    // The X resource database that toolkits read at start (Xft.dpi, ...); empty removes it.
    void setResources(const QByteArray& resources);
    QImage grab(const QRect& area);

private:
    uint32_t _atom(const char* name);
    uint32_t _root() const;
    std::optional<uint32_t> _findViewable(uint32_t parent, const QByteArray& name, int depth);
    // Takes every event the server has sent so far into the lists below.
    void _drainEvents();

    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    std::vector<uint32_t> m_mapped;
    std::vector<std::pair<uint32_t, uint32_t>> m_propertyChanges; // window, property atom
};
