#pragma once

#include <optional>
#include <windows.h>

// The title bar follows the user's app theme: "AppsUseLightTheme" 0 is dark, any other value light.
namespace SystemTheme {

inline constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";
// The desktop window manager's immersive dark mode attribute.
inline constexpr DWORD kDarkModeAttribute = 20;

// The per-user 32-bit value under the key; none when it is missing or of another type.
std::optional<DWORD> ReadThemeValue(const wchar_t* key = kPersonalizeKey, const wchar_t* value = kLightThemeValue);

// Dark (true) or light (false) for a theme value; none leaves the title bar as the system draws it.
inline std::optional<bool> DarkTitleBar(std::optional<DWORD> lightTheme) {
    if (!lightTheme)
        return std::nullopt;
    return *lightTheme == 0;
}

} // namespace SystemTheme

// Sets the window's title bar to the user's app theme; an unreadable value changes nothing.
void ApplySystemTheme(HWND window);
