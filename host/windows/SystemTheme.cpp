/*
 * Reads the per-user light-theme DWORD from the registry and sets the window manager's dark title
 * bar attribute to match.
 */
#include "SystemTheme.h"

#include <dwmapi.h>

namespace SystemTheme {

std::optional<DWORD> ReadThemeValue(const wchar_t* key, const wchar_t* value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    // RRF_RT_REG_DWORD makes a value of another type fail just as a missing one does.
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

} // namespace SystemTheme

void ApplySystemTheme(HWND window) {
    const std::optional<bool> dark = SystemTheme::DarkTitleBar(SystemTheme::ReadThemeValue());
    // An unreadable value returns early and leaves the title bar as it was.
    if (!window || !dark)
        return;
    const BOOL enable = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, SystemTheme::kDarkModeAttribute, &enable, sizeof enable);
}
