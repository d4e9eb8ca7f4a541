/*
 * Seeds an in-process StandinBackend from the sample data before each test, so tests can send
 * HTTP-shaped requests to it without a network. sampleDocument parses the data folder once per
 * process and yields a null Json on failure, which SetUp then reports. send turns a method,
 * target, body and token into an HttpRequest, and call adds a JSON parse and content-type check on
 * the reply. login caches one token per email in m_tokens, and as chains login and call so a test
 * can act as a sample account in one line.
 */
#include "StandinFixture.h"

#include "SampleData.h"

#include <QDate>

QString StandinFixture::sampleDataPath() {
    return qEnvironmentVariable("TARVELO_SOURCE_DIR") + QStringLiteral("/standin");
}

const Json& StandinFixture::sampleDocument() {
    // The lambda runs once, on first use, so every test shares one parse; a read failure leaves a
    // null Json and drops the error text, so SetUp can only name the path.
    static const Json document = [] {
        QString error;
        return SampleData::read(sampleDataPath(), &error).value_or(Json());
    }();
    return document;
}

QString StandinFixture::samplePassword(const char* email) {
    // A missing "users" array, or a user without "email" or "password", gives an empty password
    // rather than throwing; the first matching user wins.
    for (const Json& user : sampleDocument().value("users", Json::array()))
        if (user.value("email", std::string()) == email)
            return QString::fromStdString(user.value("password", std::string()));
    return {};
}

void StandinFixture::SetUp() {
    ASSERT_TRUE(sampleDocument().is_object()) << "cannot read " << sampleDataPath().toStdString();
    QString error;
    // The current date goes to the store, so any dates HotelStore derives follow the day the test
    // runs.
    auto store = HotelStore::fromJson(sampleDocument(), QDate::currentDate(), &error);
    ASSERT_TRUE(store.has_value()) << error.toStdString();
    m_backend = std::make_unique<StandinBackend>(std::move(*store));
}

HttpResponse StandinFixture::send(const QByteArray& method, const QByteArray& target, const Json& body,
                                  const QByteArray& token) {
    HttpRequest request;
    request.method = method;
    request.target = target;
    // Example: "/api/staff/guests?q=a" gives path "/api/staff/guests" and query "q=a"; with no '?'
    // the whole target is the path and the query stays empty.
    const int q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    if (!token.isEmpty())
        request.headers.emplace_back("Authorization", "Bearer " + token);
    request.headers.emplace_back("Accept", "application/json");
    // A null body sends no body and no Content-Type, while an empty object is still sent as "{}".
    if (!body.is_null()) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body.dump());
    }
    return m_backend->handle(request);
}

StandinFixture::Answer StandinFixture::call(const QByteArray& method, const QByteArray& target, const Json& body,
                                            const QByteArray& token) {
    const HttpResponse response = send(method, target, body, token);
    Answer answer;
    answer.status = response.status;
    // Parsing without exceptions turns a malformed body into a discarded value, which the next
    // check reports instead of aborting the test.
    answer.body = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    EXPECT_FALSE(answer.body.is_discarded()) << "not JSON: " << response.body.toStdString();
    EXPECT_EQ(response.contentType, "application/json");
    return answer;
}

QByteArray StandinFixture::login(const char* email) {
    // m_tokens lives in the fixture, so the cache lasts one test; a failed login stores an empty
    // token, which later calls for that email reuse.
    auto it = m_tokens.find(email);
    if (it != m_tokens.end())
        return it->second;
    const Answer answer =
        call("POST", "/api/auth/login",
             Json{{"email", email}, {"password", samplePassword(email).toStdString()}, {"client_type", "desktop"}});
    EXPECT_EQ(answer.status, 200) << email;
    const QByteArray token = QByteArray::fromStdString(answer.body.value("token", std::string()));
    m_tokens[email] = token;
    return token;
}

StandinFixture::Answer StandinFixture::as(const char* email, const QByteArray& method, const QByteArray& target,
                                          const Json& body) {
    return call(method, target, body, login(email));
}
