/*
 * Shows a JSON value as indented, read-only, selectable monospace text that reads left to right.
 * The constructor sets the look once. Each setValue call replaces the text and resizes the widget
 * to fit it, up to m_maxHeight.
 */
#include "JsonBlock.h"

#include "core/TextForm.h"
#include "ui/Style.h"
#include "ui/Tokens.h"

JsonBlock::JsonBlock(QWidget* parent, const QString& objectName, int maxHeight)
    : QPlainTextEdit(parent), m_maxHeight(maxHeight) {
    setObjectName(objectName);
    setAccessibleName(QStringLiteral("البيانات"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLayoutDirection(Qt::LeftToRight);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFrameShape(QFrame::NoFrame);
    Ui::setText(this, Ui::Text::Mono);
    QFont f(QStringLiteral("Consolas"));
    f.setPixelSize(Ui::FontSize::Small);
    setFont(f);
    viewport()->setAutoFillBackground(false);
}

void JsonBlock::setValue(const Json& value) {
    const QString text = QString::fromStdString(TextForm::indentedJson(value));
    // The paragraph reads left to right even when the text begins with an Arabic string.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    document()->setDefaultTextOption(option);
    setPlainText(text);
    // Newlines plus one gives the line count, so even an empty text counts as one line.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // Five lines at 16 px spacing with a 4 px margin give 80 + 8 + 4 = 92 px. Past the limit (320
    // by default) the height stops growing and the text scrolls.
    const int wanted = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 4;
    setFixedHeight(qMin(m_maxHeight, wanted));
}
