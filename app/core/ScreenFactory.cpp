/*
 * Keeps a registry of screen builders by key, each with optional ScreenActions, and builds screens
 * through build, which turns any exception from a builder into a GlobalAppErrorView with its
 * description and stack trace. Every widget build returns, error view included, is marked with
 * MessageBar::markScreen. pressFirst, choose, showsNamed, fill and onNextDialog drive a built
 * screen through its widgets' object names, and rowActions joins them into the common showsData
 * and mainWrite pair.
 */
#include "ScreenFactory.h"

#include "GlobalAppErrorView.h"
#include "Guard.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace ScreenFactory {

namespace {
struct Entry {
    Builder builder;
    ScreenActions actions;
};

// A function-local static is created on first use, so registerScreen can fill it at start-up
// whatever the order of static initialisation.
std::map<QString, Entry>& registry() {
    static std::map<QString, Entry> r;
    return r;
}
} // namespace

QWidget* build(const Builder& builder, QWidget* parent) {
    QWidget* screen = nullptr;
    try {
        screen = builder(parent);
    } catch (...) {
        // catch (...) takes any thrown type, and the error view takes the builder's place under
        // the same parent.
        GlobalAppErrorView::Details d{Guard::describe(std::current_exception()), Guard::currentStackTrace()};
        screen = new GlobalAppErrorView(std::move(d), parent);
    }
    // Its bars go with it.
    MessageBar::markScreen(screen);
    return screen;
}

void registerScreen(const QString& key, Builder builder, ScreenActions actions) {
    // A key registered twice keeps only the later builder and actions.
    registry()[key] = {std::move(builder), std::move(actions)};
}

QStringList registeredKeys() {
    QStringList keys;
    for (const auto& [key, entry] : registry())
        keys << key;
    return keys;
}

bool pressFirst(QWidget* screen, const QString& prefix) {
    // findChildren searches recursively, so buttons inside nested widgets count too; isVisibleTo
    // judges visibility relative to the screen, whether or not the screen is shown yet.
    for (auto* button : screen->findChildren<QAbstractButton*>())
        if (button->objectName().startsWith(prefix) && button->isEnabled() && button->isVisibleTo(screen)) {
            button->click();
            return true;
        }
    return false;
}

bool choose(QWidget* screen, const QString& objectName, const QString& value) {
    auto* combo = screen->findChild<QComboBox*>(objectName);
    const int index = combo ? combo->findData(value) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for user choices, so it is emitted
    // here for handlers that listen only to it.
    emit combo->activated(index);
    return true;
}

bool showsNamed(QWidget* screen, const QString& prefix) {
    for (auto* widget : screen->findChildren<QWidget*>())
        if (widget->objectName().startsWith(prefix) && widget->isVisibleTo(screen))
            return true;
    return false;
}

bool fill(QWidget* root, const QString& objectName, const QString& text) {
    if (auto* line = root->findChild<QLineEdit*>(objectName)) {
        line->setText(text);
        return true;
    }
    if (auto* area = root->findChild<QPlainTextEdit*>(objectName)) {
        area->setPlainText(text);
        return true;
    }
    return false;
}

void onNextDialog(std::function<void(QWidget* dialog)> fn) {
    // A zero-delay timer fires once the event loop next gets control; if no dialog is active by
    // then, fn is dropped.
    QTimer::singleShot(0, qApp, [fn = std::move(fn)] {
        if (QWidget* dialog = ModalLayer::activeDialog())
            Guard::run([&] { fn(dialog); });
    });
}

ScreenActions rowActions(const QString& rowPrefix, const QString& writePrefix,
                         std::function<void(QWidget* dialog)> answer) {
    ScreenActions a;
    a.showsData = [rowPrefix](QWidget* screen) { return showsNamed(screen, rowPrefix); };
    if (!writePrefix.isEmpty())
        a.mainWrite = [writePrefix, answer](QWidget* screen) {
            if (answer)
                onNextDialog(answer);
            return pressFirst(screen, writePrefix);
        };
    return a;
}

const ScreenActions* actionsOf(const QString& key) {
    auto it = registry().find(key);
    return it == registry().end() ? nullptr : &it->second.actions;
}

bool hasScreen(const QString& key) {
    return registry().count(key) > 0;
}

QWidget* buildRegistered(const QString& key, QWidget* parent) {
    auto it = registry().find(key);
    if (it == registry().end())
        return nullptr;
    return build(it->second.builder, parent);
}

} // namespace ScreenFactory
