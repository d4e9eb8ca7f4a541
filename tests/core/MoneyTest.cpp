#include "core/Money.h"
#include "core/AppState.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using Money::Minus;

struct TypedCase {
    QString text;
    std::optional<double> read; // nullopt: does not read
    Minus minus = Minus::Refused;
};

TEST(TypedAmount, CommasOnlyBetweenWellFormedGroupsOfThree) {
    const TypedCase cases[] = {
        // Plain and grouped whole parts, decimals, blanks around.
        {"1500", 1500.0},
        {"1,500", 1500.0},
        {"12,345.50", 12345.5},
        {"1,250,000", 1250000.0},
        {"1,250,000.50", 1250000.5},
        {"999,999,999.999", 999999999.999},
        {" \t1,500 ", 1500.0},
        {"\u00a0\u200375.25\n", 75.25},
        {"0", 0.0},
        {"007", 7.0},
        {"0.125", 0.125},
        // A point without digits on one side: what the user sees.
        {".5", 0.5},
        {"5.", 5.0},
        {"1,500.", 1500.0},
        // A comma typed as a decimal mark, or a slip, never becomes another number.
        {"1,5", std::nullopt},
        {"10,00", std::nullopt},
        {"1,50,0", std::nullopt},
        {",500", std::nullopt},
        {"1,,500", std::nullopt},
        {"1,500,", std::nullopt},
        {"1,5000", std::nullopt},
        {"1234,567", std::nullopt},
        {"0,500", std::nullopt},
        {"1,500.000,5", std::nullopt},
        {"1.500,5", std::nullopt},
        {"1.5.0", std::nullopt},
        {"1 500", std::nullopt},
        {"1\u00a0500", std::nullopt},
        // Only ASCII digits; the Arabic separators are not "," and ".".
        {"١٥٠٠", std::nullopt},
        {"١,٥٠٠", std::nullopt},
        {"1٬500", std::nullopt},
        {"1٫5", std::nullopt},
        {"１５", std::nullopt},
        // Nothing but digits, separators and a leading minus where allowed.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {".", std::nullopt},
        {",", std::nullopt},
        {"+5", std::nullopt},
        {"1e3", std::nullopt},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"0x10", std::nullopt},
        {"$5", std::nullopt},
        {"12 USD", std::nullopt},
        {"1" + QString(400, QLatin1Char('0')), std::nullopt}, // beyond a double
        // The minus sign.
        {"-5", std::nullopt},
        {"-5", -5.0, Minus::Allowed},
        {" -1,500.25 ", -1500.25, Minus::Allowed},
        {"-.5", -0.5, Minus::Allowed},
        {"-", std::nullopt, Minus::Allowed},
        {"-.", std::nullopt, Minus::Allowed},
        {"--5", std::nullopt, Minus::Allowed},
        {"- 5", std::nullopt, Minus::Allowed},
        {"5-", std::nullopt, Minus::Allowed},
        {"-1,5", std::nullopt, Minus::Allowed},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.minus == Minus::Allowed ? " (minus allowed)" : ""));
        EXPECT_EQ(Money::parseTyped(c.text, c.minus), c.read);
    }
}

TEST(TypedAmount, ABlankFieldCanCountZeroWithoutLoosening) {
    EXPECT_EQ(Money::parseTypedBlankAsZero(QStringLiteral("")), 0.0);
    EXPECT_EQ(Money::parseTypedBlankAsZero(QStringLiteral(" \t ")), 0.0);
    EXPECT_EQ(Money::parseTypedBlankAsZero(QStringLiteral("1,500")), 1500.0);
    EXPECT_EQ(Money::parseTypedBlankAsZero(QStringLiteral("1,5")), std::nullopt);
    EXPECT_EQ(Money::parseTypedBlankAsZero(QStringLiteral("-5")), std::nullopt);
}

TEST(TypedAmount, MoreThanFifteenSignificantDigitsDoNotRead) {
    const TypedCase cases[] = {
        {"999999999999999", 999999999999999.0},     // 15 digits: held exactly
        {"99999999999999999999", std::nullopt},     // would travel as 100000000000000000000.0
        {"9,999,999,999,999,999", std::nullopt},    // grouped, 16 digits
        {"1234567890.123456", std::nullopt},        // 16 digits across the point
        {"0.0000001234567890123456", std::nullopt}, // leading zeros do not count, the rest does
        {"0.000000123456789", 0.000000123456789},   // 15 after the leading zeros
        {"100000000000000000000", 1e20},            // one significant digit, held exactly
        {"12.500000000000000000", 12.5},            // trailing zeros hold nothing
        {"-1234567890123456", std::nullopt, Minus::Allowed},
        {"-123456789012345", -123456789012345.0, Minus::Allowed},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Money::parseTyped(c.text, c.minus), c.read);
    }
}

struct ReceivedCase {
    QString text;
    std::optional<double> read; // nullopt: does not read (the display counts 0)
};

// A received text reads its commas as a typed amount does: only between groups of three.
TEST(ReceivedAmount, CommasReadOnlyAsThousandsGroups) {
    const ReceivedCase cases[] = {
        {"1,250.50", 1250.5},
        {" 1,000,000 ", 1000000.0},
        {"-1,234", -1234.0},
        {"1,500.", 1500.0},
        {"10,00", std::nullopt}, // a decimal comma: never a hundredfold amount
        {"1,5", std::nullopt},
        {"0,500", std::nullopt},
        {",100", std::nullopt},
        {"1,2345", std::nullopt},
        {"1,000,00", std::nullopt},
        {"1,,000", std::nullopt},
        {"1,000,", std::nullopt},
        {"+1,000", std::nullopt},
        {"1,000e3", std::nullopt},
        // Without a comma a text reads as any decimal number, as it always has.
        {"1250.5", 1250.5},
        {" 12 ", 12.0},
        {"+5", 5.0},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const ReceivedCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Money::parseReceived(c.text), c.read);
        EXPECT_EQ(Money::amountOf(Json(c.text.toStdString())), c.read.value_or(0.0));
        EXPECT_EQ(AppState::safeDouble(Json(c.text.toStdString()), -7.0), c.read.value_or(-7.0));
    }
    EXPECT_EQ(Money::formatNumber(Json("10,00")), "0.00");
    EXPECT_EQ(Money::formatNumber(Json("1,5")), "0.00");
    EXPECT_EQ(Money::formatNumber(Json("1,250.50")), "1,250.50");
    EXPECT_EQ(Money::formatNumber(Json("-1,234")), "-1,234.00");
}

} // namespace
