#include "ListLoad.h"

void ListLoad::start(QObject* context, Api::Request request, std::function<void(Json&& reply)> apply,
                     std::function<void()> changed, std::function<void(const Api::Result&)> ended) {
    m_busy = true;
    if (changed)
        changed();
    const int ticket = m_sequence.next();
    Api::send(context, std::move(request),
              [this, ticket, apply = std::move(apply), changed = std::move(changed),
               ended = std::move(ended)](Api::Result& r) {
                  // A throwing apply sends this handler round again with Outcome::Error.
                  if (r.succeeded() && m_sequence.isLatest(ticket) && apply)
                      apply(std::move(r.reply));
                  m_busy = false;
                  if (changed)
                      changed();
                  if (ended)
                      ended(r);
              });
}
