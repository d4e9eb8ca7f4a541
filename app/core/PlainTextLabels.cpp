/*
 * An application-wide event filter turns each QLabel still on automatic text format into a
 * plain-text label as it is polished, so markup-like text shows literally.
 */
#include "PlainTextLabels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

class LabelPolisher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        // Returning false lets the polish event go on to the label itself.
        return false;
    }
};

} // namespace

namespace PlainTextLabels {

void install() {
    static LabelPolisher* polisher = nullptr;
    if (polisher || !qApp)
        return;
    polisher = new LabelPolisher(qApp);
    qApp->installEventFilter(polisher);
}

} // namespace PlainTextLabels
