#include "ScriptedBackend.h"
#include "ScrollingPage.h"
#include "Wait.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "ui/BindSlices.h"
#include "ui/CardGrid.h"
#include "ui/RowTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A screenful of rows or cards that the lists have never shown costs tens of milliseconds to make:
// the lists bind it over several steps of the event loop, the rows in view first, and a load ends
// once they show. With the keyboard in the list, a rebind is whole at once (the keyboard finds its
// record again by its name).
namespace {

// Each bind takes this long, more than a step's share below: every step binds one record.
constexpr int kStepBindMs = 3;

void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

struct StepBudget {
    StepBudget() : old(Ui::BindSlices::stepBudgetMs()) { Ui::BindSlices::setStepBudgetMs(1); }
    ~StepBudget() { Ui::BindSlices::setStepBudgetMs(old); }
    int old;
};

class StepCard : public QWidget {
public:
    explicit StepCard(QWidget* parent) : QWidget(parent), button(new QPushButton(this)) {
        button->setGeometry(4, 4, 120, 30);
    }
    QPushButton* button;
};

// A list of the kit in a page that scrolls, shown in its window.
struct StepSubject {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* list = nullptr;
    QScrollBar* bar = nullptr;
    std::vector<QString> data;
    std::function<void(int)> setCount;
    std::function<QPushButton*(int)> buttonAt; // the button bound at a position, else null
    std::function<bool(int)> inView;           // whether a position lies in the page's view

    void bindButton(QPushButton* button, int position) {
        spinFor(kStepBindMs);
        const QString text = data[size_t(position)];
        button->setText(text);
        button->setObjectName(QStringLiteral("item_") + text);
    }

    void fill(const QString& prefix, int n) {
        data.clear();
        for (int i = 0; i < n; ++i)
            data.push_back(prefix + QString::number(i));
    }

    QVBoxLayout* page(QScrollArea*& area) {
        QVBoxLayout* col = scrollingPage(window.get(), area);
        bar = area->verticalScrollBar();
        return col;
    }

    std::vector<int> positionsInView(int count) const {
        std::vector<int> out;
        for (int p = 0; p < count; ++p)
            if (inView(p))
                out.push_back(p);
        return out;
    }
};

std::unique_ptr<StepSubject> stepTable() {
    auto s = std::make_unique<StepSubject>();
    QScrollArea* area = nullptr;
    QVBoxLayout* col = s->page(area);
    auto* t = new Ui::RowTable(area->widget(), {{QStringLiteral("الإجراءات"), 200}});
    t->setPageViewport(area->viewport());
    StepSubject* raw = s.get();
    t->bindRow = [raw](Ui::TableRow& row, int index) {
        auto* b = row.actions(0)->button(QStringLiteral("go"), QString(), QString(), [] {});
        raw->bindButton(b, index);
    };
    t->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(t);
    col->addStretch();
    s->list = t;
    s->setCount = [t](int n) { t->setRowCount(n, true, false); };
    s->buttonAt = [t](int p) {
        Ui::TableRow* row = t->rowAt(p);
        return row ? row->findChild<QPushButton*>() : nullptr;
    };
    s->inView = [t, area](int p) {
        const int top = t->mapTo(area->widget(), QPoint(0, 40 + p * t->rowHeight())).y() - area->verticalScrollBar()->value();
        return top + t->rowHeight() > 0 && top < area->viewport()->height();
    };
    return s;
}

std::unique_ptr<StepSubject> stepGrid() {
    auto s = std::make_unique<StepSubject>();
    QScrollArea* area = nullptr;
    QVBoxLayout* col = s->page(area);
    auto* g = new Ui::CardGrid(area->widget(), {200, 120, 0.0, 8});
    g->setViewport(area->viewport());
    g->createCard = [](QWidget* parent) { return new StepCard(parent); };
    StepSubject* raw = s.get();
    g->bindCard = [raw](QWidget* card, int position) { raw->bindButton(static_cast<StepCard*>(card)->button, position); };
    g->unbindCard = [](QWidget* card) { static_cast<StepCard*>(card)->button->setObjectName(QString()); };
    g->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(g);
    col->addStretch();
    s->list = g;
    s->setCount = [g](int n) { g->setCount(n, true); };
    s->buttonAt = [g](int p) {
        QWidget* card = g->cardAt(p);
        return card ? static_cast<StepCard*>(card)->button : nullptr;
    };
    s->inView = [g, area](int p) {
        const int rowStep = g->cardHeight() + 8;
        const int top = g->mapTo(area->widget(), QPoint(0, (p / g->columns()) * rowStep)).y() -
                        area->verticalScrollBar()->value();
        return top + g->cardHeight() > 0 && top < area->viewport()->height();
    };
    return s;
}

std::vector<std::pair<const char*, std::function<std::unique_ptr<StepSubject>()>>> stepSubjects() {
    return {{"row table", stepTable}, {"card grid", stepGrid}};
}

// The list shown with 300 records, every one in view bound.
void showStepSubject(StepSubject& s) {
    s.fill(QStringLiteral("old "), 300);
    s.setCount(300);
    s.window->resize(700, 500);
    s.window->show();
    s.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
    WAIT_TRUE(!Ui::listsBinding(s.window.get()), 5000);
}

// Runs check on each list, shown with its rows in view bound.
void forEachShownList(const std::function<void(StepSubject* s, const std::vector<int>& view)>& check) {
    for (const auto& [name, make] : stepSubjects()) {
        SCOPED_TRACE(name);
        std::unique_ptr<StepSubject> s = make();
        showStepSubject(*s);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::vector<int> view = s->positionsInView(300);
        ASSERT_GE(view.size(), 4u);
        check(s.get(), view);
    }
}

} // namespace

TEST(BindSteps, AReloadBindsTheRowsInViewOverSeveralStepsAndSaysWhenTheyAllShow) {
    const StepBudget budget;
    forEachShownList([&](StepSubject* s, const std::vector<int>& view) {
        // The keyboard outside the list, as after a press in the side bar.
        s->window->findChild<QPushButton*>()->setFocus();

        s->fill(QStringLiteral("new "), 300);
        s->setCount(300);
        EXPECT_TRUE(Ui::listsBinding(s->window.get()));
        int bound = 0;
        for (int p : view) {
            QPushButton* b = s->buttonAt(p);
            if (b) {
                EXPECT_EQ(b->text(), s->data[size_t(p)]) << "a bound record shows itself";
            }
            bound += b != nullptr;
        }
        EXPECT_LT(bound, int(view.size())) << "not all in one step";
        EXPECT_GE(bound, 1) << "the first step binds the first rows in view";
        EXPECT_NE(s->buttonAt(view.front()), nullptr) << "those in view from the top";
        // A row waiting for its bind shows no record: none of the old ones can be found or pressed.
        for (QPushButton* b : s->window->findChildren<QPushButton*>())
            EXPECT_FALSE(b->objectName().startsWith(QStringLiteral("item_old")) && b->isVisible())
                << b->objectName().toStdString();

        bool done = false;
        std::vector<int> boundWhenDone;
        Ui::whenListsSettled(s->window.get(), [&] {
            done = true;
            for (int p : view)
                if (QPushButton* b = s->buttonAt(p); b && b->text() == s->data[size_t(p)] && b->isVisible())
                    boundWhenDone.push_back(p);
        });
        EXPECT_FALSE(done);
        WAIT_TRUE(done, 10000);
        EXPECT_EQ(boundWhenDone, view) << "every row in view shows its record once the list says so";
        EXPECT_FALSE(Ui::listsBinding(s->window.get()));
    });
}

TEST(BindSteps, WithTheKeyboardInTheListAReloadBindsAtOnceAndTheKeyboardStaysOnItsRecord) {
    const StepBudget budget;
    forEachShownList([&](StepSubject* s, const std::vector<int>& view) {
        QPushButton* focused = s->buttonAt(view[1]);
        ASSERT_NE(focused, nullptr);
        focused->setFocus(Qt::TabFocusReason);
        const QString record = focused->objectName();

        // A record comes in at the top: every one moves down a place.
        std::vector<QString> moved = {QStringLiteral("new 0")};
        moved.insert(moved.end(), s->data.begin(), s->data.end() - 1);
        s->data = moved;
        s->setCount(300);
        EXPECT_FALSE(Ui::listsBinding(s->window.get()));
        for (int p : view) {
            QPushButton* b = s->buttonAt(p);
            ASSERT_NE(b, nullptr) << p;
            EXPECT_EQ(b->text(), s->data[size_t(p)]);
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), record);
    });
}

// A list load ends (its screen says it has loaded) once the rows in view show the new records.
TEST(BindSteps, ALoadEndsOnceTheRowsInViewShowItsRecords) {
    const StepBudget budget;
    ScriptedBackend backend;
    backend.install();
    AppState::authToken = QStringLiteral("tok");
    std::string body = R"({"data":[)";
    for (int i = 0; i < 300; ++i)
        body += (i ? ",\"" : "\"") + std::string("loaded ") + std::to_string(i) + "\"";
    body += "]}";
    backend.onJson("GET", "/list", 200, QByteArray::fromStdString(body));

    std::unique_ptr<StepSubject> s = stepTable();
    showStepSubject(*s);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> view = s->positionsInView(300);
    s->window->findChild<QPushButton*>()->setFocus();
    ListLoad load;
    bool ended = false;
    int boundAtEnd = 0;
    load.start(
        s->window.get(), Api::get(QStringLiteral("/list")),
        [&](Json&& reply) {
            s->data.clear();
            for (const Json& item : reply["data"])
                s->data.push_back(QString::fromStdString(item.get<std::string>()));
        },
        [&] {
            if (!load.busy())
                s->setCount(int(s->data.size()));
        },
        [&](const Api::Result& r) {
            EXPECT_TRUE(r.succeeded());
            ended = true;
            for (int p : view)
                if (QPushButton* b = s->buttonAt(p); b && b->text() == QStringLiteral("loaded %1").arg(p))
                    ++boundAtEnd;
        });
    WAIT_TRUE(ended, 10000);
    EXPECT_EQ(boundAtEnd, int(view.size()));
    AppState::resetForTests();
}
