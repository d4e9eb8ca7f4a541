#pragma once

#include "Cells.h"
#include "Style.h"

#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace Ui {

// A tab that scrolls as a whole under an always-visible vertical bar (never sideways: wide tables
// scroll on their own): the scroll area, named objectName, and the page in it, a column with the
// given margins and spacing between its parts (-1: the layout's own). The page is no Tab stop of its
// own: its controls are, each scrolled into view as Tab reaches it.
struct ScrollPage {
    QScrollArea* area = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* column = nullptr;
};
ScrollPage scrollPage(QWidget* parent, const QString& objectName, int margin = Space::Page, int spacing = -1);

} // namespace Ui
