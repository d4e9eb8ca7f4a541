#pragma once

// Registers the shell's own content screens (those the registry builds by key, such as the
// messenger) so that they are built and guarded like every other screen.
namespace ShellModule {
void registerScreens();
}
