#pragma once

#include "HotelStore.h"
#include "HttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace standin {

class StandinState;

// What one request is answered with: a status and a JSON body.
struct Reply {
    int status = 200;
    Json body;
};

// One request on its way to its handler.
struct Call {
    QByteArray method;
    QList<QByteArray> segments; // the path after "/api", split at "/"
    const HttpRequest* request = nullptr;
    Json* user = nullptr;    // the signed-in account (null only on a public route)
    Json body;               // the decoded body of a POST/PUT/DELETE (an empty object when none)
    std::vector<qint64> ids; // the numeric path segments, in order
};

// Who may send a request: nobody signed in, any signed-in account, or the holders of a right.
enum class Access { Public, SignedIn, Staff, Reception, Finance, Cleaning, Maintenance, Complaints, Admin };

using Handler = Reply (*)(StandinState& state, const Call& call);

// One request of the back-end: method and path ("{id}" matches a whole number), who may send it,
// whether it changes the hotel (the read-only owner may not), and its handler.
struct Route {
    const char* method;
    std::vector<const char*> pattern;
    Access access;
    bool write;
    Handler handler;
};
using Routes = std::vector<Route>;

// The answers every handler gives.
Reply ok(Json body);
Reply success(const QString& message, Json extra = Json::object());
Reply failure(int status, const QString& message);
Reply notFound();
// {"status": "success", "data": items}, built without copying a large list.
Reply listReply(Json items);
// The reply as the server sends it (a stray byte in a text is replaced, never fatal).
HttpResponse httpResponse(const Reply& reply);

} // namespace standin
