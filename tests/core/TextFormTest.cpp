/*
 * Tests how TextForm turns values into text: JSON values written as plain text, trimming of
 * Unicode blanks, strict decimal parsing, compact and indented JSON, and the head of a long text.
 * Each test runs a table of inputs against exact expected strings. Integers print without a point
 * and doubles always keep one. Outside the range from 1e-6 up to below 1e21, a double switches to
 * exponent form.
 */
#include "core/TextForm.h"

#include <gtest/gtest.h>

// Integers and doubles stay apart in the text: Json(5) gives "5" but Json(5.0) gives "5.0".
// Strings appear unquoted, even inside arrays and objects.
TEST(TextForm, NumbersAndValues) {
    struct Case {
        Json value;
        const char* text;
    } cases[] = {
        {Json(), "null"},
        {Json(true), "true"},
        {Json(5), "5"},
        {Json(-12), "-12"},
        {Json(5.0), "5.0"},
        {Json(150.0), "150.0"},
        {Json(0.1), "0.1"},
        {Json(1e-7), "1e-7"},
        {Json(1e-6), "0.000001"},
        {Json(1.5e21), "1.5e+21"},
        // The exponent form starts exactly at 1e21 and below 1e-6, on both signs.
        {Json(1e21), "1e+21"},
        {Json(-1e21), "-1e+21"},
        {Json(999999999999999900000.0), "999999999999999900000.0"},
        {Json(-999999999999999900000.0), "-999999999999999900000.0"},
        {Json(9.99e-7), "9.99e-7"},
        // Large values keep their shortest digits instead of spelling out the binary value.
        {Json(1.2345678901234567e20), "123456789012345670000.0"},
        {Json(123456789012345680.0), "123456789012345680.0"},
        {Json(0.000123), "0.000123"},
        {Json(123.456), "123.456"},
        {Json(-1e-6), "-0.000001"},
        {Json(1e20), "100000000000000000000.0"},
        {Json(-2.5), "-2.5"},
        {Json("نص"), "نص"},
        {Json::parse(R"([1, 2.0, "a", null])"), "[1, 2.0, a, null]"},
        {Json::parse(R"({"a": 1, "b": {"c": [true]}})"), "{a: 1, b: {c: [true]}}"},
        {Json::parse("12.0"), "12.0"},
        {Json::parse("1e2"), "100.0"},
    };
    // The dump of the value goes with a failure, so cases whose texts look alike can still be told
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ(TextForm::of(c.value), c.text) << c.value.dump();
}

TEST(TextForm, TrimIncludesByteOrderMark) {
    EXPECT_EQ(TextForm::trim(QString::fromUtf8("\xEF\xBB\xBF  https://x/api \n")), "https://x/api");
    // A no-break space, an em space and an ideographic space are trimmed from both ends, while the
    // inner ASCII space stays.
    EXPECT_EQ(TextForm::trim(QStringLiteral("\u00A0\u2003a b\u3000")), "a b");
    EXPECT_EQ(TextForm::trim(QStringLiteral("   ")), "");
}

TEST(TextForm, ParseDecimal) {
    EXPECT_EQ(TextForm::parseDecimal(std::string("12")), 12.0);
    // A sign, a leading point and an exponent are all accepted, so "-1.5e3" reads as -1500.
    EXPECT_EQ(TextForm::parseDecimal(std::string("-1.5e3")), -1500.0);
    EXPECT_EQ(TextForm::parseDecimal(std::string(".5")), 0.5);
    EXPECT_EQ(TextForm::parseDecimal(std::string("+3")), 3.0);
    // The result is dereferenced here, so these two lines also require that Infinity and NaN give
    // a value rather than nullopt.
    EXPECT_TRUE(std::isinf(*TextForm::parseDecimal(std::string("Infinity"))));
    EXPECT_TRUE(std::isnan(*TextForm::parseDecimal(std::string("NaN"))));
    // A leading blank, a grouping comma, hex, a bare exponent and a doubled sign all give nullopt,
    // so the parse is stricter than a lenient number reader.
    for (const char* bad : {"", "12 USD", "1,250", "abc", "0x10", "1e", "--1", " 1"})
        EXPECT_FALSE(TextForm::parseDecimal(std::string(bad)).has_value()) << bad;
}

TEST(TextForm, CompactBodyKeepsOrderAndNumberForms) {
    Json body = Json::object();
    body["room_id"] = 3;
    body["total"] = 150.0;
    body["notes"] = "ملاحظة \"مهمة\"\n";
    body["flag"] = false;
    body["none"] = nullptr;
    // Keys come out in insertion order (room_id first, not sorted), 150.0 keeps its point, quotes
    // and the newline are escaped, and the Arabic stays as it is.
    EXPECT_EQ(TextForm::compactJson(body),
              "{\"room_id\":3,\"total\":150.0,\"notes\":\"ملاحظة \\\"مهمة\\\"\\n\",\"flag\":false,\"none\":null}");
}

TEST(TextForm, IndentedJsonForPeople) {
    const Json value = Json::parse(R"({"id":7,"total":150.0,"tiny":1e-7,"guest":{"name":"سامر \"س\""},)"
                                   R"("tags":["a",2],"empty":{},"none":[],"paid":true,"note":null})");
    // Each nesting level indents by two spaces, while empty containers stay on one line as {} and
    // [].
    EXPECT_EQ(TextForm::indentedJson(value), "{\n"
                                             "  \"id\": 7,\n"
                                             "  \"total\": 150.0,\n"
                                             "  \"tiny\": 1e-7,\n"
                                             "  \"guest\": {\n"
                                             "    \"name\": \"سامر \\\"س\\\"\"\n"
                                             "  },\n"
                                             "  \"tags\": [\n"
                                             "    \"a\",\n"
                                             "    2\n"
                                             "  ],\n"
                                             "  \"empty\": {},\n"
                                             "  \"none\": [],\n"
                                             "  \"paid\": true,\n"
                                             "  \"note\": null\n"
                                             "}");
    // A value that is not a container is one line: a text stays a quoted JSON string.
    EXPECT_EQ(TextForm::indentedJson(Json("INV-1")), "\"INV-1\"");
    EXPECT_EQ(TextForm::indentedJson(Json()), "null");
}

// The head of a text, from a QString and from a JSON text alike: a surrogate pair is never split,
// and cut says whether anything was left out.
TEST(TextForm, HeadOfALongText) {
    const QString hotel = QStringLiteral("🏨");
    const QString arabic = QString(5000, QChar(0x0639)); // two bytes each in UTF-8
    const QString han = QString(5000, QChar(0x4E2D));    // three bytes each
    struct Case {
        QString text;
        // The limit counts UTF-16 units. The hotel emoji takes two, so with "ab🏨c" a limit of 3
        // would split it and the head is "ab"; a limit of 4 keeps it.
        qsizetype maxChars;
        QString head;
        bool cut;
    } cases[] = {
        {"abc", 5, "abc", false},
        {"abc", 3, "abc", false},
        {"abcdef", 3, "abc", true},
        {"", 0, "", false},
        {"abc", 0, "", true},
        {"ab" + hotel + "c", 3, "ab", true},
        {"ab" + hotel + "c", 4, "ab" + hotel, true},
        {hotel + hotel, 4, hotel + hotel, false},
        {arabic, 2000, arabic.left(2000), true},
        {han, 2000, han.left(2000), true},
        {QString(2000, hotel[0]) + "x", 1, "", true}, // lone high surrogates: none is kept alone
    };
    for (const auto& c : cases) {
        // cut starts as the opposite of the expected flag, so the check proves that head writes
        // it.
        bool cut = !c.cut;
        EXPECT_EQ(TextForm::head(c.text, c.maxChars, &cut), c.head)
            << c.text.left(8).toStdString() << " " << c.maxChars;
        EXPECT_EQ(cut, c.cut) << c.text.left(8).toStdString() << " " << c.maxChars;
        if (c.text.startsWith(QChar(hotel[0])) && !c.text.startsWith(hotel))
            continue; // not a text that UTF-8 carries
        cut = !c.cut;
        // The same text goes through a JSON string. With 2000 Arabic or Han characters, the UTF-8
        // form is 4000 or 6000 bytes, yet the head is still 2000 characters.
        EXPECT_EQ(TextForm::head(Json(c.text.toStdString()), c.maxChars, &cut), c.head)
            << c.text.left(8).toStdString() << " " << c.maxChars;
        EXPECT_EQ(cut, c.cut) << c.text.left(8).toStdString() << " " << c.maxChars;
    }
    // Another value is cut in its text form.
    bool cut = false;
    // 1234567 is cut in its text form to "123". Then null gives "null", four characters within 10,
    // so cut is reset to false.
    EXPECT_EQ(TextForm::head(Json(1234567), 3, &cut), "123");
    EXPECT_TRUE(cut);
    EXPECT_EQ(TextForm::head(Json(), 10, &cut), "null");
    EXPECT_FALSE(cut);
}
