// Reply decoding: the charset rule (Api::decodeBody) and the JSON decode of a reply.
#include "FuzzSupport.h"

#include "core/Api.h"
#include "core/TextForm.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const char* const types[] = {"application/json", "application/json; charset=utf-8", "text/html", "",
                                        "application/json; charset=\"ISO-8859-1\"", "text/plain; charset=utf-16"};
    QByteArray contentType = in.ConsumeBool() ? QByteArray(types[in.ConsumeIntegralInRange<size_t>(0, 5)])
                                              : QByteArray::fromStdString(in.ConsumeRandomLengthString(64));
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QByteArray body = QByteArray::fromStdString(bytes);

    const auto text = Api::decodeBody(body, contentType);
    QString error;
    const auto reply = Api::decodeReply(body, contentType, &error);
    FUZZ_CHECK(reply.has_value() != !error.isEmpty(), "an answer and an error");
    // With its longest list read on several threads, the same answer or the same error.
    Api::setSplitReadingBytes(0);
    QString splitError;
    const auto split = Api::decodeReply(body, contentType, &splitError);
    Api::setSplitReadingBytes(1024 * 1024);
    FUZZ_CHECK(split.has_value() == reply.has_value() && splitError == error, "split reading differs: %s",
               qPrintable(splitError));
    FUZZ_CHECK(!reply || split->dump() == reply->dump(), "split reading builds another value");
    if (!text) {
        FUZZ_CHECK(!reply, "a reply from bytes that do not decode");
        return 0;
    }
    if (!reply)
        return 0;
    FUZZ_CHECK(reply->is_object(), "a reply that is not an object");
    // What the screens do with a reply: its text form, and a body built from it reads back the same.
    (void)TextForm::of(*reply);
    const std::string compact = TextForm::compactJson(*reply);
    const auto again = Api::decodeReply(QByteArray::fromStdString(compact), "application/json");
    FUZZ_CHECK(again.has_value(), "compact form does not decode: %s", compact.c_str());
    FUZZ_CHECK(TextForm::compactJson(*again) == compact, "compact form changes: %s", compact.c_str());
    return 0;
}
