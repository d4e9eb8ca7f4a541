#include "ListLoad.h"

#include "OffThread.h"
#include "ui/BindSlices.h"

#include <memory>

void ListLoad::start(QObject* context, Api::Request request, std::function<void(Json&& reply)> apply,
                     std::function<void()> changed, std::function<void(const Api::Result&)> ended) {
    send(
        context, std::move(request),
        [apply = std::move(apply)](Api::Result& r) {
            if (apply)
                apply(std::move(r.reply));
        },
        std::move(changed), std::move(ended));
}

void ListLoad::send(QObject* context, Api::Request request, std::function<void(Api::Result&)> take,
                    std::function<void()> changed, std::function<void(const Api::Result&)> ended) {
    m_busy = true;
    if (changed)
        changed();
    const int ticket = m_loads.next();
    if (request.prepare)
        request.prepare = [prepare = std::move(request.prepare),
                           stillLatest = m_loads.latestCheck(ticket)](Json&& reply) -> std::shared_ptr<void> {
            // Superseded already: nothing of it will be shown.
            if (!stillLatest())
                return nullptr;
            return prepare(std::move(reply));
        };
    Api::send(
        context, std::move(request),
        [this, context, ticket, take = std::move(take), changed = std::move(changed),
         ended = std::move(ended)](Api::Result& r) {
            // A throwing take sends this handler round again with Outcome::Error.
            if (r.succeeded() && m_loads.isLatest(ticket) && take)
                take(r);
            m_busy = false;
            if (changed)
                changed();
            if (!ended)
                return;
            // A large list binds its rows in view over a few steps: the load has ended once they show.
            if (!Ui::listsBinding(context)) {
                ended(r);
                return;
            }
            // The result is this handler's own (a superseded reply still holds its whole list):
            // kept until then, and freed off the UI thread after.
            auto kept = std::make_shared<Api::Result>(std::move(r));
            Ui::whenListsSettled(context, [ended, kept] {
                ended(*kept);
                OffThread::release(std::move(*kept));
            });
        });
}
