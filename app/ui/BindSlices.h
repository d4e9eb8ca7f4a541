#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class QTimer;
class QWidget;

namespace Ui {

// Spreads the binding of a recycling list's items (RowTable, CardGrid) over several steps of the
// event loop. The first show of a screenful makes and polishes every widget of its rows or cards
// (tens of milliseconds); the window would not answer meanwhile. A pass binds items until the step
// has used its share of time, and the rest follow in the next steps, the first of them before the
// next frame is drawn. Not while the keyboard is in the list or waits on a part around it (a
// reload): its place is found again by the record's name among the bound items, so they are all
// bound at once then; nor for a list that is not on screen.
class BindSlices : public QObject {
    Q_OBJECT
public:
    // again runs the list's next pass.
    BindSlices(QWidget* list, std::function<void()> again);

    // The start of a pass.
    void begin();
    // Asked before binding one more item: true when the step has used its time, so the item waits.
    bool spent() const;
    // The pass left an item unbound: the next pass runs on the event loop.
    void defer();
    // The end of a pass.
    void end();
    // After the list's passes of this moment: emits settled when the items left for later are all
    // bound now (not from inside a pass).
    void announce();
    bool pending() const { return m_pending; }

    // The share of one step, in milliseconds: 0 binds every item at once.
    static void setStepBudgetMs(int ms);
    static int stepBudgetMs();

signals:
    // Every item in view (and just around it) is bound.
    void settled();

private:
    QWidget* m_list;
    std::function<void()> m_again;
    QElapsedTimer m_step;
    bool m_stepOpen = false;
    bool m_mayStop = false;
    bool m_deferred = false;
    bool m_pending = false;
    bool m_inPass = false;
    bool m_announced = true;
    QTimer* m_next;
};

// Whether a list within scope has items in view left to bind.
bool listsBinding(const QObject* scope);
// Runs done once every list within scope has bound its items in view (at once when none is
// binding), on the event loop then; never after scope has gone.
void whenListsSettled(QObject* scope, std::function<void()> done);

} // namespace Ui
