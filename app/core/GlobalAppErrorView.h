#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QFrame;

// Stands in place of a screen part that failed to build; the rest of the window keeps working.
class GlobalAppErrorView : public QWidget {
    Q_OBJECT
public:
    struct Details {
        QString exception;
        QString stackTrace;
    };

    explicit GlobalAppErrorView(Details details, QWidget* parent = nullptr);

    const Details& details() const { return m_details; }
    bool showStackTrace() const { return m_showStackTrace; }
    int redrawCount() const { return m_redraws; }

protected:
    void showEvent(QShowEvent* event) override; // the highlighted "OK" takes the keyboard

private:
    void refreshView();
    void _toggleStackTrace();
    void _onOk();

    Details m_details;
    bool m_showStackTrace = false;
    int m_redraws = 0;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_focusedOnce = false;
    QFrame* m_stackBox = nullptr;
};
