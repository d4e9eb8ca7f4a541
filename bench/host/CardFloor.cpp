// The floor for the host's first frame: a plain Qt window that draws the login card's texts and
// emoji, in the application's fonts with its font substitutions, and nothing else. It is started
// and timed the way the host is, and prints the same first-frame line.
#include "core/AppTheme.h"
#include "ui/Tokens.h"

#include "Yardstick.h"

#include <QPainter>

namespace {

struct Line {
    const char* text;
    int pixelSize; // 0: the application font
    bool bold;
};

// The card from top to bottom, with the sizes the login screen uses.
const Line kLines[] = {
    {"⚙ 🏨", Ui::FontSize::Logo, false},
    {"نظام إدارة وتشغيل الفنادق الذكي", 22, true},
    {"محطة العمل المكتبي الشاملة (حجوزات، غرف، محاسبة، فواتير، رسائل)", 0, false},
    {"📢 للتسجيل لحساب جديد راجع المسؤول عن الموقع", 0, true},
    {"الدخول مسموح فقط لموظفي الفندق من رتبة مدير إلى أدنى رتبة وظيفية. حسابات الزوار لا يمكنها فتح هذا التطبيق.",
     Ui::FontSize::Small, false},
    {"ادخل الايميل", 0, false},
    {"✉ ادخل الايميل", 0, false},
    {"كلمة المرور", 0, false},
    {"🔒 كلمة المرور", 0, false},
    {"حفظ بياناتي", 0, false},
    {"تسجيل الدخول للنظام", Ui::FontSize::Emphasis, true},
    {"جميع البيانات والعمليات متزامنة لحظياً وبشكل كامل مع خادم الموقع.", Ui::FontSize::Small, false},
};

class CardFloor : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QRect line(width() / 2 - 218, 60, 436, 0);
        for (const Line& l : kLines) {
            QFont font = QApplication::font();
            if (l.pixelSize)
                font.setPixelSize(l.pixelSize);
            font.setBold(l.bold);
            p.setFont(font);
            const QString text = QString::fromUtf8(l.text);
            const QRect box = p.boundingRect(line.adjusted(0, 0, 0, 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
            line.setHeight(box.height());
            p.drawText(line, Qt::AlignCenter | Qt::TextWordWrap, text);
            line.translate(0, box.height() + 12);
        }
        m_frame.painted(this);
    }

private:
    Yardstick::FirstFrame m_frame;
};

} // namespace

int main(int argc, char** argv) {
    StartupMarks::mark("main");
    QApplication app(argc, argv);
    StartupMarks::mark("application");
    AppTheme::applyFonts();
    CardFloor window;
    return Yardstick::run(window, QStringLiteral("card floor"));
}
