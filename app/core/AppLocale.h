#pragma once

#include <QObject>
#include <QString>

// The display language: "ar" at every start, "en" after a switch; never stored.
class AppLocale : public QObject {
    Q_OBJECT
public:
    static QString current();
    static bool isArabic();
    static Qt::LayoutDirection direction();
    static QString tr(const QString& ar, const QString& en);
    static void setLocale(const QString& code);

    // The observable side: listeners connect to changed(), emitted once per real change.
    static AppLocale* notifier();

    static void resetForTests();

signals:
    void changed();

private:
    AppLocale() = default;
    static QString s_current;
};
