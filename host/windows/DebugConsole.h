#pragma once

// The standard streams of a program without a console of its own (a Windows GUI program).
namespace DebugConsole {

// Started from a console, the diagnostic lines go to it; under a debugger without one, a new
// console opens for them; otherwise nothing changes. Streams that the parent redirected (a file,
// a pipe) stay where they go.
void attach();

// Allocates a console and reconnects standard output and error to it (each falls back to a copy
// of standard output's descriptor when it cannot be reopened); nothing when none can be allocated.
void AttachDebugConsole();

} // namespace DebugConsole
