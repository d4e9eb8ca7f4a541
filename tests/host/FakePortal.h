#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

// The desktop portal's settings interface on the test's session bus, with a colour scheme that the
// test sets (0 no preference, 1 dark, 2 light).
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(QObject* parent = nullptr);
    ~FakePortal() override;

    bool registerOnSessionBus();
    // Stores the value and announces the change as the real portal does.
    void setColorScheme(uint value);
    // false: the colour scheme is a setting it does not have (as on desktops whose portal lacks
    // it), so that the host asks GSettings.
    void setKnowsColorScheme(bool knows) { m_knowsColorScheme = knows; }
    int reads() const { return m_reads; }

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key);

private:
    uint m_colorScheme = 0;
    int m_reads = 0;
    bool m_knowsColorScheme = true;
    bool m_registered = false;
};
