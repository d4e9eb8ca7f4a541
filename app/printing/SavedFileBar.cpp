/*
 * Builds and shows the saved-file confirmation: text puts the heading over the path on its own
 * line, and show puts that text in a success-toned bar whose action opens the path.
 */
#include "SavedFileBar.h"

#include "NativePrintAndSaveService.h"
#include "ui/MessageBar.h"
#include "ui/Bidi.h"

namespace SavedFileBar {

QString text(const QString& heading, const QString& path) {
    return heading + QLatin1Char('\n') + Ui::ltrPath(path);
}

void show(QWidget* from, const QString& heading, const QString& path, int durationMs, const QString& actionText) {
    MessageBarOptions o;
    o.tone = Ui::Tone::Success;
    o.durationMs = durationMs;
    o.actionText = actionText;
    o.action = [path] { NativePrintAndSaveService::openFile(path); };
    MessageBar::show(from, text(heading, path), o);
}

} // namespace SavedFileBar
