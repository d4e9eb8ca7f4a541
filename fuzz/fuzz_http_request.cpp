// The project's HTTP server request parser: never reads past what arrived, never takes a body of an
// unknown length, and gives the same answer however the bytes were split.
#include "FuzzSupport.h"

#include "HttpRequestParser.h"

using HttpRequestParser::State;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const HttpRequestParser::Result whole = HttpRequestParser::parse(bytes);
    if (whole.state == State::Complete) {
        const HttpRequest& r = whole.request;
        int lengths = 0;
        for (const auto& [name, value] : r.headers)
            if (name.trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
                ++lengths;
                FUZZ_CHECK(value.toLongLong() == r.body.size(), "body of %lld bytes for length %s",
                           (long long)r.body.size(), value.constData());
            }
        FUZZ_CHECK(lengths <= 1, "two lengths accepted");
        FUZZ_CHECK(lengths == 1 || r.body.isEmpty(), "a body without a length");
        FUZZ_CHECK(r.body.size() <= HttpRequestParser::kMaxBodyBytes, "an oversized body");
        FUZZ_CHECK(bytes.contains(r.body), "a body that did not arrive");
        FUZZ_CHECK(r.target.startsWith(r.path), "path not from the target");
        (void)r.queryValue(QStringLiteral("q"));
    }
    // Fewer bytes never give a complete request that the whole would not give.
    for (qsizetype cut : {qsizetype(0), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        if (cut < 0 || cut >= bytes.size())
            continue;
        const HttpRequestParser::Result part = HttpRequestParser::parse(bytes.left(cut));
        if (part.state == State::Complete) {
            FUZZ_CHECK(whole.state == State::Complete, "a prefix completes, the whole does not");
            FUZZ_CHECK(part.request.body == whole.request.body && part.request.headers == whole.request.headers,
                       "a prefix reads another request");
        }
        if (part.state == State::BadRequest || part.state == State::BodyTooLarge)
            FUZZ_CHECK(whole.state == part.state, "more bytes undo a refusal");
    }
    return 0;
}
