#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

// Builds screen parts; a part whose constructor throws is replaced in place by GlobalAppErrorView.
namespace ScreenFactory {

using Builder = std::function<QWidget*(QWidget* parent)>;

QWidget* build(const Builder& builder, QWidget* parent);

// What the fault table (tests/faults) may do with a registered screen; every part is optional.
struct ScreenActions {
    // Presses the screen's own refresh. Empty: a button named "...Refresh" in the screen, else the
    // shell builds the screen afresh.
    std::function<void(QWidget* screen)> refresh;
    // True once the screen shows loaded records.
    std::function<bool(QWidget* screen)> showsData;
    // Brings the loaded screen to where its main write is offered (a filter chosen, say); the
    // answers to what it sends are good ones.
    std::function<void(QWidget* screen)> prepare;
    // Starts the screen's main write action on its loaded data, as the user would, up to the request
    // (answering any dialog on the way); false when the data offers nothing to act on. Its failures
    // are said, as every write's are.
    std::function<bool(QWidget* screen)> mainWrite;
};

// Small steps for the actions above.
// Presses the first enabled button shown in screen whose objectName starts with prefix.
bool pressFirst(QWidget* screen, const QString& prefix);
// Chooses the item whose data is value in the combo box named objectName, as the user would.
bool choose(QWidget* screen, const QString& objectName, const QString& value);
// True when screen shows a widget whose objectName starts with prefix.
bool showsNamed(QWidget* screen, const QString& prefix);
// Types text into the line edit or text area named objectName inside root.
bool fill(QWidget* root, const QString& objectName, const QString& text);
// Runs fn on the modal dialog that is up once the current event has been handled (armed before the
// press that opens it).
void onNextDialog(std::function<void(QWidget* dialog)> fn);
// The usual shape: the screen shows records named rowPrefix..., and its main write presses the first
// button named writePrefix... (then answers the dialog it opens, where there is one).
ScreenActions rowActions(const QString& rowPrefix, const QString& writePrefix = {},
                         std::function<void(QWidget* dialog)> answer = nullptr);

// The content screens of the shell's sub-tabs, registered by the application module at start so
// that the shell does not link the screens of later subsystems.
void registerScreen(const QString& key, Builder builder, ScreenActions actions = {});
bool hasScreen(const QString& key);
QStringList registeredKeys();
// nullptr when nothing is registered under key.
const ScreenActions* actionsOf(const QString& key);
// Builds the screen registered under key (guarded); nullptr when nothing is registered.
QWidget* buildRegistered(const QString& key, QWidget* parent);

} // namespace ScreenFactory
