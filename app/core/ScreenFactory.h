#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

// Builds screen parts; a part whose constructor throws is replaced in place by GlobalAppErrorView.
namespace ScreenFactory {

using Builder = std::function<QWidget*(QWidget* parent)>;

QWidget* build(const Builder& builder, QWidget* parent);

// The content screens of the shell's sub-tabs, registered by the application module at start so
// that the shell does not link the screens of later subsystems.
void registerScreen(const QString& key, Builder builder);
bool hasScreen(const QString& key);
// Builds the screen registered under key (guarded); nullptr when nothing is registered.
QWidget* buildRegistered(const QString& key, QWidget* parent);

} // namespace ScreenFactory
