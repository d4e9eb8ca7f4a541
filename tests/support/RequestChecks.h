#pragma once

#include "HttpServer.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

// The header set of every request but the login: Authorization, then Content-Type exactly when a
// body is sent, then Accept; a request without a body sends none.
inline void expectApiHeaders(const HttpRequest& r, const QByteArray& authorization, bool withBody) {
    EXPECT_EQ(r.header("Authorization"), authorization);
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.hasHeader("Content-Type"), withBody) << r.target.constData();
    const QList<QByteArray> names = r.headerNames();
    auto at = [&](const char* name) {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    EXPECT_LT(at("Authorization"), at("Accept"));
    if (withBody) {
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_LT(at("Authorization"), at("Content-Type"));
        EXPECT_LT(at("Content-Type"), at("Accept"));
    } else {
        EXPECT_TRUE(r.body.isEmpty()) << r.target.constData();
    }
}
