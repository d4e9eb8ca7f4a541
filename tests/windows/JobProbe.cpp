// A child of the platform tests. "parent DIR": starts this program twice as "sleeper": once through
// the workstation's process runner (a query or a converter, which must end with its parent) and
// once detached (a print window, the user's, which stays); then waits to be killed. "sleeper FILE":
// writes its process id to FILE and sleeps.
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <windows.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("sleeper")) {
        QFile file(arguments.value(2));
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        file.write(QByteArray::number(quint64(GetCurrentProcessId())));
        file.close();
        QThread::sleep(60);
        return 0;
    }
    if (mode != QLatin1String("parent"))
        return 2;
    const QString dir = arguments.value(2);
    platform::processRunner().run(app.applicationFilePath(),
                                  {QStringLiteral("sleeper"), dir + QStringLiteral("/runner.pid")}, 120000,
                                  [](const platform::ProcessResult&) {});
    platform::processRunner().startDetached(app.applicationFilePath(),
                                            {QStringLiteral("sleeper"), dir + QStringLiteral("/detached.pid")});
    return app.exec();
}
