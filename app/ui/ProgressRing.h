#pragma once

#include "Controls.h"
#include "Tokens.h"

#include <QIcon>
#include <QPushButton>
#include <QWidget>

class QTimer;

// The progress ring: an arc that turns while the ring is visible. Busy states of lists (a centred
// ring) and of buttons (a small ring in place of the button's icon or label) use it.
namespace Ui {

class ProgressRing : public QWidget {
public:
    // diameter in pixels; the colour of the arc (the primary blue, or white on a filled button).
    explicit ProgressRing(QWidget* parent = nullptr, int diameter = 32, QColor colour = strong(Tone::Primary));
    QSize sizeHint() const override;

    // One frame of the ring as a picture (for icons).
    static QPixmap frame(int diameter, const QColor& colour, int angle, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_colour;
    int m_angle = 0;
    QTimer* m_timer;
};

// A busy state that fills its place: the ring in the centre. objectName is what tests look for.
QWidget* busyState(QWidget* parent, const QString& objectName, int diameter = 36);

// A button whose busy state shows a small ring in place of its icon (or of its whole label).
class BusyButton : public PushButton {
public:
    enum class Mode { ReplaceIcon, ReplaceLabel };
    // icon: the glyph that leads the label when idle ("✓", "💾"); empty for none.
    BusyButton(const QString& icon, const QString& label, const QString& objectName, QWidget* parent,
               Mode mode = Mode::ReplaceIcon);

    void setLabel(const QString& icon, const QString& label);
    // Busy: disabled, the ring turning in place of the icon or label.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The ring's colour (white on filled buttons, the default).
    void setRingColour(const QColor& colour) { m_ringColour = colour; }

private:
    void refresh();
    void tick();

    QString m_iconText;
    QString m_label;
    Mode m_mode;
    bool m_busy = false;
    int m_angle = 0;
    QColor m_ringColour = Qt::white;
    QTimer* m_timer;
};

} // namespace Ui
