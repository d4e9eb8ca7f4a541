#pragma once

namespace AppTheme {
// One-time process set-up: English (United States) as the only declared locale (the toolkit's own
// texts stay English), the font substitutions and the palette seeded from the brand blue.
void applyProcessTheme();
// Its font part alone: the substitutions for the Windows family names and the application font.
void applyFonts();
} // namespace AppTheme
