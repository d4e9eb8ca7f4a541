/*
 * Shows the staff guest directory as a scrolling grid of cards, loaded from the server with an
 * optional search text. It also opens dialogs to add, edit, delete, book for and list the stays of
 * a guest. GuestsTabState owns the guest list and the widgets; the grid asks it for the count and
 * binds a reused GuestCard to a list position, and a press on a card comes back through pressCard
 * with that position. Each write goes through WriteAction with a callback that fetches the list
 * again, which refreshView then shows. The first load waits for the first showEvent.
 */
#include "GuestsTab.h"

#include "CreateBookingDialog.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/Money.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "ui/WriteAction.h"
#include "ui/Avatar.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/CardGrid.h"
#include "ui/Confirm.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/EmojiText.h"
#include "ui/KeyboardPlace.h"
#include "ui/PaintedCard.h"
#include "ui/ProgressRing.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Card geometry handed to the grid: the widest a card may grow, its fixed height and the gap
// between cards.
constexpr int kCardMaxWidth = 380;
constexpr int kCardHeight = 260;
constexpr int kCardGap = 16;

// One document type: the value stored and sent, the short name on a card, and the longer item in
// the form's drop-down.
struct IdTypeLook {
    const char* value;
    const char* cardLabel;
    const char* formItem;
};

// The first entry is also the label a card shows for a missing or unknown type.
const IdTypeLook kIdTypes[] = {
    {"national_id", "هوية وطنية", "بطاقة شخصية / هوية"},
    {"passport", "جواز سفر", "جواز سفر"},
    {"residence", "إقامة", "إقامة"},
    {"driver_license", "رخصة قيادة", "شهادة قيادة"},
};

// The tables and captions here are UTF-8 literals, so they go through fromUtf8.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The value as a text, or the fallback when it is missing.
QString textOr(const Json& value, const QString& fallback = QString()) {
    return value.is_null() ? fallback : TextForm::qOf(value);
}

// A present, non-empty value as a text; empty otherwise.
QString presentText(const Json& value) {
    return value.is_null() ? QString() : TextForm::qOf(value);
}

// Only string values are matched; any other value, or an unknown string, gets the first entry's
// label.
QString cardIdTypeLabel(const Json& idType) {
    for (const IdTypeLook& look : kIdTypes)
        if (idType.is_string() && idType.get<std::string>() == look.value)
            return u(look.cardLabel);
    return u(kIdTypes[0].cardLabel);
}

// The document number a guest carries: "id_number", else "national_id".
const Json& documentNumber(const Json& guest) {
    return firstPresent({&jsonAt(guest, "id_number"), &jsonAt(guest, "national_id")});
}

// The first character as a reader sees it (a whole grapheme, so an accented or joined letter stays whole).
QString firstCharacter(const QString& text) {
    // The boundary finder starts at the beginning of the text, so its first move returns the end
    // of the first grapheme cluster.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // When no boundary is found (0, or -1 as for empty text), it falls back to the first code
    // unit, which is empty for empty text.
    return end > 0 ? text.left(end) : text.left(1);
}

// The search field's icon is painted from the emoji at the field's own font.
QIcon emojiIcon(const QString& emoji, const QFont& font) {
    return QIcon(Ui::emojiPixmap(emoji, font));
}

// What a card button asks the tab to do for the guest bound to that card.
enum class CardAction { Edit, Book, Delete, Stays };

// One guest card; the grid keeps only the cards in view and binds them to guests as it scrolls.
class GuestCard : public Ui::PaintedCard {
public:
    // The widgets are built once per card; bind only changes their text and names, so a reused
    // card needs no layout rebuild.
    explicit GuestCard(QWidget* parent) : Ui::PaintedCard(parent) {
        setFrameColour(Ui::colour(Ui::Colour::BorderSoft));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 10);
        col->setSpacing(6);

        QFont bold = font();
        bold.setBold(true);

        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        m_avatar = new Ui::Avatar(this, 44, Ui::Tone::Primary);
        m_avatar->setObjectName(QStringLiteral("guestAvatar"));
        head->addWidget(m_avatar);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        m_name = new Ui::EmojiLine(this);
        QFont nameFont = bold;
        nameFont.setPixelSize(Ui::FontSize::Emphasis);
        m_name->setFont(nameFont);
        m_name->setElide(true);
        names->addWidget(m_name);
        m_father = new QLabel(this);
        Ui::setTextColour(m_father, Ui::colour(Ui::Colour::TextMuted));
        names->addWidget(m_father);
        head->addLayout(names, 1);
        m_nationality = new Ui::StatusBadge(this, Ui::Tone::Neutral);
        head->addWidget(m_nationality, 0, Qt::AlignTop);
        col->addLayout(head);
        col->addWidget(Ui::divider(this));

        auto* document = new QHBoxLayout;
        document->setSpacing(4);
        m_documentLabel = new Ui::EmojiLine(this);
        m_documentNumber = new Ui::EmojiLine(this);
        m_documentNumber->setFont(bold);
        m_documentNumber->setElide(true);
        document->addWidget(m_documentLabel);
        document->addWidget(m_documentNumber, 1);
        col->addLayout(document);

        m_phone = new Ui::EmojiLine(this);
        Ui::setTextColour(m_phone, Ui::strong(Ui::Tone::Success));
        col->addWidget(m_phone);
        m_email = new Ui::EmojiLine(this);
        m_email->setElide(true);
        col->addWidget(m_email);
        col->addStretch();

        // Its text, the stay count, is set in bind.
        m_stays = Ui::button(QString(), QString(), this, Ui::Button::Soft, Ui::Tone::Primary);
        Ui::setEmojiIcon(m_stays, QStringLiteral("🏨"));
        col->addWidget(m_stays, 0, Qt::AlignLeading);
        col->addWidget(Ui::divider(this));

        auto* foot = new QHBoxLayout;
        foot->setSpacing(8);
        m_edit = Ui::button(QStringLiteral("تعديل"), QString(), this, Ui::Button::Outline);
        Ui::setEmojiIcon(m_edit, QStringLiteral("✏️"));
        m_book = Ui::button(QStringLiteral("حجز جديد"), QString(), this, Ui::Button::Soft, Ui::Tone::Success);
        Ui::setEmojiIcon(m_book, QStringLiteral("➕"));
        m_delete =
            Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف النزيل"), QString(), this, Ui::Tone::Danger);
        foot->addWidget(m_edit);
        foot->addWidget(m_book);
        foot->addStretch();
        foot->addWidget(m_delete);
        col->addLayout(foot);

        // All four buttons go through press, which adds the card's current list position.
        connect(m_edit, &QPushButton::clicked, this, [this] { press(CardAction::Edit); });
        connect(m_book, &QPushButton::clicked, this, [this] { press(CardAction::Book); });
        connect(m_delete, &QToolButton::clicked, this, [this] { press(CardAction::Delete); });
        connect(m_stays, &QPushButton::clicked, this, [this] { press(CardAction::Stays); });
    }

    // Set by the grid's createCard to forward to GuestsTabState::pressCard.
    std::function<void(int index, CardAction action)> onPress;

    // index is the position in the tab's guest list; the object names carry the guest id, so each
    // bound card and its buttons can be found by id.
    void bind(int index, const Json& guest) {
        m_index = index;
        const QString id = TextForm::qOf(jsonAt(guest, "id"));
        setObjectName(QStringLiteral("guestCard_") + id);
        m_edit->setObjectName(QStringLiteral("guestEdit_") + id);
        m_book->setObjectName(QStringLiteral("guestBook_") + id);
        m_delete->setObjectName(QStringLiteral("guestDelete_") + id);
        m_stays->setObjectName(QStringLiteral("guestStays_") + id);

        const QString name = textOr(jsonAt(guest, "name"), QStringLiteral("نزيل"));
        // The avatar shows the first character of the name; a name that is present but empty shows
        // U.
        m_avatar->setText(name.isEmpty() ? QStringLiteral("U") : firstCharacter(name));
        m_name->setText(name);
        const QString father = presentText(jsonAt(guest, "father_name"));
        // The father line is hidden when empty; its prefix is still set but not seen.
        m_father->setVisible(!father.isEmpty());
        m_father->setText(QStringLiteral("الأب: ") + father);
        // A missing nationality shows the same default the form fills in.
        m_nationality->set(textOr(jsonAt(guest, "nationality"), QStringLiteral("سوري")), Ui::Tone::Primary);

        m_documentLabel->setText(QStringLiteral("🪪 ") + cardIdTypeLabel(jsonAt(guest, "id_type")) +
                                 QStringLiteral(":"));
        const QString number = presentText(documentNumber(guest));
        // Numbers, phones and emails are passed through Ui::ltr because they sit inside the
        // right-to-left layout.
        m_documentNumber->setText(number.isEmpty() ? QStringLiteral("—") : Ui::ltr(number));
        const QString phone = presentText(jsonAt(guest, "phone"));
        m_phone->setText(QStringLiteral("📞 ") + (phone.isEmpty() ? QStringLiteral("—") : Ui::ltr(phone)));
        const QString email = presentText(jsonAt(guest, "email"));
        // The email line is hidden when empty, so a card without one shows no blank row.
        m_email->setVisible(!email.isEmpty());
        m_email->setText(email.isEmpty() ? QString() : QStringLiteral("✉️ ") + Ui::ltr(email));

        // A missing count reads 0.
        const QString stays =
            textOr(jsonAt(guest, "bookings_count"), QStringLiteral("0")) + QStringLiteral(" إقامة فندقية ▾");
        m_stays->setText(stays);
        m_stays->setAccessibleName(stays);
    }

    // Out of view: its names released so that nothing finds a stale card.
    void unbind() {
        // -1 makes press ignore a click that reaches a card no longer bound.
        m_index = -1;
        setObjectName(QString());
        m_edit->setObjectName(QString());
        m_book->setObjectName(QString());
        m_delete->setObjectName(QString());
        m_stays->setObjectName(QString());
    }

private:
    void press(CardAction action) {
        if (onPress && m_index >= 0)
            onPress(m_index, action);
    }

    // Position of the bound guest in the list, or -1 while unbound.
    int m_index = -1;
    Ui::Avatar* m_avatar = nullptr;
    Ui::EmojiLine* m_name = nullptr;
    QLabel* m_father = nullptr;
    Ui::StatusBadge* m_nationality = nullptr;
    Ui::EmojiLine* m_documentLabel = nullptr;
    Ui::EmojiLine* m_documentNumber = nullptr;
    Ui::EmojiLine* m_phone = nullptr;
    Ui::EmojiLine* m_email = nullptr;
    QPushButton* m_stays = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_book = nullptr;
    QToolButton* m_delete = nullptr;
};

// The inputs of the guest form, shared by add and edit.
struct GuestForm {
    QLineEdit* name = nullptr;
    QLineEdit* fatherName = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* nationality = nullptr;
    QComboBox* idTypeCombo = nullptr;
    QLineEdit* idNumber = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* birthDate = nullptr;
    QLineEdit* address = nullptr;
    QPlainTextEdit* notes = nullptr;
    Json idType = "national_id"; // kept as received when it is none of the four

    // The refresh after a pick: the drop-down shows the stored type, or nothing for an unknown one.
    void refreshView() const {
        // Scans all items and keeps the last match; a non-string or unknown idType leaves -1,
        // which clears the shown item.
        int index = -1;
        for (int i = 0; i < idTypeCombo->count(); ++i)
            if (idType.is_string() && idTypeCombo->itemData(i).toString() == qs(idType.get<std::string>()))
                index = i;
        idTypeCombo->setCurrentIndex(index);
    }

    // Collects every input, trimmed, into the request body used for both add and edit.
    Json body() const {
        const QString birth = TextForm::trim(birthDate->text());
        const std::string number = ss(TextForm::trim(idNumber->text()));
        Json b = Json::object();
        b["name"] = ss(TextForm::trim(name->text()));
        b["father_name"] = ss(TextForm::trim(fatherName->text()));
        b["phone"] = ss(TextForm::trim(phone->text()));
        b["nationality"] = ss(TextForm::trim(nationality->text()));
        // The type is sent as held, so an unknown type received from the server goes back
        // unchanged unless the user picks another.
        b["id_type"] = idType;
        // The one document number is sent under both keys the card reads from.
        b["id_number"] = number;
        b["national_id"] = number;
        b["email"] = ss(TextForm::trim(email->text()));
        // An empty birth date is sent as JSON null rather than as an empty string.
        b["birth_date"] = birth.isEmpty() ? Json() : Json(ss(birth));
        b["address"] = ss(TextForm::trim(address->text()));
        b["notes"] = ss(TextForm::trim(notes->toPlainText()));
        return b;
    }
};

} // namespace

class GuestsTabState {
public:
    // Busy from the start, so until the first fetch ends the view shows the loading state rather
    // than the empty one.
    explicit GuestsTabState(GuestsTab* tab) : m_tab(tab) { load.setBusy(true); }
    // The list is handed to OffThread::release when the state is destroyed.
    ~GuestsTabState() { OffThread::release(std::move(guests)); }

    GuestsTab* m_tab;
    QScrollArea* scrollController = nullptr;
    ListLoad load; // its busy flag is isLoading
    Json guests = Json::array();
    QLineEdit* searchController = nullptr;

    // firstShow delays the first fetch to the first showEvent; dataChanged tells the grid, on the
    // next settled refresh, that its bound cards hold old data.
    bool firstShow = true;
    bool dataChanged = true;
    QLabel* subtitle = nullptr;
    QWidget* busy = nullptr;
    QWidget* emptyBox = nullptr;
    Ui::CardGrid* grid = nullptr;

    bool isLoading() const { return load.busy(); }
    void build();
    void refreshView();
    void pressCard(int index, CardAction action);

    void _fetchGuests(std::optional<QString> query = std::nullopt);
    void _deleteGuest(const Json& guest);
    void _openEditGuestDialog(const Json& guest);
    void _openGuestStaysDialog(const Json& guest);
    void _openAddGuestDialog();
    void _openGuestForm(const Json& guest); // null: a new guest
    void _openNewBooking(const Json& guest);
    void _saveGuest(const Json& guest, const Json& body);
};

void GuestsTabState::build() {
    // The tab's content is one scroll page: a header with add and refresh, a search row, then the
    // busy, empty and grid widgets that showLoadState switches between.
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    const Ui::ScrollPage scroll = Ui::scrollPage(m_tab, QStringLiteral("guestsScroll"));
    scrollController = scroll.area;
    outer->addWidget(scrollController);
    QWidget* page = scroll.page;
    QVBoxLayout* col = scroll.column;
    col->setSpacing(Ui::Space::Large);

    Ui::Header header =
        Ui::sectionHeader(QStringLiteral("👤 دليل وسجل النزلاء (Guests Directory)"), QStringLiteral(" "), page);
    header.title->setObjectName(QStringLiteral("guestsTitle"));
    subtitle = header.subtitle;
    subtitle->setObjectName(QStringLiteral("guestsSubtitle"));
    QPushButton* add = Ui::button(QStringLiteral("تسجيل نزيل جديد (+)"), QStringLiteral("guestsAdd"), page);
    Ui::setEmojiIcon(add, QStringLiteral("➕"));
    QObject::connect(add, &QPushButton::clicked, m_tab, [this] { _openAddGuestDialog(); });
    header.trailing->addWidget(add);
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث"), QStringLiteral("guestsRefresh"), page);
    // Refresh and the search button both reload with the trimmed field text.
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchGuests(); });
    header.trailing->addWidget(refresh);
    col->addWidget(header.widget);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(Ui::Space::Small);
    const QString hint = QStringLiteral("البحث باسم النزيل، اسم الأب، رقم الهاتف، أو رقم الهوية / الجواز...");
    searchController = Ui::field(QStringLiteral("guestsSearch"), hint, page, hint);
    searchController->addAction(emojiIcon(QStringLiteral("🔍"), searchController->font()), QLineEdit::LeadingPosition);
    // Enter searches the text exactly as typed; the button and the reloads trim it.
    QObject::connect(searchController, &QLineEdit::returnPressed, m_tab,
                     [this] { _fetchGuests(searchController->text()); });
    searchRow->addWidget(searchController, 1);
    QPushButton* search = Ui::button(QStringLiteral("بحث"), QStringLiteral("guestsSearchButton"), page);
    QObject::connect(search, &QPushButton::clicked, m_tab, [this] { _fetchGuests(); });
    searchRow->addWidget(search);
    col->addLayout(searchRow);

    busy = Ui::busyState(page, QStringLiteral("guestsBusy"));
    col->addWidget(busy);
    emptyBox =
        Ui::emptyState(QStringLiteral("لا توجد بيانات نزلاء مسجلة تطابق البحث."), page, QStringLiteral("👥"),
                       QStringLiteral("يمكنك إضافة نزيل جديد عبر الزر أعلاه أو يتم إدراجه تلقائياً عند إنشاء أي حجز."),
                       QStringLiteral("guestsEmpty"));
    col->addWidget(emptyBox);
    // The grid measures what is visible against the scroll area's viewport; the four callbacks
    // below are how it reaches the guest list.
    grid = new Ui::CardGrid(page, {kCardMaxWidth, kCardHeight, 0.0, kCardGap});
    grid->setObjectName(QStringLiteral("guestsGrid"));
    grid->setViewport(scrollController->viewport());
    grid->createCard = [this](QWidget* parent) {
        auto* card = new GuestCard(parent);
        card->onPress = [this](int index, CardAction action) { pressCard(index, action); };
        return card;
    };
    grid->bindCard = [this](QWidget* card, int position) {
        // The position indexes guests directly and is expected to lie within the count dataCount
        // reports.
        static_cast<GuestCard*>(card)->bind(position, guests[size_t(position)]);
    };
    grid->unbindCard = [](QWidget* card) { static_cast<GuestCard*>(card)->unbind(); };
    grid->dataCount = [this] { return int(guests.size()); };
    col->addWidget(grid);
    col->addStretch();
}

void GuestsTabState::refreshView() {
    // The count shown is the list size as last loaded, including while a new load runs.
    subtitle->setText(QStringLiteral("إجمالي النزلاء المسجلين: ") + QString::number(guests.size()) +
                      QStringLiteral(" نزيل · بطاقات بيانات كاملة، إمكانية التعديل والحجز السريع"));
    const bool loading = isLoading();
    // The grid is recounted only once the load has settled; dataChanged is passed once and then
    // cleared, so later refreshes do not rebind unchanged cards.
    if (!loading) {
        grid->setCount(int(guests.size()), dataChanged);
        dataChanged = false;
    }
    // Passes the load flag and whether the list holds any guest, along with the busy, grid and
    // empty widgets.
    Ui::showLoadState(loading, !guests.empty(), busy, grid, emptyBox);
}

void GuestsTabState::pressCard(int index, CardAction action) {
    // A press may name a position the current list no longer has, after a reload shortened it;
    // such a press is dropped.
    if (index < 0 || size_t(index) >= guests.size())
        return;
    const Json guest = guests[size_t(index)]; // a copy: a reload may replace the list meanwhile
    switch (action) {
    case CardAction::Edit:
        _openEditGuestDialog(guest);
        break;
    case CardAction::Book:
        _openNewBooking(guest);
        break;
    case CardAction::Delete:
        _deleteGuest(guest);
        break;
    case CardAction::Stays:
        _openGuestStaysDialog(guest);
        break;
    }
}

void GuestsTabState::_fetchGuests(std::optional<QString> query) {
    // With no query given, the search field is read and trimmed, and an empty result lists every
    // guest: a field holding " 0955 " fetches /staff/guests?q=0955, while spaces alone fetch
    // /staff/guests.
    const QString q = query ? *query : TextForm::trim(searchController->text());
    const QString path =
        q.isEmpty() ? QStringLiteral("/staff/guests") : QStringLiteral("/staff/guests?q=") + Api::percentEncode(q);
    // ListLoad runs the GET with four callbacks. They cut the reply to its list (a bare list or a
    // paged result's items), store it and mark it changed, refresh the view, and emit guestsLoaded
    // with the request's result.
    load.start<Json>(
        m_tab, Api::get(path), [](Json&& reply) { return std::optional(Api::listOrPageItems(std::move(reply))); },
        [this](Json&& list) {
            OffThread::replace(guests, std::move(list));
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->guestsLoaded(); });
}

void GuestsTabState::_openAddGuestDialog() {
    // A read-only owner gets no form; the button stays but does nothing.
    if (AppState::isReadOnlyOwner())
        return;
    _openGuestForm(Json());
}

void GuestsTabState::_openEditGuestDialog(const Json& guest) {
    if (AppState::isReadOnlyOwner())
        return;
    _openGuestForm(guest);
}

void GuestsTabState::_openGuestForm(const Json& guest) {
    // A null guest means add; any other value means edit, and the form is prefilled from it.
    const bool editing = !guest.is_null();
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("guestFormDialog"), 520, Ui::Dialog::BodyKind::Scrolling);
    // The dialog deletes itself on close; the form's pointers are shared with the save lambda
    // through the shared GuestForm.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(editing ? QStringLiteral("✏️ تعديل بيانات النزيل: ") +
                                   textOr(jsonAt(guest, "name"), QStringLiteral("نزيل"))
                             : QStringLiteral("👤➕ تسجيل نزيل جديد في الدليل"));
    dialog->titleLabel()->setObjectName(QStringLiteral("guestFormTitle"));
    QWidget* body = dialog->bodyWidget();
    auto form = std::make_shared<GuestForm>();

    // Reads a field of the guest being edited, or the fallback for a new guest or a null field.
    auto text = [&](const char* key, const QString& fallback = QString()) {
        return editing ? textOr(jsonAt(guest, key), fallback) : fallback;
    };
    auto input = [&](const char* objectName, const QString& caption, const char* icon, const QString& start) {
        QLineEdit* field = Ui::field(u(objectName), caption, body);
        field->addAction(emojiIcon(u(icon), field->font()), QLineEdit::LeadingPosition);
        field->setText(start);
        return field;
    };
    // One row of the form: each input under its caption, with its share of the width.
    auto row = [&](std::initializer_list<std::tuple<QWidget*, QString, int>> cells) {
        auto* line = new QHBoxLayout;
        line->setSpacing(Ui::Space::Medium);
        for (const auto& [field, caption, share] : cells)
            line->addLayout(Ui::fieldColumn(caption, field, body), share);
        dialog->body()->addLayout(line);
    };
    const QString nameCaption = QStringLiteral("اسم النزيل الكامل *");
    const QString fatherCaption = QStringLiteral("اسم الأب");
    const QString phoneCaption = QStringLiteral("رقم الهاتف / واتساب *");
    const QString nationalityCaption = QStringLiteral("الجنسية");
    const QString idTypeCaption = QStringLiteral("نوع الوثيقة");
    const QString idNumberCaption = QStringLiteral("رقم الوثيقة / الرقم الوطني");
    const QString emailCaption = QStringLiteral("البريد الإلكتروني");
    const QString birthCaption = QStringLiteral("تاريخ الميلاد (YYYY-MM-DD)");
    const QString addressCaption = QStringLiteral("العنوان ومحل الإقامة");
    form->name = input("guestFormName", nameCaption, "👤", text("name"));
    form->fatherName = input("guestFormFatherName", fatherCaption, "👨", text("father_name"));
    // Name and father share a row three to two; the other rows split by the shares given.
    row({{form->name, nameCaption, 3}, {form->fatherName, fatherCaption, 2}});
    form->phone = input("guestFormPhone", phoneCaption, "📞", text("phone"));
    form->nationality =
        input("guestFormNationality", nationalityCaption, "🌍", text("nationality", QStringLiteral("سوري")));
    row({{form->phone, phoneCaption, 1}, {form->nationality, nationalityCaption, 1}});

    form->idTypeCombo = new Ui::ComboBox(body);
    form->idTypeCombo->setObjectName(QStringLiteral("guestFormIdType"));
    // Items carry the stored value as data, so refreshView can match idType against it.
    for (const IdTypeLook& look : kIdTypes)
        form->idTypeCombo->addItem(u(look.formItem), u(look.value));
    // A null type on the guest keeps the national_id default.
    if (editing && !jsonAt(guest, "id_type").is_null())
        form->idType = jsonAt(guest, "id_type");
    // activated fires only on a user pick, so the initial refreshView does not overwrite idType.
    QObject::connect(form->idTypeCombo, &QComboBox::activated, dialog, [form](int index) {
        form->idType = ss(form->idTypeCombo->itemData(index).toString());
        form->refreshView();
    });
    form->idNumber =
        input("guestFormIdNumber", idNumberCaption, "🪪", editing ? presentText(documentNumber(guest)) : QString());
    row({{form->idTypeCombo, idTypeCaption, 2}, {form->idNumber, idNumberCaption, 3}});
    form->email = input("guestFormEmail", emailCaption, "✉️", text("email"));
    form->birthDate = input("guestFormBirthDate", birthCaption, "🎂", text("birth_date"));
    row({{form->email, emailCaption, 1}, {form->birthDate, birthCaption, 1}});
    form->address = input("guestFormAddress", addressCaption, "🏠", text("address"));
    row({{form->address, addressCaption, 1}});

    form->notes = Ui::textArea(QStringLiteral("guestFormNotes"), QStringLiteral("ملاحظات إضافية حول النزيل"), body, 2);
    form->notes->setPlainText(text("notes"));
    dialog->body()->addLayout(Ui::fieldColumn(QStringLiteral("ملاحظات إضافية حول النزيل"), form->notes, body));
    dialog->body()->addStretch();
    // Selects the drop-down item for the starting type.
    form->refreshView();

    dialog->addCancel(QStringLiteral("guestFormCancel"));
    dialog->addActionStretch();
    QPushButton* save =
        dialog->addAction(editing ? QStringLiteral("تحديث البيانات") : QStringLiteral("حفظ وتسجيل النزيل"),
                          QStringLiteral("guestFormSave"), Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(save, &QPushButton::clicked, dialog, [this, dialog, form, guest] {
        if (TextForm::trim(form->name->text()).isEmpty())
            return; // the name is the one required input: stay open, say nothing
        // The body is read from the widgets before accept closes the self-deleting dialog.
        const Json body = form->body();
        dialog->accept(); // the form closes before its request is sent
        _saveGuest(guest, body);
    });
    // Taller than the window allows, the form scrolls.
    const QScreen* screen = m_tab->screen();
    // 80 pixels of the screen's available height are kept free; without a screen the cap is 740.
    const int room = screen ? screen->availableGeometry().height() - 80 : 740;
    dialog->resize(520, qMin(qMin(740, room), body->sizeHint().height() + 140));
    // open shows the form window-modal and returns at once; the save lambda carries on from there.
    dialog->open();
}

void GuestsTabState::_saveGuest(const Json& guest, const Json& body) {
    const bool editing = !guest.is_null();
    // Edit sends a PUT to the guest's own path and add sends a POST to the collection; both bodies
    // come from GuestForm::body.
    Api::Request req = editing ? Api::put(QStringLiteral("/staff/guests/") + Api::pathId(jsonAt(guest, "id")), body)
                               : Api::post(QStringLiteral("/staff/guests"), body);
    req.decode = Api::Decode::First;
    WriteAction::Outcomes o;
    o.success = editing ? QStringLiteral("تم تحديث بيانات النزيل.") : QStringLiteral("تم إضافة النزيل بنجاح.");
    // A refused add is said too: the form is gone, and the guest typed into it with it.
    o.failure = editing ? QStringLiteral("فشل التحديث.") : QStringLiteral("فشل تسجيل النزيل.");
    // The callback fetches again with the search field's current text.
    WriteAction::send(m_tab, std::move(req), o, [this] { _fetchGuests(); });
}

void GuestsTabState::_deleteGuest(const Json& guest) {
    if (AppState::isReadOnlyOwner())
        return;
    Ui::ConfirmOptions o;
    o.objectName = QStringLiteral("guestDeleteConfirm");
    o.title = QStringLiteral("تأكيد حذف النزيل");
    o.text = QStringLiteral("هل أنت متأكد من حذف بيانات النزيل \"") +
             textOr(jsonAt(guest, "name"), QStringLiteral("نزيل")) +
             QStringLiteral("\" من السجل؟\nلا يمكن التراجع عن هذه الخطوة.");
    o.textObjectName = QStringLiteral("guestDeleteText");
    o.cancelObjectName = QStringLiteral("guestDeleteNo");
    o.confirmText = QStringLiteral("نعم، تأكيد الحذف");
    o.confirmObjectName = QStringLiteral("guestDeleteYes");
    // The confirmation is the tab's child: it does not answer once the tab has gone.
    Ui::confirm(m_tab, o, [this, id = jsonAt(guest, "id")](bool yes) {
        if (!yes)
            return;
        Api::Request req = Api::del(QStringLiteral("/staff/guests/") + Api::pathId(id));
        req.decode = Api::Decode::First;
        WriteAction::send(
            m_tab, std::move(req),
            {QStringLiteral("تم حذف النزيل."), WriteAction::Bar::Success, true, QStringLiteral("تعذر الحذف.")},
            [this] { _fetchGuests(); });
    });
}

void GuestsTabState::_openNewBooking(const Json& guest) {
    if (AppState::isReadOnlyOwner())
        return;
    // A null name or phone is passed as no value rather than as an empty text.
    auto optionalText = [](const Json& value) -> std::optional<QString> {
        if (value.is_null())
            return std::nullopt;
        return TextForm::qOf(value);
    };
    // No room is preselected (null roomId); a booking made here triggers a reload of the guest
    // list, which holds each card's stay count.
    auto* dialog = new CreateBookingDialog(
        Json(), optionalText(jsonAt(guest, "name")), optionalText(jsonAt(guest, "phone")), [this] { _fetchGuests(); },
        m_tab);
    // The booking dialog deletes itself on close; open shows it modally without blocking.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

namespace {

// A USD stay gets a $ prefix and the USD label; any other currency gets the local-currency label.
QString stayAmount(const Json& value, bool dollars) {
    return dollars ? Ui::amountText(QStringLiteral("$") + GuestsTab::formatNumber(value), QStringLiteral("USD"))
                   : Ui::amountText(GuestsTab::formatNumber(value), QStringLiteral("ل.س"));
}

QWidget* stayEntry(const Json& stay, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* col = new QVBoxLayout(entry);
    col->setContentsMargins(0, Ui::Space::Small, 0, Ui::Space::Small);
    col->setSpacing(6);
    // Missing stay fields show a dash rather than empty text.
    auto orDash = [](const Json& v) { return v.is_null() ? QStringLiteral("—") : TextForm::qOf(v); };

    auto* first = new QHBoxLayout;
    auto* room = new Ui::StatusBadge(entry);
    room->set(QStringLiteral("غرفة ") + orDash(jsonAt(stay, "room_number")), Ui::Tone::Primary);
    first->addWidget(room);
    first->addWidget(Ui::label(orDash(jsonAt(stay, "room_type")), entry, Ui::Text::Strong));
    first->addStretch();
    // Only a JSON true counts as paid; a missing field, false, or the number 1 shows unpaid.
    const bool paid = jsonAt(stay, "is_paid") == Json(true);
    auto* badge = new Ui::StatusBadge(entry);
    badge->setObjectName(QStringLiteral("stayPaid"));
    badge->set(paid ? QStringLiteral("مسدد بالكامل ✔") : QStringLiteral("غير مسدد"),
               paid ? Ui::Tone::Success : Ui::Tone::Danger);
    first->addWidget(badge);
    col->addLayout(first);

    auto* dates = new Ui::EmojiLine(entry);
    dates->setObjectName(QStringLiteral("stayDates"));
    // The dates and the night count are shown as the server sent them; nothing is computed here.
    dates->setText(QStringLiteral("📅 ") + Ui::ltr(orDash(jsonAt(stay, "check_in"))) + QStringLiteral(" ⬅️ ") +
                   Ui::ltr(orDash(jsonAt(stay, "check_out"))) + QStringLiteral(" (") + orDash(jsonAt(stay, "nights")) +
                   QStringLiteral(" ليالٍ)"));
    col->addWidget(dates);

    // Only the exact string USD counts as dollars; anything else, a missing currency included,
    // takes the other label and tone.
    const bool dollars = jsonAt(stay, "currency") == Json("USD");
    QFrame* money = Ui::box(Ui::Box::Surface, entry);
    auto* row = new QHBoxLayout(money);
    row->setContentsMargins(10, 8, 10, 8);
    QLabel* rate = Ui::label(QStringLiteral("سعر الليلة الفعلي: ") + stayAmount(jsonAt(stay, "nightly_rate"), dollars),
                             money, Ui::Text::ToneText, dollars ? Ui::Tone::Success : Ui::Tone::Primary);
    rate->setObjectName(QStringLiteral("stayRate"));
    row->addWidget(rate);
    row->addStretch();
    // One label per part, so that the row keeps them in reading order whatever each one holds.
    auto* paidRow = new QHBoxLayout;
    paidRow->setSpacing(Ui::Space::XSmall);
    paidRow->addWidget(Ui::label(QStringLiteral("المسدد فعلاً:"), money));
    QLabel* paidAmount = Ui::label(stayAmount(jsonAt(stay, "actual_paid"), dollars), money, Ui::Text::Strong);
    paidAmount->setObjectName(QStringLiteral("stayPaidAmount"));
    paidRow->addWidget(paidAmount);
    paidRow->addWidget(Ui::label(QStringLiteral("/"), money));
    QLabel* total = Ui::label(stayAmount(jsonAt(stay, "invoice_total"), dollars), money);
    total->setObjectName(QStringLiteral("stayTotal"));
    paidRow->addWidget(total);
    row->addLayout(paidRow);
    col->addWidget(money);
    return entry;
}

} // namespace

// The dialog opens at once with a busy indicator, then fills from a GET of the guest's stays.
void GuestsTabState::_openGuestStaysDialog(const Json& guest) {
    const Json id = jsonAt(guest, "id");
    const QString name = textOr(jsonAt(guest, "name"), QStringLiteral("النزيل"));
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("guestStaysDialog"), 640, Ui::Dialog::BodyKind::Scrolling);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("🏨 سجل إقامات النزيل: ") + name;
    dialog->setTitle(title);
    QLabel* titleLabel = dialog->titleLabel();
    titleLabel->setObjectName(QStringLiteral("guestStaysTitle"));
    titleLabel->setWordWrap(false);
    titleLabel->ensurePolished();
    // The title is elided to 600 pixels on one line, with the full text kept as accessible name
    // and tooltip; polishing first makes fontMetrics use the styled font.
    titleLabel->setText(titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, 600));
    titleLabel->setAccessibleName(title);
    titleLabel->setToolTip(title);

    QWidget* body = dialog->bodyWidget();
    QWidget* busy = Ui::busyState(body, QStringLiteral("guestStaysBusy"));
    dialog->body()->addWidget(busy);
    dialog->addActionStretch();
    dialog->addCancel(QStringLiteral("guestStaysClose"), QStringLiteral("إغلاق"));
    // Fixed starting size; entries added later scroll inside the body.
    dialog->resize(640, 420);
    dialog->open();

    // The reply callback adds to the body in order: an empty notice or one entry per stay
    // separated by dividers, or a failure line, then a stretch.
    Api::send(dialog, Api::get(QStringLiteral("/staff/guests/") + Api::pathId(id) + QStringLiteral("/stays")),
              [dialog, busy](const Api::Result& r) {
                  QWidget* body = dialog->bodyWidget();
                  if (r.succeeded()) {
                      const Json stays = Api::listAt(r.reply, "stays"); // not a list: the failure text below
                      busy->hide();
                      if (stays.empty()) {
                          QLabel* none = Ui::label(QStringLiteral("لا توجد إقامات مسجلة لهذا النزيل حتى الآن."), body,
                                                   Ui::Text::Muted);
                          none->setObjectName(QStringLiteral("guestStaysEmpty"));
                          none->setAlignment(Qt::AlignCenter);
                          dialog->body()->addWidget(none);
                      }
                      for (size_t i = 0; i < stays.size(); ++i) {
                          // A divider goes between entries, not before the first.
                          if (i)
                              dialog->body()->addWidget(Ui::divider(body));
                          QWidget* entry = stayEntry(stays[i], body);
                          // Entry names are numbered by position: guestStay_0, guestStay_1 and so
                          // on.
                          entry->setObjectName(QStringLiteral("guestStay_") + QString::number(i));
                          dialog->body()->addWidget(entry);
                      }
                  } else {
                      // A failed request only replaces the busy indicator with an error line;
                      // Close stays the way out.
                      busy->hide();
                      QLabel* failed = Ui::label(QStringLiteral("تعذر تحميل سجل الإقامات، يرجى المحاولة لاحقاً."), body,
                                                 Ui::Text::ToneText, Ui::Tone::Danger);
                      failed->setObjectName(QStringLiteral("guestStaysFailed"));
                      failed->setAlignment(Qt::AlignCenter);
                      dialog->body()->addWidget(failed);
                  }
                  dialog->body()->addStretch();
              });
}

// Integers keep full precision through the 64-bit paths, and everything else goes through double.
// For example, both 1500 and 1500.0 reach groupThousands as "1500", while 12.5 goes to
// Money::fixed2.
QString GuestsTab::formatNumber(const Json& value) {
    if (value.is_null())
        return QStringLiteral("0");
    // Unsigned values are read as quint64, so large ones do not wrap.
    if (value.is_number_integer())
        return Money::groupThousands(value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                                                : QString::number(value.get<qint64>()));
    double number = 0;
    if (value.is_number_float()) {
        number = value.get<double>();
    } else {
        // A text amount keeps its thousands commas, as every amount the workstation reads does.
        const std::optional<double> parsed = Money::parseReceived(TextForm::qOf(value));
        // A text that does not parse shows 0.
        if (!parsed)
            return QStringLiteral("0");
        number = *parsed;
    }
    // NaN and infinity show 0.
    if (!std::isfinite(number))
        return QStringLiteral("0");
    // This also catches -0.0, which compares equal to 0 and would otherwise print as -0.
    if (number == 0)
        return QStringLiteral("0");
    // Whole doubles print with no decimals; 'f' with 0 digits avoids exponent notation for large
    // values.
    if (number == std::floor(number))
        return Money::groupThousands(QString::number(number, 'f', 0));
    return Money::fixed2(number);
}

GuestsTab::GuestsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<GuestsTabState>(this)) {
    setObjectName(QStringLiteral("guestsTab"));
    // Child widgets inherit this right-to-left direction.
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    // The first refresh shows the busy state, since the load flag starts set.
    d->refreshView();
}

GuestsTab::~GuestsTab() = default;

void GuestsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A tab that is never opened sends no request; later shows keep the list as loaded.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchGuests();
    }
}
