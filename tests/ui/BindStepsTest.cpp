#include "ListSubjects.h"
#include "ScriptedBackend.h"
#include "Wait.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "ui/BindSlices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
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

using ListSubjects::Subject;

// The table and the grid, each bind taking its time.
std::vector<std::pair<const char*, std::function<std::unique_ptr<Subject>()>>> stepSubjects() {
    const auto slow = [](std::unique_ptr<Subject> s) {
        s->onBind = [] { spinFor(kStepBindMs); };
        return s;
    };
    return {{"row table", [slow] { return slow(ListSubjects::guardedTable(false)); }},
            {"card grid", [slow] { return slow(ListSubjects::guardedGrid()); }}};
}

// The list shown with 300 records, every one in view bound.
void showSubject(Subject& s) {
    s.showWith(300, QStringLiteral("old "));
    WAIT_TRUE(!Ui::listsBinding(s.window.get()), 5000);
}

// Runs check on each list, shown with its rows in view bound.
void forEachShownList(const std::function<void(Subject* s, const std::vector<int>& view)>& check) {
    for (const auto& [name, make] : stepSubjects()) {
        SCOPED_TRACE(name);
        std::unique_ptr<Subject> s = make();
        showSubject(*s);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::vector<int> view = s->positionsInView();
        ASSERT_GE(view.size(), 4u);
        check(s.get(), view);
    }
}

} // namespace

TEST(BindSteps, AReloadBindsTheRowsInViewOverSeveralStepsAndSaysWhenTheyAllShow) {
    const StepBudget budget;
    forEachShownList([&](Subject* s, const std::vector<int>& view) {
        // The keyboard outside the list, as after a press in the side bar.
        s->window->findChild<QPushButton*>()->setFocus();

        s->data = ListSubjects::listRecords(300, QStringLiteral("new "));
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
    forEachShownList([&](Subject* s, const std::vector<int>& view) {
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

    std::unique_ptr<Subject> s = ListSubjects::guardedTable(false);
    s->onBind = [] { spinFor(kStepBindMs); };
    showSubject(*s);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> view = s->positionsInView();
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
