#pragma once

// The logged-in account, main window and message bars of the reception fixture serve here as they are.
#include "../reception/ReceptionTestSupport.h"

#include "QtPrinters.h"
#include "Wait.h"
#include "ui/Bidi.h"

#include <QLabel>
#include <QRect>
#include <QWidget>

class ConversationTest : public ReceptionTest {
protected:
    // The text a label shows, without the marks that keep left-to-right values in order.
    template <class Root> static QString textOf(Root* root, const char* objectName) {
        auto* label = root->template findChild<QLabel*>(QString::fromLatin1(objectName));
        return label ? Ui::plain(label->text()) : QStringLiteral("<no %1>").arg(QLatin1String(objectName));
    }

    // A widget's rectangle in the coordinates of another (its ancestor).
    static QRect rectIn(const QWidget* w, const QWidget* ancestor) {
        return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
    }

    // A loopback port where nothing listens: the request fails to connect.
    static void serverDown() { AppState::apiUrl = QStringLiteral("http://127.0.0.1:9/api"); }
};
