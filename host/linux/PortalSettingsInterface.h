#pragma once

#include <QDBusAbstractInterface>
#include <QDBusVariant>

// The desktop portal's settings interface; its change signal reaches us through a typed connect.
class PortalSettingsInterface : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit PortalSettingsInterface(const QDBusConnection& connection, QObject* parent = nullptr);

signals:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};
