/*
 * Parses whatever bytes a connection has delivered so far, from the start each time, so the result
 * depends only on those bytes and never on how they were split. It finds the blank line that ends
 * the header block, splits the request line into method, target, path and query, and keeps every
 * header line in order. A single valid Content-Length then sets how many bytes after that blank
 * line form the body. Until they have all arrived, the state stays Incomplete.
 */
#include "HttpRequestParser.h"

#include <limits>
#include <optional>

namespace HttpRequestParser {

namespace {

// 1*DIGIT and nothing else; std::nullopt for anything else or a value past qsizetype.
std::optional<qsizetype> contentLengthOf(const QByteArray& value) {
    // An empty value is no number: "Content-Length:" with nothing after it is refused.
    if (value.isEmpty())
        return std::nullopt;
    qsizetype n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Guards against overflow: n * 10 + digit stays within max only when n <= (max - digit) /
        // 10.
        if (n > (std::numeric_limits<qsizetype>::max() - digit) / 10)
            return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

} // namespace

Result parse(const QByteArray& buffer) {
    Result out;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // A header block that is complete but longer than the limit is too large. So is one with no
    // blank line yet once the buffer itself passes the limit: 70,000 bytes without "\r\n\r\n" are
    // refused rather than waited on.
    if (headerEnd < 0 || headerEnd > kMaxHeaderBytes) {
        out.state = headerEnd > kMaxHeaderBytes || buffer.size() > kMaxHeaderBytes ? State::HeaderTooLarge
                                                                                    : State::Incomplete;
        return out;
    }

    HttpRequest& req = out.request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    req.method = requestLine.value(0);
    req.target = requestLine.value(1);
    const qsizetype q = req.target.indexOf('?');
    req.path = q < 0 ? req.target : req.target.left(q);
    req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);

    std::optional<qsizetype> contentLength;
    bool lengthSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines were split on '\n', so a CRLF line still ends in '\r'.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or one that starts with a colon, has no name and is skipped.
        if (colon <= 0)
            continue;
        QByteArray name = line.left(colon);
        QByteArray value = line.mid(colon + 1).trimmed();
        if (name.trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            // Two lengths, or one that is no number, leave the body's end unknown.
            if (lengthSeen || !(contentLength = contentLengthOf(value))) {
                out.state = State::BadRequest;
                return out;
            }
            lengthSeen = true;
        }
        req.headers.emplace_back(std::move(name), std::move(value));
    }
    // With no Content-Length, the request has no body, and any bytes after the header block are
    // ignored.
    const qsizetype length = contentLength.value_or(0);
    if (length > kMaxBodyBytes) {
        out.state = State::BodyTooLarge;
        return out;
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < length)
        return out; // wait for the rest of the body
    req.body = buffer.mid(bodyStart, length);
    out.state = State::Complete;
    return out;
}

} // namespace HttpRequestParser
