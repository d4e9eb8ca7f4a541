#pragma once

#include "HotelStore.h"
#include "StandinBackend.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The stand-in's request handling in-process, seeded from the project's sample data (the areas' files).
class StandinFixture : public ::testing::Test {
public:
    static QString sampleDataPath();
    static const Json& sampleDocument(); // the merged document as written, passwords included
    static QString samplePassword(const char* email);

protected:
    struct Answer {
        int status = 0;
        Json body;
    };

    void SetUp() override;

    Answer call(const QByteArray& method, const QByteArray& target, const Json& body = Json(),
                const QByteArray& token = QByteArray());
    // The same request's answer as it is sent (an image, say).
    HttpResponse send(const QByteArray& method, const QByteArray& target, const Json& body = Json(),
                      const QByteArray& token = QByteArray());
    // Calls with the session of the given sample account.
    Answer as(const char* email, const QByteArray& method, const QByteArray& target, const Json& body = Json());
    QByteArray login(const char* email);

    HotelStore& store() { return m_backend->store(); }
    // The first record of a table that passes the test.
    template <typename F> Json* first(Table& table, F&& test) {
        for (auto& [id, record] : table)
            if (test(record))
                return &record;
        return nullptr;
    }

    std::unique_ptr<StandinBackend> m_backend;
    std::map<std::string, QByteArray> m_tokens;
};

constexpr const char* kReception = "reception@yasmin-hotel.test";
constexpr const char* kAccountant = "accountant@yasmin-hotel.test";
constexpr const char* kManager = "manager@yasmin-hotel.test";
constexpr const char* kOwner = "owner@yasmin-hotel.test";
constexpr const char* kCleaner = "cleaner@yasmin-hotel.test";
constexpr const char* kMaintenance = "maintenance@yasmin-hotel.test";
constexpr const char* kGuest = "guest@yasmin-hotel.test";
