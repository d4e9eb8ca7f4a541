#include "Widgets.h"

#include "Bidi.h"
#include "Controls.h"
#include "EmojiText.h"
#include "MeasuredLabel.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace Ui {

namespace {
bool isIconChar(char32_t c) {
    if (c == 0xFE0F || c == 0x200D || c == 0x20E3)
        return true;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Symbol_Other || cat == QChar::Symbol_Math || cat == QChar::Symbol_Modifier ||
           cat == QChar::Separator_Space || cat == QChar::Other_Surrogate || c >= 0x1F000 ||
           (c >= 0x2190 && c <= 0x2BFF) || c == 0x2713 || c == 0x2714 || c == 0x2716;
}
} // namespace

QString withoutIcons(const QString& text) {
    const QList<uint> points = plain(text).toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    while (first < last && (isIconChar(points[first]) || QChar::isSpace(points[first])))
        ++first;
    while (last > first && (isIconChar(points[last - 1]) || QChar::isSpace(points[last - 1])))
        --last;
    if (first >= last)
        return plain(text).trimmed();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + first), last - first);
}

QLabel* label(const QString& text, QWidget* parent, Text look, Tone tone) {
    auto* l = new MeasuredLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (look != Text::Body)
        setText(l, look, tone);
    return l;
}

QLabel* paragraph(const QString& text, QWidget* parent, Text look, Tone tone) {
    QLabel* l = label(rtl(text), parent, look, tone);
    l->setWordWrap(true);
    return l;
}

QPushButton* button(const QString& text, const QString& objectName, QWidget* parent, Button look, Tone tone,
                    const QString& accessibleName) {
    auto* b = new PushButton(text, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(accessibleName.isEmpty() ? withoutIcons(text) : accessibleName);
    b->setCursor(Qt::PointingHandCursor);
    setButton(b, look, tone);
    return b;
}

QToolButton* iconButton(const QString& glyph, const QString& tooltip, const QString& objectName, QWidget* parent,
                        Tone tone) {
    auto* b = new ToolButton(parent);
    b->setObjectName(objectName);
    b->setText(glyph);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    installStyle();
    setLook(b, "icon", tone);
    return b;
}

namespace {

// A field's icons (QLineEdit::addAction) are buttons to assistive tools: each is named when the
// field shows, after its screen has given the actions their texts: its action's text, or else the
// field's own name (a decoration that stands for the field).
class FieldIconNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || event->type() != QEvent::Show)
            return false;
        // The field makes one button per action, in the order the actions were added.
        const QList<QToolButton*> icons = field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        const QList<QAction*> actions = field->actions();
        for (qsizetype i = 0; i < icons.size(); ++i) {
            QToolButton* icon = icons[i];
            if (icon->objectName().isEmpty())
                icon->setObjectName(field->objectName() + QStringLiteral("Icon"));
            if (!icon->accessibleName().isEmpty() && !icon->property("kitNamedForItsField").toBool())
                continue; // named by its screen
            const QString text = i < actions.size() ? withoutIcons(actions[i]->text()) : QString();
            icon->setAccessibleName(text.isEmpty() ? field->accessibleName() : text);
            icon->setProperty("kitNamedForItsField", true);
        }
        return false;
    }
};

} // namespace

namespace {

// A field's value and hint stand at its start edge in its direction, whatever their own: QLineEdit
// puts digits, a phone or a Latin word at the left edge of a right-to-left form (the text's own
// direction decides), while a left-to-right value still reads left to right inside it.
class DirectedField : public QLineEdit {
public:
    explicit DirectedField(QWidget* parent) : QLineEdit(parent) { applyAlignment(); }

protected:
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            applyAlignment();
    }

private:
    void applyAlignment() {
        if (m_applied && alignment() != *m_applied)
            return; // its screen placed the text itself
        const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        m_applied = Qt::AlignAbsolute | side | (alignment() & Qt::AlignVertical_Mask);
        setAlignment(*m_applied);
    }

    std::optional<Qt::Alignment> m_applied;
};

} // namespace

QLineEdit* field(const QString& objectName, const QString& accessibleName, QWidget* parent,
                 const QString& placeholder) {
    auto* f = new DirectedField(parent);
    f->installEventFilter(new FieldIconNamer(f));
    f->setObjectName(objectName);
    f->setAccessibleName(accessibleName);
    if (!placeholder.isEmpty())
        f->setPlaceholderText(placeholder);
    installStyle();
    f->setProperty("kit", QByteArray("field"));
    return f;
}

namespace {

// A plain text edit whose text and hint run in its own direction from its start edge: QPlainTextEdit
// keeps its text at the left edge unless its document is told (Arabic included), and draws its hint
// at the left edge whatever it is told, so the hint is drawn here.
class DirectedTextArea : public QPlainTextEdit {
public:
    explicit DirectedTextArea(QWidget* parent) : QPlainTextEdit(parent) {
        hideOwnHint();
        applyDirection();
    }

protected:
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            applyDirection();
        else if (event->type() == QEvent::PaletteChange && !m_settingPalette)
            hideOwnHint(); // a style or palette change brings Qt's hint colour back
    }

    void paintEvent(QPaintEvent* event) override {
        QPlainTextEdit::paintEvent(event);
        const QString hint = placeholderText();
        if (hint.isEmpty() || !document()->isEmpty())
            return;
        QPainter painter(viewport());
        painter.setPen(m_hintColour);
        const int margin = int(document()->documentMargin());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int flags = Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap |
                          (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
        painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin), flags, hint);
    }

private:
    void applyDirection() {
        // The plain text layout takes the alignment as a physical side whatever the direction.
        const Qt::LayoutDirection direction = layoutDirection();
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        document()->setDefaultTextOption(option);
        viewport()->update();
    }

    void hideOwnHint() {
        QPalette p = palette();
        const QColor colour = p.color(QPalette::PlaceholderText);
        if (colour.alpha() == 0)
            return;
        m_hintColour = colour;
        p.setColor(QPalette::PlaceholderText, Qt::transparent);
        m_settingPalette = true;
        setPalette(p);
        m_settingPalette = false;
    }

    QColor m_hintColour;
    bool m_settingPalette = false;
};

} // namespace

QPlainTextEdit* textArea(const QString& objectName, const QString& accessibleName, QWidget* parent, int lines) {
    auto* area = new DirectedTextArea(parent);
    area->setObjectName(objectName);
    area->setAccessibleName(accessibleName);
    area->setTabChangesFocus(true);
    installStyle();
    area->setProperty("kit", QByteArray("field"));
    area->setFixedHeight(area->fontMetrics().lineSpacing() * qMax(1, lines) + 24);
    return area;
}

QLabel* note(const QString& text, Tone tone, QWidget* parent) {
    auto* l = new MeasuredLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    installStyle();
    setLook(l, "note", tone);
    setNoteText(l, text);
    return l;
}

void setNoteText(QLabel* note, const QString& text) {
    // A plain label takes its paragraph direction from its first strong character ("ℹ️" is one
    // that reads left to right): the mark keeps the note right to left.
    note->setText(rtl(text));
    note->setAccessibleName(text);
}

void setNoteTone(QLabel* note, Tone tone) {
    setTone(note, tone);
}

QFrame* box(Box look, QWidget* parent, Tone tone) {
    auto* f = new QFrame(parent);
    setBox(f, look, tone);
    return f;
}

QFrame* divider(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::NoFrame);
    f->setFixedHeight(1);
    setBox(f, Box::Divider);
    f->setAttribute(Qt::WA_StyledBackground, true);
    return f;
}

QFrame* emptyState(const QString& text, QWidget* parent, const QString& icon, const QString& secondLine,
                   const QString& objectName, IconLook iconLook) {
    auto* f = new QFrame(parent);
    installStyle();
    f->setProperty("kit", QByteArray("empty"));
    f->setAttribute(Qt::WA_StyledBackground, true);
    auto* col = new QVBoxLayout(f);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(Space::Small);
    if (!icon.isEmpty()) {
        QLabel* i = label(icon, f, Text::Hero);
        if (!objectName.isEmpty())
            i->setObjectName(objectName + QStringLiteral("Icon"));
        if (iconLook == IconLook::Greyed) {
            i->setAccessibleName(icon); // a picture now, no longer a text
            QFont hero = i->font();
            hero.setPixelSize(FontSize::Hero);
            i->setPixmap(greyedEmojiPixmap(icon, hero));
        }
        i->setAlignment(Qt::AlignCenter);
        col->addWidget(i);
    }
    QLabel* t = label(text, f, Text::Muted);
    t->setObjectName(objectName);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    col->addWidget(t);
    if (!secondLine.isEmpty()) {
        QLabel* s = label(secondLine, f, Text::Small);
        s->setAlignment(Qt::AlignCenter);
        s->setWordWrap(true);
        col->addWidget(s);
    }
    return f;
}

Header sectionHeader(const QString& title, const QString& subtitle, QWidget* parent, Text titleLook) {
    Header h;
    h.widget = new QWidget(parent);
    auto* row = new QHBoxLayout(h.widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::Medium);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::XSmall);
    h.title = label(title, h.widget, titleLook);
    h.title->setWordWrap(true);
    titles->addWidget(h.title);
    if (!subtitle.isEmpty()) {
        h.subtitle = label(subtitle, h.widget, Text::Muted);
        h.subtitle->setWordWrap(true);
        titles->addWidget(h.subtitle);
    }
    row->addLayout(titles, 1);
    h.trailing = new QHBoxLayout;
    h.trailing->setSpacing(Space::Small);
    row->addLayout(h.trailing);
    return h;
}

QLabel* caption(const QString& text, QWidget* field, QWidget* parent) {
    QLabel* l = label(text, parent, Text::Caption);
    if (field) {
        l->setBuddy(field);
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(withoutIcons(text));
    }
    return l;
}

QVBoxLayout* fieldColumn(const QString& text, QWidget* field, QWidget* parent) {
    auto* col = new QVBoxLayout;
    col->setSpacing(Space::XSmall);
    col->addWidget(caption(text, field, parent));
    col->addWidget(field);
    return col;
}

} // namespace Ui
