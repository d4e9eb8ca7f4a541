#pragma once

#include "HttpServer.h"

#include <QByteArray>

// Reads one HTTP/1.1 request from the bytes a connection has delivered so far.
namespace HttpRequestParser {

// Nothing the workstation sends comes near these; a larger announcement is refused, not buffered.
constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

enum class State {
    Incomplete,     // more bytes are needed
    Complete,       // request holds the whole request
    BadRequest,     // the body's length cannot be known (unparseable or repeated Content-Length): answer 400
    BodyTooLarge,   // the announced body is over kMaxBodyBytes: answer 413
    HeaderTooLarge, // the header block is over kMaxHeaderBytes: drop the connection
};

struct Result {
    State state = State::Incomplete;
    HttpRequest request;
};

Result parse(const QByteArray& buffer);

} // namespace HttpRequestParser
