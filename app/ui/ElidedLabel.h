#pragma once

#include <QLabel>
#include <QString>

// A one-line label that cuts its text with "…" to the width it gets; text() is the shown part,
// fullText() (and the accessible name) the whole text.
namespace Ui {

class ElidedLabel : public QLabel {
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
