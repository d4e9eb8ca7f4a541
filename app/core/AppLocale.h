#pragma once

#include <QObject>
#include <QString>

// Carries the change signal. AppLocale derives from it without Q_OBJECT so that its own
// tr(ar, en) hides QObject's translation function: AppLocale::tr("…", "…") always picks a text.
class AppLocaleSignals : public QObject {
    Q_OBJECT
signals:
    void changed();

protected:
    AppLocaleSignals() = default;
};

// The display language: "ar" at every start, "en" after a switch; never stored.
class AppLocale : public AppLocaleSignals {
public:
    static QString current();
    static bool isArabic();
    static Qt::LayoutDirection direction();
    static QString tr(const QString& ar, const QString& en);
    static void setLocale(const QString& code);

    // The observable side: listeners connect to changed(), emitted once per real change.
    static AppLocale* notifier();

    static void resetForTests();

private:
    AppLocale() = default;
    static QString s_current;
};
