/*
 * Keeps the display language as one static code that starts as "ar", and derives text choice and
 * layout direction from it. setLocale emits changed() on a lazily created, never deleted singleton
 * only when the code really differs; resetForTests emits nothing.
 */
#include "AppLocale.h"

QString AppLocale::s_current = QStringLiteral("ar");

QString AppLocale::current() {
    return s_current;
}

bool AppLocale::isArabic() {
    return s_current == QLatin1String("ar");
}

Qt::LayoutDirection AppLocale::direction() {
    return isArabic() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString AppLocale::tr(const QString& ar, const QString& en) {
    return isArabic() ? ar : en;
}

void AppLocale::setLocale(const QString& code) {
    if (code == s_current)
        return;
    s_current = code;
    emit notifier()->changed();
}

AppLocale* AppLocale::notifier() {
    static AppLocale* instance = new AppLocale;
    return instance;
}

void AppLocale::resetForTests() {
    s_current = QStringLiteral("ar");
}
