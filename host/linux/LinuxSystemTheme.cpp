/*
 * Works out the desktop's dark or light preference, trying the freedesktop portal over the session
 * bus first, then the gsettings tool, then the GTK_THEME variable. watch() starts this once: it
 * connects the portal's change signal when the bus is up, then _refresh reads asynchronously. A
 * failed or unusable portal answer falls through to _readGSettings, and a gsettings failure falls
 * through to GTK_THEME. A good gsettings answer also starts a long-running gsettings monitor whose
 * output triggers another refresh. _settle is the only place that stores the scheme and emits
 * preferenceChanged. applyToWindow is separate: it writes a scheme into an X11 window property.
 */
#include "LinuxSystemTheme.h"

#include "ChildProcess.h"
#include "PortalSettingsInterface.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// Schema and key, appended after the "get" or "monitor" verb on the gsettings command line.
const QStringList kGSettingsKey = {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")};

// Short, so that a hanging portal or settings daemon cannot hold the window back for long.
constexpr int kPortalTimeoutMs = 500;
// When this limit fires the child is killed, finished then reports a non-normal exit, and the
// answer falls back to GTK_THEME.
constexpr int kGSettingsTimeoutMs = 1000;

// Blocking round trip to the X server; only_if_exists is 0, so a missing atom is created. A null
// reply gives XCB_ATOM_NONE. The reply is allocated by xcb and must be freed with free().
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

LinuxSystemTheme::LinuxSystemTheme(QObject* parent) : SystemTheme(parent) {}

void LinuxSystemTheme::watch() {
    // Repeat calls are no-ops, so the portal connection and signal hook are made only once.
    if (m_watching)
        return;
    m_watching = true;
    _connectPortal();
    _refresh();
}

void LinuxSystemTheme::_connectPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus m_portal stays null, and every _refresh goes straight to gsettings.
    if (!bus.isConnected())
        return;
    m_portal = new PortalSettingsInterface(bus, this);
    m_portal->setTimeout(kPortalTimeoutMs);
    connect(m_portal, &PortalSettingsInterface::SettingChanged, this,
            [this](const QString& nameSpace, const QString& key, const QDBusVariant&) {
                if (nameSpace == kAppearance && key == kColorScheme)
                    _refresh();
            });
}

LinuxSystemTheme::~LinuxSystemTheme() {
    // The monitor never exits on its own; kill it and wait up to a second so the QProcess is not
    // destroyed while running.
    if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

SystemTheme::Scheme LinuxSystemTheme::preference() {
    return m_scheme;
}

void LinuxSystemTheme::_refresh() {
    if (!m_portal) {
        _readGSettings();
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(m_portal->asyncCall(QStringLiteral("Read"), kAppearance, kColorScheme), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        std::optional<Scheme> scheme;
        // Error replies, including the portal timeout, and replies without arguments leave scheme
        // empty and fall back to gsettings.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            scheme = fromPortalValue(reply.arguments().constFirst());
        if (scheme)
            _settle(*scheme);
        else
            _readGSettings();
    });
}

void LinuxSystemTheme::_settle(Scheme scheme) {
    // Equal answers do not emit, so repeated reads of an unchanged value, for example from monitor
    // output, stay silent.
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit preferenceChanged();
}

void LinuxSystemTheme::_settleFromGtkTheme() {
    // An unset or blank GTK_THEME gives nothing, and the last known scheme is kept.
    if (auto scheme = fromGtkTheme(qgetenv("GTK_THEME")))
        _settle(*scheme);
}

void LinuxSystemTheme::applyToWindow(QWindow* window, Scheme scheme) {
    // Unknown writes nothing, so a property set earlier stays on the window.
    if (!window || scheme == Scheme::Unknown)
        return;
    // Null when the application does not run on the xcb platform.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return; // other platforms draw their own decorations
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray value = scheme == Scheme::Dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 with the byte count as length and no terminating NUL; REPLACE overwrites any
    // earlier value.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), property, utf8,
                        8, static_cast<uint32_t>(value.size()), value.constData());
    // Sends the request now instead of waiting for the next batch the event loop flushes.
    xcb_flush(connection);
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::fromPortalValue(const QVariant& value) {
    QVariant inner = value;
    // Read answers a variant inside a variant; unwrap whatever nesting the portal uses.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    // Only integer types count: a string such as "1" would convert with ok set but is rejected
    // here.
    if (!ok || (inner.metaType().id() != QMetaType::UInt && inner.metaType().id() != QMetaType::Int))
        return std::nullopt;
    // For example 1 gives Dark, 2 gives Light, and 0 or 7 give Unknown, which is still an answer
    // and stops the fallback.
    if (number == 1)
        return Scheme::Dark;
    if (number == 2)
        return Scheme::Light;
    return Scheme::Unknown; // 0 is "no preference"; unknown values count as such
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::fromGSettingsOutput(const QByteArray& output) {
    // gsettings prints the value quoted with a newline, for example 'prefer-dark' then newline;
    // trimming drops the newline, and 'default' gives Unknown.
    const QByteArray text = output.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text == "'prefer-dark'")
        return Scheme::Dark;
    if (text == "'prefer-light'")
        return Scheme::Light;
    return Scheme::Unknown;
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::fromGtkTheme(const QByteArray& gtkTheme) {
    const QByteArray text = gtkTheme.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // For example "Adwaita:dark" gives Dark and "Adwaita" gives Light, so any non-blank value is
    // an answer.
    return text.toLower().endsWith(":dark") ? Scheme::Dark : Scheme::Light;
}

void LinuxSystemTheme::_readGSettings() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) {
        _settleFromGtkTheme();
        return;
    }
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    ChildProcess::endWithThisProcess(*process);
    // A child of the process, so it is deleted together with it.
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [process] { process->kill(); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        std::optional<Scheme> scheme;
        if (status == QProcess::NormalExit && exitCode == 0)
            scheme = fromGSettingsOutput(process->readAllStandardOutput());
        if (!scheme) {
            _settleFromGtkTheme();
            return;
        }
        // The monitor starts only after a successful read, and only once (see _watchGSettings).
        _watchGSettings();
        _settle(*scheme);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A failed start emits no finished, so cleanup happens here; crashes and kills reach the
        // finished handler instead.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            _settleFromGtkTheme();
        }
    });
    process->start(program, QStringList{QStringLiteral("get")} + kGSettingsKey);
    limit->start(kGSettingsTimeoutMs);
}

void LinuxSystemTheme::_watchGSettings() {
    // At most one monitor per object; later successful reads reuse it.
    if (m_monitor)
        return;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return;
    // Without a portal, GSettings' own change notification tells us when to look again.
    m_monitor = new QProcess(this);
    m_monitor->setStandardInputFile(QProcess::nullDevice());
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    // It would wait for changes for ever: it ends with the host, also when the host is killed.
    ChildProcess::endWithThisProcess(*m_monitor);
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        // The output is only a trigger and is discarded. The value is read again through _refresh,
        // which goes through the portal first when one is connected.
        m_monitor->readAllStandardOutput();
        _refresh();
    });
    m_monitor->start(program, QStringList{QStringLiteral("monitor")} + kGSettingsKey);
}
