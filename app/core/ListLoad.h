#pragma once

#include "Api.h"

#include <functional>

// The list-load pattern of every list and detail screen: the busy flag is set while a load runs
// (each load clears it when it ends, as loads are not serialised), only the newest load's reply is
// applied, a failure keeps what was shown, and nothing is applied once the screen has closed.
class ListLoad {
public:
    bool busy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

    // Sends the request; apply takes a successful reply of the newest load (it may throw on a
    // reply of the wrong shape: the data then stays as it was); changed runs after the busy flag
    // changes, to redraw. context is the screen: a reply after it has gone is dropped.
    // The reply is apply's own: it may move what it keeps out of it.
    void start(QObject* context, Api::Request request, std::function<void(Json&& reply)> apply,
               std::function<void()> changed, std::function<void(const Api::Result&)> ended = {});

private:
    LoadSequence m_sequence;
    bool m_busy = false;
};
