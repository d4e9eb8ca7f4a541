#include "BindSlices.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

namespace Ui {

namespace {
// A step of the UI thread past 50 ms is felt as lag; what the step did before the list's pass (the
// reply's apply, fitting the columns) and the frame drawn after it take their share too.
int g_budgetMs = 12;
} // namespace

void BindSlices::setStepBudgetMs(int ms) {
    g_budgetMs = qMax(0, ms);
}

int BindSlices::stepBudgetMs() {
    return g_budgetMs;
}

BindSlices::BindSlices(QWidget* list, std::function<void()> again)
    : QObject(list), m_list(list), m_again(std::move(again)), m_next(new QTimer(this)) {
    // A timer, not a queued call: the frame of what this pass bound is drawn (and input is read)
    // before the next pass runs.
    m_next->setSingleShot(true);
    m_next->setInterval(0);
    QObject::connect(m_next, &QTimer::timeout, this, [this] {
        m_stepOpen = false;
        if (m_again)
            m_again();
    });
}

void BindSlices::begin() {
    m_inPass = true;
    m_deferred = false;
    const QWidget* focus = m_list->window()->focusWidget();
    const bool keyboardHere =
        focus && (focus == m_list || m_list->isAncestorOf(focus) || focus->isAncestorOf(m_list));
    m_mayStop = g_budgetMs > 0 && m_list->isVisible() && !keyboardHere;
    if (!m_stepOpen) {
        // The passes of one step (a load's apply that sets the count, then shows the list) share
        // its time.
        m_stepOpen = true;
        m_step.start();
        QMetaObject::invokeMethod(this, [this] { m_stepOpen = false; }, Qt::QueuedConnection);
    }
}

bool BindSlices::spent() const {
    return m_mayStop && m_step.elapsed() >= g_budgetMs;
}

void BindSlices::defer() {
    m_deferred = true;
}

void BindSlices::end() {
    m_inPass = false;
    if (m_deferred && !m_next->isActive())
        m_next->start();
    m_pending = m_deferred;
    if (m_pending)
        m_announced = false;
}

void BindSlices::announce() {
    if (m_inPass || m_pending || m_announced)
        return;
    m_announced = true;
    emit settled();
}

bool listsBinding(const QObject* scope) {
    if (!scope)
        return false;
    for (const BindSlices* s : scope->findChildren<BindSlices*>())
        if (s->pending())
            return true;
    return false;
}

void whenListsSettled(QObject* scope, std::function<void()> done) {
    std::set<BindSlices*> waiting;
    if (scope)
        for (BindSlices* s : scope->findChildren<BindSlices*>())
            if (s->pending())
                waiting.insert(s);
    if (waiting.empty()) {
        if (done)
            done();
        return;
    }
    struct Wait {
        std::set<BindSlices*> lists;
        std::function<void()> done;
        std::vector<QMetaObject::Connection> connections;
        void drop(BindSlices* s) {
            if (!lists.erase(s) || !lists.empty() || !done)
                return;
            for (const QMetaObject::Connection& c : connections)
                QObject::disconnect(c);
            auto run = std::move(done);
            done = nullptr;
            run();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->lists = waiting;
    wait->done = std::move(done);
    for (BindSlices* s : waiting) {
        wait->connections.push_back(QObject::connect(s, &BindSlices::settled, scope, [wait, s] { wait->drop(s); }));
        // A list that goes before it has bound all (the screen rebuilt it): the others decide.
        wait->connections.push_back(QObject::connect(
            s, &QObject::destroyed, scope, [wait, s] { wait->drop(s); }, Qt::QueuedConnection));
    }
}

} // namespace Ui
