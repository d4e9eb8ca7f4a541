#pragma once

// Ends the process at once (the error screens' close button). Tests replace the action.
namespace ProcessExit {

void exitNow(int code);

using Handler = void (*)(int);
void setHandlerForTests(Handler handler); // nullptr restores the real exit

} // namespace ProcessExit
