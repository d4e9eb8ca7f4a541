#pragma once

namespace FinanceModule {
// Registers the finance sub-tabs and sets the receipt hook other subsystems open.
void registerScreens();
}
