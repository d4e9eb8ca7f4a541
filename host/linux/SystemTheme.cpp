/*
 * Creates the Linux implementation for SystemTheme::create, and sets a native window's title bar
 * from the preference, skipping null windows and Unknown.
 */
#include "SystemTheme.h"

#include "LinuxSystemTheme.h"

std::unique_ptr<SystemTheme> SystemTheme::create(QObject* parent) {
    return std::make_unique<LinuxSystemTheme>(parent);
}

void ApplySystemTheme(QWindow* window, SystemTheme& theme) {
    if (!window)
        return;
    const SystemTheme::Scheme scheme = theme.preference();
    if (scheme != SystemTheme::Scheme::Unknown)
        theme.applyToWindow(window, scheme);
}
