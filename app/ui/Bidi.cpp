#include "Bidi.h"

namespace Ui {

namespace {
constexpr char16_t kLri = 0x2066;
constexpr char16_t kRli = 0x2067;
constexpr char16_t kFsi = 0x2068;
constexpr char16_t kPdi = 0x2069;
constexpr char16_t kRlm = 0x200F;
constexpr char16_t kLrm = 0x200E;

bool isMark(char16_t c) {
    return (c >= 0x2066 && c <= 0x2069) || (c >= 0x202A && c <= 0x202E) || c == 0x200E || c == 0x200F;
}
} // namespace

QString ltr(const QString& value) {
    if (value.isEmpty())
        return value;
    QString out;
    out.reserve(value.size() + 2);
    out += QChar(kLri);
    out += value;
    out += QChar(kPdi);
    return out;
}

QString ltrPath(const QString& path) {
    if (path.isEmpty())
        return path;
    QString out;
    out.reserve(path.size() + 8);
    out += QChar(kLri);
    bool afterArabic = false; // the last strong character was a right-to-left one
    for (const QChar ch : path) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirEN && afterArabic) {
            out += QChar(kLrm);
            afterArabic = false;
        } else if (d == QChar::DirR || d == QChar::DirAL) {
            afterArabic = true;
        } else if (d == QChar::DirL) {
            afterArabic = false;
        }
        out += ch;
    }
    out += QChar(kPdi);
    return out;
}

QString rtl(const QString& text) {
    if (text.isEmpty() || text.front() == QChar(kRlm))
        return text;
    return QChar(kRlm) + text;
}

QString rtlLine(const QString& text) {
    if (text.isEmpty())
        return text;
    return QChar(kRli) + text + QChar(kPdi);
}

QString isolate(const QString& value) {
    if (value.isEmpty())
        return value;
    return QChar(kFsi) + value + QChar(kPdi);
}

namespace {
// True when the whole text is one isolate: its first character opens one that its last one closes.
bool isOneIsolate(const QString& text) {
    if (text.size() < 2 || text.front().unicode() < 0x2066 || text.front().unicode() > 0x2068 ||
        text.back().unicode() != kPdi)
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x2066 && c <= 0x2068)
            ++depth;
        else if (c == kPdi && --depth == 0)
            return i == text.size() - 1;
    }
    return false;
}
} // namespace

namespace {
// Whether a text lays out the same in a paragraph of either direction as in one of its own: it
// starts and ends with a strong letter of that direction and has no strong letter of the other one
// nor any explicit mark (the runs between its letters resolve to the same levels either way).
bool readsTheSameEitherWay(const QString& text, Qt::LayoutDirection direction) {
    const bool rtl = direction == Qt::RightToLeft;
    const auto own = [rtl](QChar::Direction d) {
        return rtl ? d == QChar::DirR || d == QChar::DirAL : d == QChar::DirL;
    };
    // By code point: an emoji's surrogate halves would read as left-to-right letters.
    const QList<uint> points = text.toUcs4();
    if (!own(QChar::direction(char32_t(points.front()))) || !own(QChar::direction(char32_t(points.back()))))
        return false;
    for (const uint c : points) {
        switch (QChar::direction(char32_t(c))) {
        case QChar::DirL:
            if (rtl)
                return false;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (!rtl)
                return false;
            break;
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}
} // namespace

QString inDirection(const QString& text, Qt::LayoutDirection direction) {
    if (text.isEmpty() || isOneIsolate(text) || readsTheSameEitherWay(text, direction))
        return text;
    return QChar(direction == Qt::RightToLeft ? kRli : kLri) + text + QChar(kPdi);
}

QString isolateLatin(const QString& text) {
    if (text.isEmpty() || isOneIsolate(text) || !readsLeftToRight(text))
        return text;
    // Only a letter outside the isolates it holds decides: "⁦INV-1⁩ ✓" reads right to left.
    // (By code point: the halves of an emoji's surrogate pair would count as Latin letters; nor is
    // a flag one, though its letters are left to right: "🇸🇾 ⁦1,200⁩" keeps its flag at the start.)
    int depth = 0;
    for (const uint c : text.toUcs4()) {
        if (c >= 0x2066 && c <= 0x2068)
            ++depth;
        else if (c == kPdi && depth > 0)
            --depth;
        else if (depth == 0 && QChar::direction(char32_t(c)) == QChar::DirL && !(c >= 0x1F1E6 && c <= 0x1F1FF))
            return isolate(text);
    }
    return text;
}

QString amountText(const QString& amount, const QString& currency) {
    if (currency.isEmpty())
        return ltr(amount);
    if (readsLeftToRight(currency))
        return ltr(amount + QLatin1Char(' ') + currency);
    return ltr(amount) + QLatin1Char(' ') + currency;
}

Qt::LayoutDirection labelDirection(const QString& text, Qt::LayoutDirection control) {
    for (const uint c : text.toUcs4()) {
        const QChar::Direction d = QChar::direction(char32_t(c));
        if (d == QChar::DirR || d == QChar::DirAL)
            return Qt::RightToLeft;
        if (d == QChar::DirL && !(c >= 0x1F1E6 && c <= 0x1F1FF))
            return Qt::LeftToRight;
    }
    return control;
}

bool readsLeftToRight(const QString& text) {
    for (QChar ch : text) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI)
            return false;
    }
    return true;
}

QString cellText(const QString& text) {
    if (text.isEmpty() || !readsLeftToRight(text))
        return text;
    bool hasDigitOrSign = false;
    for (QChar ch : text)
        if (ch.direction() != QChar::DirL) {
            hasDigitOrSign = true;
            break;
        }
    // Plain Latin words are laid out correctly already; only neutral and number characters move.
    return hasDigitOrSign ? ltr(text) : text;
}

QString plain(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text)
        if (!isMark(ch.unicode()))
            out += ch;
    return out;
}

QString htmlLtr(const QString& escapedValue) {
    if (escapedValue.isEmpty())
        return escapedValue;
    return QStringLiteral("<bdi dir=\"ltr\">") + escapedValue + QStringLiteral("</bdi>");
}

QString htmlAmountText(const QString& amount, const QString& escapedCurrency) {
    if (escapedCurrency.isEmpty())
        return htmlLtr(amount);
    if (readsLeftToRight(escapedCurrency))
        return htmlLtr(amount + QLatin1Char(' ') + escapedCurrency);
    return htmlLtr(amount) + QLatin1Char(' ') + htmlIsolate(escapedCurrency);
}

QString htmlIsolate(const QString& escapedValue) {
    if (escapedValue.isEmpty())
        return escapedValue;
    return QStringLiteral("<bdi>") + escapedValue + QStringLiteral("</bdi>");
}

} // namespace Ui
