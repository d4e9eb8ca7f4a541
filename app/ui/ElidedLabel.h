#pragma once

#include "MeasuredLabel.h"

#include <QString>

// A one-line label that cuts its text with "…" to the width it gets; text() is the shown part,
// fullText() (and the accessible name) the whole text; its line breaks show as blanks. A kit label
// (Ui::label): it stands at its row's start side, and a Latin text cut in a right-to-left row keeps
// its beginning in sight and shows the ellipsis at its own end, where the cut is.
namespace Ui {

class ElidedLabel : public MeasuredLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_full;
};

} // namespace Ui
