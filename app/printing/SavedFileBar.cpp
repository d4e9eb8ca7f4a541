#include "SavedFileBar.h"

#include "NativePrintAndSaveService.h"
#include "core/MessageBar.h"

namespace SavedFileBar {

void show(QWidget* from, const QString& text, const QString& path) {
    MessageBarOptions o;
    o.tone = Ui::Tone::Success;
    o.durationMs = 6000;
    o.actionText = QStringLiteral("📂 فتح الملف");
    o.action = [path] { NativePrintAndSaveService::openFile(path); };
    MessageBar::show(from, text, o);
}

} // namespace SavedFileBar
