#include "ScrollPage.h"

#include "Widgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Ui {

namespace {

// The control that Tab reaches is brought into view as it takes the keyboard (bringIntoView); not
// again after the move as QScrollArea does, which centres one taller than the view (a table: its
// middle rows, not its start) and shifts the wrong way in a right-to-left page.
class PageArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override { return QAbstractScrollArea::focusNextPrevChild(next); }
};

} // namespace

ScrollPage scrollPage(QWidget* parent, const QString& objectName, int margin, int spacing) {
    ScrollPage p;
    p.area = new PageArea(parent);
    p.area->setObjectName(objectName);
    p.area->setWidgetResizable(true);
    p.area->setFrameShape(QFrame::NoFrame);
    p.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    p.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own, which assistive tools would read as a nameless filler: Tab scrolls
    // each control it reaches into view, and the page keys (PageDown, the arrows) on any of them
    // scroll the page.
    p.area->setFocusPolicy(Qt::NoFocus);
    p.page = new QWidget(p.area);
    p.column = new QVBoxLayout(p.page);
    p.column->setContentsMargins(margin, margin, margin, margin);
    if (spacing >= 0)
        p.column->setSpacing(spacing);
    p.area->setWidget(p.page);
    return p;
}

} // namespace Ui
