// Figures of the stand-in with a large generated hotel: start-up, and the time and size of the
// big list replies, handled in-process (no network).
// Usage: standin_bench [data-file-or-folder] [rooms] [bookings]
#include "HotelStore.h"
#include "SampleData.h"
#include "StandinBackend.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

// Positional arguments are read in order: data path, room target, booking target. A non-numeric
// target reads as 0 through toInt, and grow then adds nothing of that kind.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString data = args.value(1, QStringLiteral(TARVELO_SOURCE_DIR "/standin"));
    const int rooms = args.value(2, QStringLiteral("2000")).toInt();
    const int bookings = args.value(3, QStringLiteral("20000")).toInt();

    QElapsedTimer clock;
    clock.start();
    QString error;
    // The clock started above times loading and growing together, as the first printed line
    // reports.
    auto store = HotelStore::fromFile(data, QDate::currentDate(), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // A fixed seed of 1 makes the generated rooms and bookings follow the same random sequence on
    // every run.
    store->grow(1, Growth{.rooms = rooms, .bookings = bookings}, QDate::currentDate());
    std::printf("load + grow to %d rooms / %d bookings: %lld ms\n", rooms, bookings,
                static_cast<long long>(clock.elapsed()));

    // The sample's hotel manager, whose password the sample data holds.
    const Json document = SampleData::read(data, &error).value_or(Json::object());
    std::string email, password;
    for (const Json& user : document.value("users", Json::array()))
        if (user.value("role", std::string()) == "hotel_admin") {
            email = user.value("email", std::string());
            password = user.value("password", std::string());
        }
    StandinBackend backend(std::move(*store));
    HttpRequest login;
    login.method = "POST";
    login.path = login.target = "/api/auth/login";
    login.body = QByteArray::fromStdString(Json{{"email", email}, {"password", password}}.dump());
    // If sign-in fails, the token is empty and the list requests below go out with a bare "Bearer
    // " header; their printed status shows that.
    const HttpResponse session = backend.handle(login);
    const Json sessionBody = Json::parse(session.body.constBegin(), session.body.constEnd(), nullptr, false);
    const QByteArray token = QByteArray::fromStdString(sessionBody.value("token", std::string()));

    for (const char* target :
         {"/api/staff/rooms", "/api/staff/bookings?status=all", "/api/staff/bookings?status=checked_in",
          "/api/staff/invoices?status=all&q=", "/api/staff/accounts", "/api/staff/guests", "/api/staff/dashboard",
          "/api/staff/cleaning"}) {
        HttpRequest request;
        request.method = "GET";
        request.target = target;
        // Splits the target into path and query by hand, so handle gets the same fields a parsed
        // network request would have.
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        request.headers.emplace_back("Authorization", "Bearer " + token);
        // Restarting here limits each printed time to the single handle call.
        clock.restart();
        const HttpResponse response = backend.handle(request);
        std::printf("GET %-40s %d  %8.1f KB  %6lld ms\n", target, response.status, response.body.size() / 1024.0,
                    static_cast<long long>(clock.elapsed()));
    }
    return 0;
}
