#pragma once

#include "Api.h"

#include <functional>
#include <memory>
#include <optional>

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

    // The same for a list that may be large: prepare turns the reply into the screen's data off the
    // UI thread (plain data in, plain data out: it reads no widget and no AppState; std::nullopt
    // keeps what is shown, a throw is a failure), and apply puts that data in place on the UI thread
    // in one short step. A reply that a newer load has superseded is not prepared at all.
    template <class Data>
    void start(QObject* context, Api::Request request, std::function<std::optional<Data>(Json&& reply)> prepare,
               std::function<void(Data&& data)> apply, std::function<void()> changed,
               std::function<void(const Api::Result&)> ended = {}) {
        request.prepare = [prepare = std::move(prepare)](Json&& reply) -> std::shared_ptr<void> {
            std::optional<Data> data = prepare(std::move(reply));
            if (!data)
                return nullptr;
            return std::make_shared<Data>(std::move(*data));
        };
        send(
            context, std::move(request),
            [apply = std::move(apply)](Api::Result& r) {
                if (r.prepared)
                    apply(std::move(*static_cast<Data*>(r.prepared.get())));
            },
            std::move(changed), std::move(ended));
    }

private:
    void send(QObject* context, Api::Request request, std::function<void(Api::Result&)> take,
              std::function<void()> changed, std::function<void(const Api::Result&)> ended);

    LoadSequence m_loads; // also asked by the workers that prepare replies
    bool m_busy = false;
};
