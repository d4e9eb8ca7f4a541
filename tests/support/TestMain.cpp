// The main of every test executable: a guarded QApplication on the offscreen platform.
#include "core/Api.h"
#include "core/AppLocale.h"
#include "core/Guard.h"
#include "core/PlainTextLabels.h"
#include "core/AppTheme.h"
#include "platform/PlatformServices.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    GuardedApplication app(argc, argv);
    // The network and keyring services are linked in, not loaded from a module file.
    platform::setServicesEntry(&tarvelo_platform_services);
    // TARVELO_TEST_OFF_THREAD_BYTES=0 reads every reply off the UI thread, as a large list's is.
    if (qEnvironmentVariableIsSet("TARVELO_TEST_OFF_THREAD_BYTES"))
        Api::setOffThreadBytes(qEnvironmentVariableIntValue("TARVELO_TEST_OFF_THREAD_BYTES"));
    AppTheme::applyProcessTheme();
    PlainTextLabels::install();
    return RUN_ALL_TESTS();
}
