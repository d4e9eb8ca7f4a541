#include "AppModule.h"

#include "finance/FinanceModule.h"
#include "reception/ReceptionModule.h"

namespace AppModule {

void registerScreens() {
    ReceptionModule::registerScreens();
    FinanceModule::registerScreens();
}

} // namespace AppModule
