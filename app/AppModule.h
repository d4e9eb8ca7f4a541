#pragma once

// Wires the subsystems together: the shell's content screens and the cross-subsystem dialogs.
namespace AppModule {
void registerScreens();
}
