/*
 * Reads the desktop's light or dark preference on Linux and marks windows with it. preference()
 * tries the portal's Settings Read over the session bus, then a short-lived gsettings get, then
 * the GTK_THEME variable, and the first source that answers wins. An answer from gsettings also
 * starts a long-running gsettings monitor. preferenceChanged is emitted by the portal's
 * SettingChanged for the appearance color-scheme key, or by any monitor output. applyToWindow
 * writes _GTK_THEME_VARIANT, on X11 only.
 */
#include "LinuxSystemTheme.h"

#include "PortalSettingsInterface.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// Schema and key, appended after "get" or "monitor" on the gsettings command line.
const QStringList kGSettingsKey = {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")};

// Short, so that a hanging portal or settings daemon cannot hold the window back for long.
constexpr int kPortalTimeoutMs = 500;
// A hung gsettings can cost this twice: once waiting, once more after the kill.
constexpr int kGSettingsTimeoutMs = 1000;

// Blocks for a round trip to the X server; gives XCB_ATOM_NONE when no reply arrives, and frees
// the reply that xcb allocated.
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

LinuxSystemTheme::LinuxSystemTheme(QObject* parent) : SystemTheme(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus m_portal stays null, so _readPortal answers nothing and preference()
    // falls back to gsettings and GTK_THEME.
    if (!bus.isConnected())
        return;
    m_portal = new PortalSettingsInterface(bus, this);
    m_portal->setTimeout(kPortalTimeoutMs);
    // The new value carried in the variant is not used; only the namespace and key decide whether
    // to emit.
    connect(m_portal, &PortalSettingsInterface::SettingChanged, this,
            [this](const QString& nameSpace, const QString& key, const QDBusVariant&) {
                if (nameSpace == kAppearance && key == kColorScheme)
                    emit preferenceChanged();
            });
}

LinuxSystemTheme::~LinuxSystemTheme() {
    // Kills a still-running monitor child so it does not outlive this object, waiting up to a
    // second for it to exit.
    if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

SystemTheme::Scheme LinuxSystemTheme::preference() {
    // A source that cannot answer gives nullopt and the next one is tried; a source that answers
    // Unknown, such as portal value 0, still ends the chain.
    if (auto scheme = _readPortal())
        return *scheme;
    if (auto scheme = _readGSettings()) {
        // Only reached when gsettings answered; repeated calls keep the first monitor.
        _watchGSettings();
        return *scheme;
    }
    if (auto scheme = fromGtkTheme(qgetenv("GTK_THEME")))
        return *scheme;
    return Scheme::Unknown;
}

void LinuxSystemTheme::applyToWindow(QWindow* window, Scheme scheme) {
    if (!window || scheme == Scheme::Unknown)
        return;
    // Off X11 there is no such interface, so nothing is written.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return; // other platforms draw their own decorations
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray value = scheme == Scheme::Dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 with value.size() items: the 4 bytes "dark" or the 5 bytes "light", unterminated,
    // replacing any earlier value.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), property, utf8,
                        8, static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(connection);
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::fromPortalValue(const QVariant& value) {
    QVariant inner = value;
    // Read answers a variant inside a variant; unwrap whatever nesting the portal uses.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    // Only an integer type counts; a string such as "1" converts through toUInt but fails the type
    // check.
    if (!ok || (inner.metaType().id() != QMetaType::UInt && inner.metaType().id() != QMetaType::Int))
        return std::nullopt;
    if (number == 1)
        return Scheme::Dark;
    if (number == 2)
        return Scheme::Light;
    return Scheme::Unknown; // 0 is "no preference"; unknown values count as such
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::fromGSettingsOutput(const QByteArray& output) {
    // gsettings prints the value quoted with a trailing newline, e.g. 'prefer-dark'; 'default' or
    // any other text gives Unknown.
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
    // "Adwaita:dark" or "Adwaita:DARK" gives Dark; "Adwaita" gives Light.
    return text.toLower().endsWith(":dark") ? Scheme::Dark : Scheme::Light;
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::_readPortal() {
    if (!m_portal)
        return std::nullopt;
    const QDBusMessage reply = m_portal->call(QStringLiteral("Read"), kAppearance, kColorScheme);
    // An error reply, as from a missing portal service or a timeout, gives nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return fromPortalValue(reply.arguments().constFirst());
}

std::optional<SystemTheme::Scheme> LinuxSystemTheme::_readGSettings() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, QStringList{QStringLiteral("get")} + kGSettingsKey);
    // On timeout the child is killed and waited for before returning nullopt.
    if (!process.waitForFinished(kGSettingsTimeoutMs)) {
        process.kill();
        process.waitForFinished(kGSettingsTimeoutMs);
        return std::nullopt;
    }
    // A crash or non-zero exit, such as for an unknown schema, counts as no answer.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return fromGSettingsOutput(process.readAllStandardOutput());
}

void LinuxSystemTheme::_watchGSettings() {
    if (m_monitor)
        return;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return;
    // Without a portal, GSettings' own change notification tells us when to look again.
    m_monitor = new QProcess(this);
    m_monitor->setStandardInputFile(QProcess::nullDevice());
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        // The output is drained and discarded; its content is not parsed, only its arrival signals
        // a change.
        m_monitor->readAllStandardOutput();
        emit preferenceChanged();
    });
    m_monitor->start(program, QStringList{QStringLiteral("monitor")} + kGSettingsKey);
}
