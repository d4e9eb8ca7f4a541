#include "FinanceModule.h"

#include "core/AppHooks.h"
#include "core/ScreenFactory.h"

namespace FinanceModule {
void registerScreens() {}
} // namespace FinanceModule
