/*
 * Registers the messenger screen with the screen factory, giving it a builder and test actions
 * based on rows whose names start with "messengerContact_": preparing opens the first contact, the
 * main write fills the input and presses send.
 */
#include "ShellModule.h"

#include "MessengerChatTab.h"
#include "core/ScreenFactory.h"

namespace ShellModule {

void registerScreens() {
    // The messenger: a message sent to the first contact.
    ScreenFactory::ScreenActions messenger = ScreenFactory::rowActions(QStringLiteral("messengerContact_"));
    messenger.prepare = [](QWidget* screen) { ScreenFactory::pressFirst(screen, QStringLiteral("messengerContact_")); };
    // Returns whatever pressFirst reports for the send button, so a missing button shows up as the
    // write's result.
    messenger.mainWrite = [](QWidget* screen) {
        ScreenFactory::fill(screen, QStringLiteral("messengerInput"), QStringLiteral("مرحباً"));
        return ScreenFactory::pressFirst(screen, QStringLiteral("messengerSend"));
    };
    ScreenFactory::registerScreen(
        QStringLiteral("messenger"), [](QWidget* parent) { return new MessengerChatTab(parent); }, messenger);
}

} // namespace ShellModule
