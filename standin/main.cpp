// tarvelo-standin: the stand-in back-end with the sample hotel, for running and testing the
// workstation on one machine.
#include "HotelStore.h"
#include "HttpServer.h"
#include "StandinBackend.h"
#include "StandinOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Exit status 2 tells a bad option or data file apart from the 0 of a help request.
int failWith(const QString& message) {
    std::fprintf(stderr, "tarvelo-standin: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const auto options = StandinOptions::parse(QCoreApplication::arguments(), &error);
    if (!options)
        return failWith(error + QStringLiteral("\n") + StandinOptions::usage());
    if (options->help) {
        std::fputs(StandinOptions::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }

    // The default data file sample-data is looked up beside the executable, not in the working
    // directory.
    const QString dataFile = options->dataFile.isEmpty()
                                 ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sample-data"))
                                 : options->dataFile;
    auto store = HotelStore::fromFile(dataFile, QDate::currentDate(), &error);
    if (!store)
        return failWith(error);
    Growth growth;
    growth.rooms = options->rooms;
    growth.bookings = options->bookings;
    growth.guests = options->guests;
    growth.stays = options->stays;
    growth.entries = options->entries;
    growth.contacts = options->contacts;
    growth.messages = options->messages;
    // noticeKb is given in kilobytes and converted to bytes here.
    growth.noticeBytes = options->noticeKb * 1024;
    // Extra records are added after loading, driven by the seed and the counts above.
    store->grow(options->seed, growth, QDate::currentDate());

    // The store moves into the backend; counts printed later read it through backend.store().
    StandinBackend backend(std::move(*store), options->delayMs, options->pageSize);
    const bool quiet = options->quiet;
    // The handler holds backend by reference; backend is declared before server, so it is
    // destroyed after it.
    HttpServer server([&backend, quiet](const HttpRequest& request) {
        HttpResponse response = backend.handle(request);
        // Method, path and status only: queries, headers and bodies carry search text, tokens
        // and passwords.
        if (!quiet)
            std::fprintf(stderr, "%s %s %d\n", request.method.constData(), request.path.constData(), response.status);
        return response;
    });
    if (!server.listen(options->port, QHostAddress::LocalHost))
        return failWith(
            QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options->port).arg(server.errorString()));

    // The port comes from the server, which reports the one actually bound, and the flush makes
    // the line visible at once when stdout is a pipe.
    std::printf("tarvelo-standin: listening on http://127.0.0.1:%u/api (%zu rooms, %zu bookings)\n", server.port(),
                backend.store().rooms.size(), backend.store().bookings.size());
    std::fflush(stdout);
    return app.exec();
}
