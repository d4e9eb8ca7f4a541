/*
 * Checks the frame colour that the installed style sheet paints on text inputs as focus, hover and
 * Ui::setInvalid change, sampling a grabbed image of each field. Three kinds of input are covered:
 * a line from Ui::field, a text area from Ui::textArea, and a plain QTextEdit that only carries
 * the "field" kit property.
 */
#include "ui/Style.h"
#include "ui/Tokens.h"
#include "ui/Widgets.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The colour of a field's frame as painted: the middle of its top edge.
QString paintedFrameColour(QWidget* field) {
    // grab paints the widget afresh, so the pixel reflects its current focus and properties. The
    // middle of the top row lies on the frame rather than in a corner.
    const QImage image = field->grab().toImage();
    return image.pixelColor(image.width() / 2, 0).name();
}

TEST(RefusedField, IsPaintedRedWhenFocusedOrHoveredAndAFocusedFieldBlue) {
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&window);
    auto* other = new QPushButton(QStringLiteral("زر"), &window);
    col->addWidget(other);
    QTextEdit* rich = new QTextEdit(&window);
    rich->setObjectName(QStringLiteral("rich"));
    // Giving a plain QTextEdit the field kit property shows that the rule reaches any input so
    // marked, not only inputs the kit built.
    rich->setProperty("kit", QByteArray("field"));
    const std::pair<const char*, QWidget*> fields[] = {
        {"line", Ui::field(QStringLiteral("line"), QStringLiteral("line"), &window)},
        {"area", Ui::textArea(QStringLiteral("area"), QStringLiteral("area"), &window, 3)},
        {"rich", rich},
    };
    for (const auto& [name, field] : fields)
        col->addWidget(field);
    // The style is installed after the fields exist and before the window is shown.
    Ui::installStyle();
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    // The test stops here unless the window becomes active, since the focus checks below depend on
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QString red = Ui::colour(Ui::toneColours(Ui::Tone::Danger).strong).name();
    const QString blue = Ui::colour(Ui::Colour::Accent).name();
    const QString border = Ui::colour(Ui::Colour::Border).name();
    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        other->setFocus();
        EXPECT_EQ(paintedFrameColour(field), border);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(paintedFrameColour(field), blue) << "focused";
        Ui::setInvalid(field, true);
        EXPECT_EQ(paintedFrameColour(field), red) << "refused and focused";
        other->setFocus();
        EXPECT_EQ(paintedFrameColour(field), red) << "refused";
        // Setting WA_UnderMouse directly stands in for a hovering pointer, without moving the real
        // one.
        field->setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_EQ(paintedFrameColour(field), red) << "refused under the pointer";
        field->setAttribute(Qt::WA_UnderMouse, false);
        Ui::setInvalid(field, false);
        field->setFocus();
        EXPECT_EQ(paintedFrameColour(field), blue) << "no longer refused";
    }
}

} // namespace
