#include "AppTheme.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>

void AppTheme::applyProcessTheme() {
    // The toolkit's own texts stay English in both languages.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // "Segoe UI" and "Consolas" are Windows fonts: the names stay, the glyphs come from Noto/DejaVu.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                               {QStringLiteral("Noto Sans Arabic UI"), QStringLiteral("Noto Sans UI"),
                                QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans"),
                                QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Consolas"),
                               {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")});
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(10);
    QApplication::setFont(font);

    QPalette p = QApplication::palette();
    const QColor seed(0x1D, 0x4E, 0xD8);
    p.setColor(QPalette::Window, QColor(0xF1, 0xF5, 0xF9));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, QColor(0x0F, 0x17, 0x2A));
    p.setColor(QPalette::WindowText, QColor(0x0F, 0x17, 0x2A));
    p.setColor(QPalette::Button, QColor(0xE2, 0xE8, 0xF0));
    p.setColor(QPalette::ButtonText, QColor(0x0F, 0x17, 0x2A));
    p.setColor(QPalette::Highlight, seed);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, seed);
    QApplication::setPalette(p);
}

