#pragma once

#include <QString>

// The fonts that ship in the asset folder ("fonts/"), for a PC that lacks Segoe UI: the
// application's font names fall back to them (Noto Sans Arabic UI, Noto Sans).
namespace HostFonts {

// Registers each font file of assetsDir/fonts with the toolkit, for this process only. The number
// of files registered.
int registerShipped(const QString& assetsDir);

} // namespace HostFonts
