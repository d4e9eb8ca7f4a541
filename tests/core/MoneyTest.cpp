#include "core/Money.h"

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

// What the back-end sends keeps its lenient reading: every comma dropped, any decimal form.
TEST(ReceivedAmount, ReadsWhatTypedInputRefuses) {
    EXPECT_EQ(Money::parseReceived(QStringLiteral("1,5")), 15.0);
    EXPECT_EQ(Money::parseReceived(QStringLiteral(" 1,250,000.50 ")), 1250000.5);
    EXPECT_EQ(Money::parseReceived(QStringLiteral("1e3")), 1000.0);
    EXPECT_EQ(Money::parseReceived(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(Money::amountOf(Json("10,00")), 1000.0);
    EXPECT_EQ(Money::amountOf(Json("abc")), 0.0);
}

} // namespace
