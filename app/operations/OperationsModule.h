#pragma once

// Registers the operations and administration screens with the shell and their cross-subsystem
// dialogs with AppHooks.
namespace OperationsModule {
void registerScreens();
}
