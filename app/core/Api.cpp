#include "Api.h"

#include <utility>

#include "AppState.h"
#include "Guard.h"
#include "OffThread.h"
#include "TextForm.h"

#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Api {

namespace {

int timeoutMs = 30000;

struct Exchange {
    QPointer<QObject> context;
    bool contextGiven = false;
    Request request;
    Callback onDone;
};

constexpr int kMaxReplyDepth = 256;
int s_inFlight = 0;
qsizetype s_offThreadBytes = 64 * 1024;
std::function<void(const Request&, const Result&)> s_observer;

// freeOffThread: what is left of the result once handled (a large reply the callback did not keep)
// is freed on a worker.
void deliver(const std::shared_ptr<Exchange>& ex, Result result, bool freeOffThread = false) {
    // Counted down once the callback has run (or was dropped), so requests it sends overlap.
    struct Done {
        ~Done() { --s_inFlight; }
    } done;
    if (s_observer)
        s_observer(ex->request, result);
    if (!ex->contextGiven || ex->context) {
        Guard::run([&] {
            if (result.outcome == Outcome::Error) {
                ex->onDone(result);
                return;
            }
            try {
                ex->onDone(result);
            } catch (...) {
                Result failed;
                failed.outcome = Outcome::Error;
                failed.status = result.status;
                failed.error = Guard::describe(std::current_exception());
                failed.kind = ErrorKind::Unreadable; // the reply was not of the shape it must have
                if (!ex->contextGiven || ex->context)
                    ex->onDone(failed);
            }
        });
    } // else the screen has closed: nothing of the reply is applied
    if (freeOffThread)
        OffThread::release(std::move(result));
}

// Exchanges whose answer has come in, in the order it came; a large one waits for its decoding, and
// those behind it wait for it, so that callbacks run in the order in which the replies arrived.
struct Arrival {
    std::shared_ptr<Exchange> ex;
    std::optional<Result> result; // none while it is being decoded
    bool offThread = false;
};
std::deque<std::shared_ptr<Arrival>> s_arrivals;

void deliverArrived() {
    while (!s_arrivals.empty() && s_arrivals.front()->result) {
        const std::shared_ptr<Arrival> a = std::move(s_arrivals.front());
        s_arrivals.pop_front();
        deliver(a->ex, std::move(*a->result), a->offThread);
    }
}

void arrived(const std::shared_ptr<Exchange>& ex, Result result) {
    auto a = std::make_shared<Arrival>();
    a->ex = ex;
    a->result = std::move(result);
    s_arrivals.push_back(std::move(a));
    deliverArrived();
}

Result errorResult(ErrorKind kind, const QString& text, int status = 0) {
    Result r;
    r.outcome = Outcome::Error;
    r.status = status;
    r.error = text;
    r.kind = kind;
    return r;
}

// The charset a reply is read in: the one its content type names, else UTF-8 for
// application/json and Latin-1 for anything else.
QByteArray charsetOf(const QByteArray& contentType) {
    QByteArray mime = contentType;
    QByteArray charset;
    const QList<QByteArray> parts = contentType.split(';');
    if (!parts.isEmpty()) {
        mime = parts.first().trimmed().toLower();
        for (int i = 1; i < parts.size(); ++i) {
            const QByteArray p = parts[i].trimmed();
            if (p.toLower().startsWith("charset=")) {
                charset = p.mid(8).trimmed();
                if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                    charset = charset.mid(1, charset.size() - 2);
            }
        }
    }
    if (charset.isEmpty())
        charset = mime == "application/json" ? QByteArray("utf-8") : QByteArray("latin1");
    return charset;
}

bool readsAsUtf8(const QByteArray& contentType) {
    const auto encoding = QStringConverter::encodingForName(charsetOf(contentType).constData());
    return encoding && *encoding == QStringConverter::Utf8;
}

// Builds the reply's JSON from the reader's events. Each object's members are gathered first and
// placed at once: the JSON library's own builder grows every object member by member, copying the
// members (nested records included) at each growth of a key-ordered object, which made a list of
// thousands of records several times slower to read. Duplicate keys keep the first place and the
// last value, as the library's own reading does. A container nested deeper than kMaxReplyDepth
// makes the reply unreadable: every reader of a value walks it recursively, and a few hundred
// thousand brackets would exhaust the stack.
class ReplyBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;
    std::string error;
    // Set for the outline of a reply whose longest list was read apart: the items of the
    // holeOrdinal-th array (counted from 1, in the order the arrays open) are these.
    int holeOrdinal = 0;
    std::vector<Json>* holeItems = nullptr;

    bool null() { return put(Json()); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t&) { return fail("binary data in a JSON text"); }
    bool start_object(std::size_t) { return open(true); }
    bool key(string_t& key) {
        m_key = std::move(key);
        return true;
    }
    bool end_object() {
        Frame frame = close();
        Json object = Json::object();
        auto& members = *object.get_ptr<Json::object_t*>();
        members.reserve(m_members.size() - frame.start);
        for (size_t i = frame.start; i < m_members.size(); ++i) {
            auto& [key, value] = m_members[i];
            if (auto it = members.find(key); it != members.end())
                it->second = std::move(value);
            else
                members.emplace_back(std::move(key), std::move(value));
        }
        m_members.resize(frame.start);
        m_key = std::move(frame.key);
        return put(std::move(object));
    }
    bool start_array(std::size_t) {
        if (!open(false))
            return false;
        m_stack.back().hole = ++m_arrays == holeOrdinal;
        return true;
    }
    bool end_array() {
        Frame frame = close();
        Json array = Json::array();
        auto& items = *array.get_ptr<Json::array_t*>();
        if (frame.hole && holeItems) {
            items = std::move(*holeItems);
        } else {
            items.reserve(m_items.size() - frame.start);
            std::move(m_items.begin() + std::ptrdiff_t(frame.start), m_items.end(), std::back_inserter(items));
        }
        m_items.resize(frame.start);
        m_key = std::move(frame.key);
        return put(std::move(array));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return fail(e.what()); }

private:
    struct Frame {
        bool object;
        size_t start;    // where its members or items begin in the gathered ones
        std::string key; // the key it stands under in the object around it
        bool hole = false;
    };

    bool fail(const std::string& what) {
        if (error.empty())
            error = what;
        return false;
    }
    bool open(bool object) {
        if (m_stack.size() >= size_t(kMaxReplyDepth))
            return fail("the reply is nested too deeply");
        m_stack.push_back({object, object ? m_members.size() : m_items.size(), std::move(m_key), false});
        return true;
    }
    Frame close() {
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        return frame;
    }
    bool put(Json&& value) {
        if (m_stack.empty())
            root = std::move(value);
        else if (m_stack.back().object)
            m_members.emplace_back(std::move(m_key), std::move(value));
        else
            m_items.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> m_stack;
    std::vector<std::pair<std::string, Json>> m_members;
    std::vector<Json> m_items;
    std::string m_key;
    int m_arrays = 0;
};

qsizetype s_splitBytes = 1024 * 1024;

// Where the longest list of a JSON text lies: found by a scan that knows only strings and brackets.
struct LongestList {
    int ordinal = 0;                 // which array it is, counted from 1 in the order they open
    std::vector<size_t> separators;  // its opening bracket, each comma between its items, its closing one
    size_t deepest = 0;              // the deepest nesting of the whole text
};

std::optional<LongestList> findLongestList(const char* text, size_t size) {
    struct Open {
        bool array;
        int ordinal;
        size_t at;
    };
    std::vector<Open> stack;
    std::vector<std::vector<size_t>> commas; // of each open array, by its depth
    LongestList best;
    size_t bestSpan = 0;
    int arrays = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"') {
            // To the closing quote: one not escaped by an odd run of backslashes.
            for (;;) {
                const void* q = std::memchr(text + i + 1, '"', size - i - 1);
                if (!q)
                    return std::nullopt;
                i = size_t(static_cast<const char*>(q) - text);
                size_t slashes = 0;
                while (text[i - 1 - slashes] == '\\')
                    ++slashes;
                if (slashes % 2 == 0)
                    break;
            }
        } else if (c == '[' || c == '{') {
            const bool array = c == '[';
            stack.push_back({array, array ? ++arrays : 0, i});
            best.deepest = std::max(best.deepest, stack.size());
            if (commas.size() < stack.size())
                commas.resize(stack.size());
            commas[stack.size() - 1].clear();
        } else if (c == ',') {
            if (!stack.empty() && stack.back().array)
                commas[stack.size() - 1].push_back(i);
        } else if (c == ']' || c == '}') {
            if (stack.empty() || stack.back().array != (c == ']'))
                return std::nullopt;
            const Open open = stack.back();
            std::vector<size_t>& its = commas[stack.size() - 1];
            stack.pop_back();
            if (open.array && !its.empty() && i - open.at > bestSpan) {
                bestSpan = i - open.at;
                best.ordinal = open.ordinal;
                best.separators.clear();
                best.separators.reserve(its.size() + 2);
                best.separators.push_back(open.at);
                best.separators.insert(best.separators.end(), its.begin(), its.end());
                best.separators.push_back(i);
            }
        }
    }
    if (!stack.empty() || best.ordinal == 0)
        return std::nullopt;
    return best;
}

// Reads a large JSON text with its longest list split between threads: each reads a run of the
// list's items, and the text around the list is read with the items put in place. The result is the
// one-thread reading's; anything that does not read (or a text too deep) gives std::nullopt, and
// the caller reads it again on one thread for the reason.
std::optional<Json> readSplit(const char* text, size_t size) {
    const std::optional<LongestList> list = findLongestList(text, size);
    if (!list || list->deepest > size_t(kMaxReplyDepth))
        return std::nullopt;
    const std::vector<size_t>& cut = list->separators;
    const size_t count = cut.size() - 1;
    const size_t threads = std::min<size_t>(std::clamp(QThread::idealThreadCount() / 2, 1, 4), count);

    // Runs of about the same length in bytes (records differ in size: a stay carries its invoices).
    std::vector<size_t> runStart(threads + 1, count);
    for (size_t run = 0; run < threads; ++run)
        runStart[run] = size_t(std::lower_bound(cut.begin(), cut.end() - 1,
                                                cut.front() + (cut.back() - cut.front()) * run / threads) -
                               cut.begin());
    std::vector<Json> items(count);
    std::vector<char> failed(threads, 0);
    auto readRun = [&](size_t run) {
        ReplyBuilder builder;
        try {
            for (size_t k = runStart[run]; k < runStart[run + 1]; ++k) {
                // The library skips a byte order mark at the start of what it reads: within the
                // list one is not valid.
                if (text[cut[k] + 1] == '\xEF' || !Json::sax_parse(text + cut[k] + 1, text + cut[k + 1], &builder)) {
                    failed[run] = 1;
                    return;
                }
                items[k] = std::move(builder.root);
            }
        } catch (...) {
            failed[run] = 1;
        }
    };
    std::vector<std::thread> helpers;
    for (size_t run = 1; run < threads; ++run) {
        try {
            helpers.emplace_back(readRun, run);
        } catch (...) { // no thread to be had: read that run here
            readRun(run);
        }
    }
    readRun(0);
    for (std::thread& t : helpers)
        t.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return std::nullopt;

    std::string outline;
    outline.reserve(size - (cut.back() - cut.front()) + 1);
    outline.append(text, cut.front() + 1);
    outline.append(text + cut.back(), size - cut.back());
    ReplyBuilder builder;
    builder.holeOrdinal = list->ordinal;
    builder.holeItems = &items;
    try {
        if (Json::sax_parse(outline.begin(), outline.end(), &builder))
            return std::move(builder.root);
    } catch (...) {
    }
    return std::nullopt;
}

template <class Input> std::optional<Json> readJson(Input first, Input last, std::string* error) {
    if (qsizetype(last - first) >= s_splitBytes && first != last)
        if (std::optional<Json> read = readSplit(&*first, size_t(last - first)))
            return read;
    try {
        ReplyBuilder builder;
        if (Json::sax_parse(first, last, &builder))
            return std::move(builder.root);
        *error = builder.error.empty() ? std::string("the reply does not read as JSON") : builder.error;
    } catch (const std::exception& e) {
        *error = e.what();
    }
    return std::nullopt;
}

bool statusSuccess(const Json& reply) {
    const Json& s = jsonAt(reply, "status");
    return s.is_string() && s.get<std::string>() == "success";
}

// What a refusal was, for a screen that has no text of its own for it.
QString refusalText(const Request& req, int status) {
    if (status == 200 && req.test == Test::StatusSuccess)
        return QStringLiteral("HTTP status 200 without \"status\": \"success\"");
    return QStringLiteral("HTTP status %1").arg(status);
}

Result evaluateReply(const Request& req, int status, const QByteArray& body, const QByteArray& contentType) {
    Result r;
    r.status = status;
    // A write with no test is done once it completed without an error, and a status of 400 or more
    // is one. A read with no test takes the reply whatever its status.
    const bool statusPasses = req.test == Test::None ? status < 400 || req.method == "GET" : status == 200;
    auto passes = [&](const Json& reply) {
        return statusPasses && (req.test != Test::StatusSuccess || statusSuccess(reply));
    };
    QString error;
    switch (req.decode) {
    case Decode::None:
        r.outcome = passes(Json()) ? Outcome::Success : Outcome::Failure;
        if (req.test == Test::StatusSuccess)
            r.outcome = Outcome::Failure; // cannot be tested without the body
        return r;
    case Decode::AfterSuccess:
        if (!statusPasses) {
            r.outcome = Outcome::Failure;
            return r;
        }
        if (auto decoded = decodeReply(body, contentType, &error))
            r.reply = std::move(*decoded);
        else
            return errorResult(ErrorKind::Unreadable, error, status);
        r.outcome = passes(r.reply) ? Outcome::Success : Outcome::Failure;
        return r;
    case Decode::First:
        if (auto decoded = decodeReply(body, contentType, &error))
            r.reply = std::move(*decoded);
        else
            return errorResult(ErrorKind::Unreadable, error, status);
        r.outcome = passes(r.reply) ? Outcome::Success : Outcome::Failure;
        return r;
    }
    return r;
}

// Decodes, tests and prepares one answer: the same on the UI thread and off it (it reads only the
// request, which nothing changes once it is sent).
Result evaluate(const Request& req, int status, const QByteArray& body, const QByteArray& contentType) {
    Result r = evaluateReply(req, status, body, contentType);
    if (r.outcome == Outcome::Failure) {
        r.error = refusalText(req, status);
        r.kind = ErrorKind::Server;
        // A refusal that was not decoded may still say why in its "message"; a body that does not
        // read leaves it a plain refusal.
        if (r.reply.is_null())
            if (auto decoded = decodeReply(body, contentType))
                r.reply = std::move(*decoded);
    }
    if (r.outcome == Outcome::Success && req.prepare) {
        try {
            r.prepared = req.prepare(std::move(r.reply));
        } catch (...) {
            return errorResult(ErrorKind::Unreadable, Guard::describe(std::current_exception()), status);
        }
    }
    return r;
}

// A large answer is decoded on the reader thread; its result joins the arrivals on the UI loop.
void evaluateOffThread(const std::shared_ptr<Exchange>& ex, int status, const QByteArray& body,
                       const QByteArray& contentType) {
    auto a = std::make_shared<Arrival>();
    a->ex = ex;
    a->offThread = true;
    s_arrivals.push_back(a);
    OffThread::read([a, status, body, contentType]() mutable {
        Result result;
        try {
            result = evaluate(a->ex->request, status, body, contentType);
        } catch (...) {
            result = errorResult(ErrorKind::Unreadable, Guard::describe(std::current_exception()), status);
        }
        // The exchange (and the screen's callback in it) goes over to the UI loop whole: it is
        // never freed on this thread.
        OffThread::post([a = std::move(a), result = std::move(result)]() mutable {
            a->result = std::move(result);
            deliverArrived();
        });
    });
}

} // namespace

QString Result::message(const QString& fallback) const {
    const Json& m = jsonAt(reply, "message");
    if (m.is_null())
        return fallback;
    if (!m.is_string())
        throw std::runtime_error("type '" + std::string(m.type_name()) + "' is not a subtype of type 'String'");
    return qs(m.get<std::string>());
}

std::optional<Json> decodeReply(const QByteArray& body, const QByteArray& contentType, QString* error) {
    auto fail = [error](const QString& text) -> std::optional<Json> {
        if (error)
            *error = QStringLiteral("FormatException: ") + text;
        return std::nullopt;
    };
    // The JSON reader ends its input at a NUL character, which would let "{}\0<anything>" read as {}.
    // A raw NUL is never valid JSON, so a text holding one is refused before it is read.
    const QString nulError = QStringLiteral("unexpected NUL character in the reply");
    std::optional<Json> out;
    std::string reason;
    if (readsAsUtf8(contentType)) {
        // The JSON reader takes UTF-8 as it is and refuses ill-formed bytes itself: a large list
        // is not copied into a QString and back first.
        if (body.contains('\0'))
            return fail(nulError);
        out = readJson(body.constBegin(), body.constEnd(), &reason);
    } else {
        const auto text = decodeBody(body, contentType);
        if (!text)
            return fail(QStringLiteral("invalid bytes for the reply's charset"));
        if (text->contains(QChar(0)))
            return fail(nulError);
        const std::string utf8 = text->toStdString();
        out = readJson(utf8.begin(), utf8.end(), &reason);
    }
    if (!out)
        return fail(QString::fromUtf8(reason));
    if (!out->is_object())
        return fail(QStringLiteral("the reply is not a JSON object"));
    return out;
}

QString Result::messageOr(const QString& fallback) const {
    const Json& m = jsonAt(reply, "message");
    return m.is_string() ? qs(m.get<std::string>()) : fallback;
}

std::optional<QString> decodeBody(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    auto encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding)
        return std::nullopt;
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void send(QObject* context, Request request, Callback onDone) {
    ++s_inFlight;
    auto ex = std::make_shared<Exchange>();
    ex->context = context;
    ex->contextGiven = context != nullptr;
    ex->request = std::move(request);
    ex->onDone = std::move(onDone);
    const Request& req = ex->request;

    const QString text = AppState::apiUrl + req.path;
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [ex, text] {
            arrived(ex, errorResult(ErrorKind::NoConnection,
                                    QStringLiteral("ArgumentError: no valid host in URL '%1'").arg(text)));
        });
        return;
    }

    platform::HttpRequest hr;
    hr.method = req.method;
    hr.url = url;
    if (req.withAuth)
        hr.headers.append(std::pair<QByteArray, QByteArray>(
            "Authorization", "Bearer " + AppState::authToken.value_or(QString()).toUtf8()));
    if (req.body) {
        hr.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        hr.body = QByteArray::fromStdString(TextForm::compactJson(*req.body));
    }
    hr.headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    const int limit = req.timeoutMs >= 0 ? req.timeoutMs : timeoutMs;
    hr.timeoutMs = std::max(limit, 0);

    platform::httpClient().send(hr, [ex, limit](const platform::HttpAnswer& answer) {
        if (answer.timedOut) {
            arrived(ex, errorResult(ErrorKind::Timeout,
                                    QStringLiteral("TimeoutException after 0:00:%1.000000: Future not completed")
                                        .arg(limit / 1000, 2, 10, QLatin1Char('0'))));
            return;
        }
        if (!answer.status) {
            arrived(ex, errorResult(ErrorKind::NoConnection, QStringLiteral("ClientException: ") + answer.error));
            return;
        }
        // A body that is never read costs nothing to take; a large one is read off the UI thread.
        if (ex->request.decode != Decode::None && answer.body.size() >= s_offThreadBytes) {
            evaluateOffThread(ex, *answer.status, answer.body, answer.contentType);
            return;
        }
        arrived(ex, evaluate(ex->request, *answer.status, answer.body, answer.contentType));
    });
}

Request get(const QString& path) {
    Request r;
    r.method = "GET";
    r.path = path;
    return r;
}

Request post(const QString& path, std::optional<Json> body) {
    Request r;
    r.method = "POST";
    r.path = path;
    r.body = std::move(body);
    r.decode = Decode::First;
    return r;
}

Request put(const QString& path, std::optional<Json> body) {
    Request r = post(path, std::move(body));
    r.method = "PUT";
    return r;
}

Request del(const QString& path, std::optional<Json> body) {
    Request r = post(path, std::move(body));
    r.method = "DELETE";
    return r;
}

QString encodeQueryText(const QString& text) {
    return percentEncode(TextForm::trim(text));
}

QString percentEncode(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

QString pathId(const Json& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(TextForm::qOf(id), "!*'()"));
}

Json listAt(const Json& object, const char* key) {
    const Json& v = jsonAt(object, key);
    if (v.is_null())
        return Json::array();
    if (!v.is_array())
        throw std::runtime_error(std::string("'") + key + "' is not a list");
    return v;
}

Json pageItems(const Json& reply) {
    const Json& page = jsonAt(reply, "data");
    if (page.is_null())
        return Json::array();
    if (!page.is_object())
        throw std::runtime_error("'data' is not a page");
    return listAt(page, "data");
}

Json listOrPageItems(const Json& reply) {
    const Json& data = jsonAt(reply, "data");
    if (data.is_array())
        return data;
    return pageItems(reply);
}

Json listAt(Json&& object, const char* key) {
    if (object.is_object())
        if (auto it = object.find(key); it != object.end() && it->is_array())
            return std::move(*it);
    return listAt(std::as_const(object), key); // empty, or the wrong shape's error
}

Json pageItems(Json&& reply) {
    if (reply.is_object())
        if (auto it = reply.find("data"); it != reply.end() && it->is_object())
            return listAt(std::move(*it), "data");
    return pageItems(std::as_const(reply)); // empty, or the wrong shape's error
}

std::optional<Json> pageItemsIfPage(Json&& reply) {
    if (!jsonAt(reply, "data").is_object())
        return std::nullopt;
    return pageItems(std::move(reply));
}

Json listOrPageItems(Json&& reply) {
    if (reply.is_object())
        if (auto it = reply.find("data"); it != reply.end()) {
            if (it->is_array())
                return std::move(*it);
            if (it->is_object())
                return listAt(std::move(*it), "data");
        }
    return listOrPageItems(std::as_const(reply));
}

void setOffThreadBytes(qsizetype bytes) {
    s_offThreadBytes = std::max<qsizetype>(bytes, 0);
}

void setSplitReadingBytes(qsizetype bytes) {
    s_splitBytes = std::max<qsizetype>(bytes, 0);
}

qsizetype offThreadBytes() {
    return s_offThreadBytes;
}

void setDefaultTimeoutMs(int ms) {
    timeoutMs = ms;
}

int defaultTimeoutMs() {
    return timeoutMs;
}

int inFlightCount() {
    return s_inFlight;
}

void setObserverForTests(std::function<void(const Request&, const Result&)> observer) {
    s_observer = std::move(observer);
}

} // namespace Api
