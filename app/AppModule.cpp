/*
 * Registers the screens of each subsystem in one call: the shell first, then reception, finance
 * and operations.
 */
#include "AppModule.h"

#include "finance/FinanceModule.h"
#include "operations/OperationsModule.h"
#include "reception/ReceptionModule.h"
#include "shell/ShellModule.h"

namespace AppModule {

void registerScreens() {
    ShellModule::registerScreens();
    ReceptionModule::registerScreens();
    FinanceModule::registerScreens();
    OperationsModule::registerScreens();
}

} // namespace AppModule
