#pragma once

#include "Style.h"

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace Ui {

class BusyButton;

// The frame every dialog of the workstation is built in: modal, right to left, a title row (an
// icon and title, optionally the close "✕"), a body and an action row whose buttons stand in the
// order they are added (the first at the start side). Escape closes. No push button in it is an
// auto-default: Enter in a field presses only a button marked with setEnterButton, and Return or
// Enter on a focused button presses that button. It stays a window of the
// window system (square corners: a frameless translucent window shows black corners without a
// compositor).
//
// Open it with open() or show() and act on finished (never exec()). It is modal through the
// application's modal layer (ui/ModalLayer.h): the windows beneath take no input, and a click on
// them closes the dialog as its cancel does (reject) when setClosesOnOutsideClick(true) was given;
// otherwise the click only brings the dialog forward. When it shows it takes the keyboard, with
// the focus on the control its screen focused before showing it, else on its first input; without
// an input, on its selected choice (a tile, chip or radio), its Enter button or its main button (the
// first filled one, else the last of its action row; never a red one), else its first control, never
// its close icon. When it goes the keyboard goes
// back to the control that opened it, or to its screen when that control has gone.
// The window manager is told it is a modal dialog.
class Dialog : public QDialog {
    Q_OBJECT
public:
    enum class BodyKind { Plain, Scrolling };

    // width 0: sized by the content.
    Dialog(QWidget* parent, const QString& objectName, int width = 0, BodyKind body = BodyKind::Plain);
    ~Dialog() override;

    void setClosesOnOutsideClick(bool closes) { m_closesOnOutsideClick = closes; }
    bool closesOnOutsideClick() const { return m_closesOnOutsideClick; }

    void setVisible(bool visible) override;

    // The title row's text (icon included) and the window title; tone colours the title (a red
    // warning title). The window title is the text without icons unless windowTitle is given.
    void setTitle(const QString& text, Tone tone = Tone::Neutral, const QString& windowTitle = QString());
    QLabel* titleLabel() const { return m_title; }
    // Shows the "✕" button at the end of the title row; it closes the dialog (reject).
    QToolButton* addCloseButton(const QString& objectName, const QString& tooltip = QStringLiteral("إغلاق"));
    // Hides the title row (dialogs whose title is part of their own body).
    void setTitleRowVisible(bool visible);
    // Adds a widget at the end side of the title row, before the close button (choice chips).
    void addTitleWidget(QWidget* widget);
    // Puts a widget before the title, at the start of its row (an icon on its tile).
    void setTitleIcon(QWidget* icon);

    QVBoxLayout* body() const { return m_body; }
    QWidget* bodyWidget() const { return m_bodyWidget; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QHBoxLayout* actions() const { return m_actions; }

    // Adds a button to the action row.
    QPushButton* addAction(const QString& text, const QString& objectName, Button look = Button::Outline,
                           Tone tone = Tone::Primary, const QString& accessibleName = QString());
    void addActionWidget(QWidget* widget, int stretch = 0);
    // A button with a busy state (a save): the ring in place of its icon while busy, white on a
    // filled button and in the tone's colour on the others.
    BusyButton* addBusyAction(const QString& icon, const QString& label, const QString& objectName,
                              Button look = Button::Filled, Tone tone = Tone::Primary);
    void addActionStretch();
    // Starts a further action row under the last one; later actions go there (a narrow dialog whose
    // buttons need more than its width: the row wraps instead of cutting their labels).
    QHBoxLayout* addActionRow();
    // The usual "إلغاء" at the start of the action row, closing without a result.
    QPushButton* addCancel(const QString& objectName, const QString& text = QStringLiteral("إلغاء"));

    // Message bars raised while the dialog is open take a row of their own between its body and
    // its action row, so that they cover none of its text or controls: the dialog grows by the
    // bar's height (within the screen), or a scrolling body gives that height up. Called by the
    // message bars (MessageBar.cpp).
    Q_INVOKABLE void showMessageBar(QWidget* bar);
    Q_INVOKABLE void dropMessageBar(QWidget* bar);

private:
    void _settleFocus();
    void _keepOnScreen();

    bool m_closesOnOutsideClick = false;
    QWidget* m_barRow = nullptr;
    int m_barGrowth = 0; // what the dialog grew by for the bar it shows
    QWidget* m_titleRow = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    QToolButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_bodyWidget = nullptr;
    QVBoxLayout* m_body = nullptr;
    QVBoxLayout* m_actionRows = nullptr;
    QHBoxLayout* m_actions = nullptr;
};

// Every dialog opened with opener as its parent closes on a click outside it (a screen whose
// dialogs all do); a dialog may still say otherwise with setClosesOnOutsideClick.
void setDialogsCloseOnOutsideClick(QWidget* opener, bool closes = true);

// The one button of a dialog that Enter presses (where its screen says Enter does that).
void setEnterButton(QPushButton* button);

// Makes every push button of the window (now and as they are polished later) not an auto-default,
// unless marked with setEnterButton. Ui::Dialog does it for itself.
void disableAutoDefault(QWidget* window);

// The kit's keyboard rules for every window of the application (once; installStyle does it): no
// push button of any dialog is an auto-default; Return and Enter on a focused push or tool button
// press it, in dialogs and screens alike; a control that Tab reaches is scrolled into view in every
// area that holds it (Ui::bringIntoView); and the modal layer gives the keyboard back after Qt's own
// modal windows (ui/ModalLayer.h).
void installKeyboardRules();

} // namespace Ui
