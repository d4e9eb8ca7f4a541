#include "DialogFit.h"

#include "Dialog.h"

#include <QLayout>
#include <QScrollArea>

namespace Ui {

void fitToContent(Dialog* dialog, int maxHeight) {
    QLayout* outer = dialog->layout();
    QWidget* body = dialog->bodyWidget();
    if (!outer || !body)
        return;
    dialog->ensurePolished();
    const int width = dialog->width();
    const QMargins margins = outer->contentsMargins();
    auto heightAt = [](QWidget* w, int atWidth) {
        return w->hasHeightForWidth() ? w->heightForWidth(atWidth) : w->sizeHint().height();
    };
    int needed = heightAt(dialog, width);
    if (QScrollArea* scroll = dialog->scrollArea()) {
        // The layout counts the scroll area at its own size hint, which is bounded to a few lines;
        // its body is what it has to show.
        const int frame = 2 * scroll->frameWidth();
        const int bodyWidth = width - margins.left() - margins.right() - frame;
        const int index = outer->indexOf(scroll);
        const int counted = index >= 0 ? outer->itemAt(index)->sizeHint().height() : scroll->sizeHint().height();
        needed += heightAt(body, bodyWidth) + frame - counted;
    }
    const int limit = qMin(maxHeight, roomBeneath(dialog->parentWidget()).height());
    dialog->resize(width, qMax(dialog->minimumSizeHint().height(), qMin(needed, limit)));

    // A shown dialog grows downwards from where it stands: one that opened small in the middle of
    // the window would end below it. It moves up as far as that takes, never above the window.
    const QWidget* beneath = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!dialog->isVisible() || !beneath || !beneath->isVisible())
        return;
    const int margin = 20; // half of roomBeneath's inset
    const QRect room = beneath->geometry().adjusted(0, margin, 0, -margin);
    const QRect frame = dialog->frameGeometry();
    if (frame.bottom() > room.bottom())
        dialog->move(frame.x(), qMax(room.top(), frame.y() - (frame.bottom() - room.bottom())));
}

QSize roomBeneath(const QWidget* parent, int inset) {
    if (!parent || !parent->window()->isVisible())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return parent->window()->size() - QSize(inset, inset);
}

QSize openingSize(const QWidget* parent, const QSize& largest, int inset) {
    return largest.boundedTo(roomBeneath(parent, inset)).expandedTo(QSize(420, 360));
}

} // namespace Ui
