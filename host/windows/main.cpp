/*
 * Windows GUI entry point: hands the module instance to RunnerMain and returns its exit code.
 */
#include "RunnerMain.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    return RunnerMain(instance);
}
