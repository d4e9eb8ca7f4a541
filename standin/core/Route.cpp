/*
 * Builds the Reply values that handlers return and turns a Reply into the HTTP response sent back.
 * Success and error bodies share the "status" and "message" keys.
 */
#include "Route.h"

namespace standin {

Reply ok(Json body) {
    return Reply{200, std::move(body)};
}

Reply success(const QString& message, Json extra) {
    Json body = Json{{"status", "success"}, {"message", message.toStdString()}};
    // The extra keys are copied after "status" and "message", so an extra holding either key
    // overwrites it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    return Reply{200, std::move(body)};
}

Reply failure(int status, const QString& message) {
    return Reply{status, Json{{"status", "error"}, {"message", message.toStdString()}}};
}

Reply listReply(Json items) {
    Reply reply{200, Json::object()};
    // The body starts as an object and the items are moved into "data", which avoids a copy of a
    // large list.
    reply.body["status"] = "success";
    reply.body["data"] = std::move(items);
    return reply;
}

HttpResponse httpResponse(const Reply& reply) {
    // Stored texts are valid UTF-8; "replace" keeps a stray byte from ever ending the program.
    return HttpResponse::json(
        reply.status, QByteArray::fromStdString(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

Reply notFound() {
    return failure(404, QStringLiteral("السجل المطلوب غير موجود."));
}

} // namespace standin
