#include "AppTheme.h"

#include "ui/Tokens.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>

void AppTheme::applyProcessTheme() {
    // The toolkit's own texts stay English in both languages.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    applyFonts();

    QPalette p = QApplication::palette();
    const QColor seed = Ui::colour(Ui::Colour::Accent);
    p.setColor(QPalette::Window, Ui::colour(Ui::Colour::Page));
    p.setColor(QPalette::Base, Ui::colour(Ui::Colour::Surface));
    p.setColor(QPalette::Text, Ui::colour(Ui::Colour::Text));
    p.setColor(QPalette::WindowText, Ui::colour(Ui::Colour::Text));
    p.setColor(QPalette::Button, Ui::colour(Ui::Colour::Control));
    p.setColor(QPalette::ButtonText, Ui::colour(Ui::Colour::Text));
    p.setColor(QPalette::Highlight, seed);
    p.setColor(QPalette::HighlightedText, Ui::colour(Ui::Colour::TextOnFill));
    p.setColor(QPalette::Link, seed);
    QApplication::setPalette(p);
}

void AppTheme::applyFonts() {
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
    // Qt passes a new application font on to existing widgets only once its event loop runs. The
    // host's window and view exist already, and a widget takes its parent's font: without this every
    // screen built inside them would inherit the system font they were made with, except below a
    // widget that the style sheet styles.
    QEvent change(QEvent::ApplicationFontChange);
    for (QWidget* widget : QApplication::allWidgets())
        QCoreApplication::sendEvent(widget, &change);
}
