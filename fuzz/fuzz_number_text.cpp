// The text form of JSON numbers, AppState::safeDouble and the money display rule.
#include "FuzzSupport.h"

#include "core/AppState.h"
#include "core/Money.h"
#include "core/TextForm.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The money text as a number, separators removed.
double moneyValue(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return TextForm::parseDecimal(plain).value_or(NAN);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const double a = in.ConsumeFloatingPoint<double>();
    const double b = in.ConsumeFloatingPoint<double>();
    const std::string text = in.ConsumeRemainingBytesAsString();

    // The text form reads back as the very same double.
    for (double v : {a, b}) {
        const std::string form = TextForm::formatDouble(v);
        const auto back = TextForm::parseDecimal(form);
        FUZZ_CHECK(back && sameDouble(*back, v), "%.17g gave %s", v, form.c_str());
        if (std::isfinite(v)) {
            const bool exponent = form.find('e') != std::string::npos;
            const double mag = std::fabs(v);
            FUZZ_CHECK(exponent == (mag != 0 && (mag < 1e-6 || mag >= 1e21)), "%.17g gave %s", v, form.c_str());
            FUZZ_CHECK(exponent || form.find('.') != std::string::npos, "%.17g gave %s", v, form.c_str());
            // safeDouble reads the text form, also with thousands separators and blanks around it; a
            // comma anywhere else does not read (0), never another number.
            FUZZ_CHECK(sameDouble(AppState::safeDouble(Json(form)), v), "safeDouble(%s)", form.c_str());
            const std::string grouped = " " + Money::groupThousands(QString::fromStdString(form)).toStdString() + "\t";
            FUZZ_CHECK(sameDouble(AppState::safeDouble(Json(grouped)), v), "safeDouble(%s)", grouped.c_str());
            const size_t first = form.find_first_of("0123456789");
            const size_t digits = form.find_first_not_of("0123456789", first) == std::string::npos
                                      ? form.size() - first
                                      : form.find_first_not_of("0123456789", first) - first;
            if (digits >= 2 && digits != 4) { // "1,2.5", "1,23456.0": not groups of three
                std::string misplaced = form;
                misplaced.insert(first + 1, ",");
                FUZZ_CHECK(AppState::safeDouble(Json(misplaced)) == 0.0, "safeDouble(%s)", misplaced.c_str());
            }
        }
    }

    // The money rule: its shape, its sign, within half a cent, and in the order of the values.
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$"));
    if (std::isfinite(a) && std::isfinite(b)) {
        const QString ma = Money::formatNumber(a);
        const QString mb = Money::formatNumber(b);
        FUZZ_CHECK(shape.match(ma).hasMatch(), "money(%.17g) = %s", a, qPrintable(ma));
        FUZZ_CHECK(ma.startsWith(QLatin1Char('-')) == (a < 0 && std::fabs(a) >= 0.005), "money(%.17g) = %s", a,
                   qPrintable(ma));
        FUZZ_CHECK(ma != QLatin1String("-0.00"), "money(%.17g) = %s", a, qPrintable(ma));
        const double va = moneyValue(ma);
        if (std::fabs(a) < 1e12)
            FUZZ_CHECK(std::fabs(va - a) <= 0.005 + 1e-9, "money(%.17g) = %s", a, qPrintable(ma));
        const double vb = moneyValue(mb);
        if (a <= b)
            FUZZ_CHECK(va <= vb, "money(%.17g) = %s, money(%.17g) = %s", a, qPrintable(ma), b, qPrintable(mb));
        // A number and its text form show the same amount.
        FUZZ_CHECK(Money::formatNumber(Json(TextForm::formatDouble(a))) == ma, "money(\"%s\")",
                   TextForm::formatDouble(a).c_str());
    }

    // Any text: the rule never fails, and what it shows has the shape, or is a NaN/Infinity word when
    // the text reads as one.
    const Json value(text);
    const QString shown = Money::formatNumber(value);
    (void)AppState::safeDouble(value, 0.0);
    const double read = Money::amountOf(value);
    if (std::isfinite(read))
        FUZZ_CHECK(shape.match(shown).hasMatch(), "money(\"%s\") = %s", text.c_str(), qPrintable(shown));
    else
        FUZZ_CHECK(shown == QLatin1String("NaN") || shown == QLatin1String("Infinity") ||
                       shown == QLatin1String("-Infinity"),
                   "money(\"%s\") = %s", text.c_str(), qPrintable(shown));
    return 0;
}
