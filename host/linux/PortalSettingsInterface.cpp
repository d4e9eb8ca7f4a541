#include "PortalSettingsInterface.h"

PortalSettingsInterface::PortalSettingsInterface(const QDBusConnection& connection, QObject* parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.portal.Desktop"),
                             QStringLiteral("/org/freedesktop/portal/desktop"), "org.freedesktop.portal.Settings",
                             connection, parent) {
    // QtDBus matches the signal's argument types by name: without this the subscription silently fails.
    qRegisterMetaType<QDBusVariant>();
}
