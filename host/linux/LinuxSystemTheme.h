#pragma once

#include "SystemTheme.h"

#include <QByteArray>
#include <QVariant>
#include <optional>

class PortalSettingsInterface;
class QProcess;

// Reads the freedesktop portal's colour scheme, else GNOME's setting, else GTK_THEME; on X11 the title
// bar follows through the window property _GTK_THEME_VARIANT, which window managers read.
class LinuxSystemTheme : public SystemTheme {
    Q_OBJECT
public:
    explicit LinuxSystemTheme(QObject* parent = nullptr);
    ~LinuxSystemTheme() override;

    // The last preference read; preferenceChanged() tells when an answer differs from what was known.
    Scheme preference() override;
    void applyToWindow(QWindow* window, Scheme scheme) override;
    // The first read goes out here: a bus call or a child process, tens of milliseconds.
    void watch() override;

    // The three sources' values; nullopt when the source gave nothing usable.
    static std::optional<Scheme> fromPortalValue(const QVariant& value);
    static std::optional<Scheme> fromGSettingsOutput(const QByteArray& output);
    static std::optional<Scheme> fromGtkTheme(const QByteArray& gtkTheme);

private:
    void _connectPortal();
    void _refresh();
    void _readGSettings();
    void _watchGSettings();
    void _settle(Scheme scheme);
    void _settleFromGtkTheme();

    Scheme m_scheme = Scheme::Unknown; // the last answer; Unknown until one is in
    bool m_watching = false;

    PortalSettingsInterface* m_portal = nullptr;
    QProcess* m_monitor = nullptr;
};
