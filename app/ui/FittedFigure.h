#pragma once

#include "Tokens.h"

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>

namespace Ui {

// A big figure (an amount, a count) that is always drawn whole: where its place is narrower than
// the figure at its font, it is drawn at the largest smaller size that fits, down to a floor. A cut
// amount reads as another amount. It is as high as its full font, so that a row of boxes keeps its
// height whatever their figures, and its plain text reads in its row's direction from the row's
// start side, as a kit label does (a left-to-right value inside it stays isolated).
class FittedFigure : public QLabel {
    Q_OBJECT
public:
    explicit FittedFigure(QWidget* parent, int floorPixelSize = FontSize::Tiny);

    // The font the figure is drawn at in its present width.
    QFont shownFont() const;
    int floorPixelSize() const { return m_floor; }

    QSize sizeHint() const override;
    // As wide as the figure at the floor size: a layout may give it less than its full width.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
    QFont fontFor(int width) const;

    int m_floor;
};

} // namespace Ui
