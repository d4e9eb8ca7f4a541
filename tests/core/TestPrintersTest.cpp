#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

// Failing comparisons of Qt strings show the text, not a list of characters.
TEST(TestPrinters, QtStringsPrintAsText) {
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("تم الحفظ")), "\"تم الحفظ\"");
    EXPECT_EQ(::testing::PrintToString(QByteArray("HTTP/1.1 200\r\n")), "\"HTTP/1.1 200\\r\\n\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("ب")}), "{\"a\", \"ب\"}");
    EXPECT_EQ(::testing::PrintToString(std::optional<QString>(QStringLiteral("x"))), "(\"x\")");
}
