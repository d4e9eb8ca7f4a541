#pragma once

namespace AppTheme {
// One-time process set-up: English (United States) as the only declared locale (the toolkit's own
// texts stay English), the font substitutions and the palette seeded from the brand blue.
void applyProcessTheme();
} // namespace AppTheme
