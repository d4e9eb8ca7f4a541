/*
 * A fake of the desktop portal's Settings service for tests on the session bus.
 * registerOnSessionBus exports this object's slots at the portal path and then claims the portal's
 * service name. Read answers only the appearance namespace's color-scheme key and counts every
 * call, refusals included. setColorScheme stores the value and broadcasts SettingChanged. The
 * destructor undoes the registration only when both steps succeeded.
 */
#include "FakePortal.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

FakePortal::FakePortal(QObject* parent) : QObject(parent) {}

FakePortal::~FakePortal() {
    if (m_registered) {
        QDBusConnection::sessionBus().unregisterObject(kPath);
        QDBusConnection::sessionBus().unregisterService(kService);
    }
}

bool FakePortal::registerOnSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Short-circuits: the service name is claimed only once the object is exported, and nothing is
    // tried without a connected bus.
    m_registered = bus.isConnected() && bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                   bus.registerService(kService);
    return m_registered;
}

void FakePortal::setColorScheme(uint value) {
    m_colorScheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    // Arguments are the namespace, the key and the value. The value is wrapped in a QDBusVariant
    // so that it travels as a D-Bus variant.
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant(value)));
    QDBusConnection::sessionBus().send(signal);
}

QDBusVariant FakePortal::Read(const QString& nameSpace, const QString& key) {
    ++m_reads;
    if (!m_knowsColorScheme || nameSpace != QStringLiteral("org.freedesktop.appearance") ||
        key != QStringLiteral("color-scheme")) {
        // Through QDBusContext the error becomes the reply, so the empty value returned below is
        // not sent.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
        return {};
    }
    // The real portal wraps the value in a second variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(m_colorScheme))));
}
