#include "ReceptionModule.h"

#include "core/ScreenFactory.h"

namespace ReceptionModule {
void registerScreens() {}
} // namespace ReceptionModule
