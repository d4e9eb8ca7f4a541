#include "Api.h"

#include "AppState.h"
#include "Guard.h"
#include "TextForm.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <stdexcept>

namespace Api {

namespace {

// No cookies are kept: the jar refuses everything.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QPointer<QNetworkAccessManager> injectedManager;
int timeoutMs = 30000;

QNetworkAccessManager* manager() {
    if (injectedManager)
        return injectedManager;
    static QNetworkAccessManager* builtIn = [] {
        auto* m = new QNetworkAccessManager;
        m->setCookieJar(new NoCookieJar(m));
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return m;
    }();
    return builtIn;
}

struct Exchange {
    QPointer<QObject> context;
    bool contextGiven = false;
    Request request;
    Callback onDone;
    bool timedOut = false;
};

void deliver(const std::shared_ptr<Exchange>& ex, Result result) {
    if (ex->contextGiven && !ex->context)
        return; // the screen has closed: nothing of the reply is applied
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
            if (!ex->contextGiven || ex->context)
                ex->onDone(failed);
        }
    });
}

Result errorResult(const QString& text, int status = 0) {
    Result r;
    r.outcome = Outcome::Error;
    r.status = status;
    r.error = text;
    return r;
}

bool decodeJson(const QByteArray& body, const QByteArray& contentType, Json& out, QString& error) {
    const auto text = decodeBody(body, contentType);
    if (!text) {
        error = QStringLiteral("FormatException: invalid bytes for the reply's charset");
        return false;
    }
    try {
        out = Json::parse(text->toStdString());
    } catch (const std::exception& e) {
        error = QStringLiteral("FormatException: ") + QString::fromUtf8(e.what());
        return false;
    }
    if (!out.is_object()) {
        error = QStringLiteral("FormatException: the reply is not a JSON object");
        return false;
    }
    return true;
}

bool statusSuccess(const Json& reply) {
    const Json& s = jsonAt(reply, "status");
    return s.is_string() && s.get<std::string>() == "success";
}

Result evaluate(const Request& req, int status, const QByteArray& body, const QByteArray& contentType) {
    Result r;
    r.status = status;
    auto passes = [&](const Json& reply) {
        switch (req.test) {
        case Test::Status200: return status == 200;
        case Test::StatusSuccess: return status == 200 && statusSuccess(reply);
        case Test::None: return true;
        }
        return false;
    };
    QString error;
    switch (req.decode) {
    case Decode::None:
        r.outcome = passes(Json()) ? Outcome::Success : Outcome::Failure;
        if (req.test == Test::StatusSuccess)
            r.outcome = Outcome::Failure; // cannot be tested without the body
        return r;
    case Decode::AfterSuccess:
        if (req.test != Test::None && status != 200) {
            r.outcome = Outcome::Failure;
            return r;
        }
        if (!decodeJson(body, contentType, r.reply, error))
            return errorResult(error, status);
        r.outcome = passes(r.reply) ? Outcome::Success : Outcome::Failure;
        return r;
    case Decode::First:
        if (!decodeJson(body, contentType, r.reply, error))
            return errorResult(error, status);
        r.outcome = passes(r.reply) ? Outcome::Success : Outcome::Failure;
        return r;
    }
    return r;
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

std::optional<QString> decodeBody(const QByteArray& body, const QByteArray& contentType) {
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
        QTimer::singleShot(0, manager(), [ex, text] {
            deliver(ex, errorResult(QStringLiteral("ArgumentError: no valid host in URL '%1'").arg(text)));
        });
        return;
    }

    QNetworkRequest nr(url);
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    nr.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (req.withAuth)
        nr.setRawHeader("Authorization", "Bearer " + AppState::authToken.value_or(QString()).toUtf8());
    QByteArray payload;
    if (req.body) {
        nr.setRawHeader("Content-Type", "application/json");
        payload = QByteArray::fromStdString(TextForm::compactJson(*req.body));
    }
    nr.setRawHeader("Accept", "application/json");

    QNetworkReply* reply = nullptr;
    if (req.body)
        reply = manager()->sendCustomRequest(nr, req.method, payload);
    else
        reply = manager()->sendCustomRequest(nr, req.method);

    const int limit = req.timeoutMs >= 0 ? req.timeoutMs : timeoutMs;
    if (limit > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [ex, reply] {
            ex->timedOut = true;
            reply->abort();
        });
        timer->start(limit);
    }

    QObject::connect(reply, &QNetworkReply::finished, reply, [ex, reply, limit] {
        reply->deleteLater();
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (ex->timedOut) {
            deliver(ex, errorResult(QStringLiteral("TimeoutException after 0:00:%1.000000: Future not completed")
                                        .arg(limit / 1000, 2, 10, QLatin1Char('0'))));
            return;
        }
        if (!statusAttr.isValid()) {
            deliver(ex, errorResult(QStringLiteral("ClientException: ") + reply->errorString()));
            return;
        }
        const int status = statusAttr.toInt();
        const QByteArray body = reply->readAll();
        const QByteArray contentType = reply->rawHeader("Content-Type");
        deliver(ex, evaluate(ex->request, status, body, contentType));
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
    return QString::fromLatin1(QUrl::toPercentEncoding(TextForm::trim(text), "!*'()"));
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

void setNetworkAccessManager(QNetworkAccessManager* m) {
    injectedManager = m;
    if (m) {
        m->setCookieJar(new NoCookieJar(m));
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
}

void setDefaultTimeoutMs(int ms) {
    timeoutMs = ms;
}

int defaultTimeoutMs() {
    return timeoutMs;
}

} // namespace Api
