#include "HttpClient.h"

#include "PlatformServices.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

namespace {

// Without the services every exchange fails, later on the loop as a real one would.
class UnavailableClient : public HttpClient {
public:
    void send(const HttpRequest&, Done done) override {
        QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done)] {
            HttpAnswer answer;
            answer.error = QStringLiteral("the network services could not be loaded: ") + loadError();
            if (done)
                done(answer);
        });
    }
};

} // namespace

HttpClient& httpClient() {
    if (const Services* s = services(); s && s->http)
        return *s->http;
    static UnavailableClient unavailable;
    return unavailable;
}

} // namespace platform
