#include "ScreenFactory.h"

#include "GlobalAppErrorView.h"
#include "Guard.h"

namespace ScreenFactory {

namespace {
std::map<QString, Builder>& registry() {
    static std::map<QString, Builder> r;
    return r;
}
} // namespace

QWidget* build(const Builder& builder, QWidget* parent) {
    try {
        return builder(parent);
    } catch (...) {
        GlobalAppErrorView::Details d{Guard::describe(std::current_exception()), Guard::currentStackTrace()};
        return new GlobalAppErrorView(std::move(d), parent);
    }
}

void registerScreen(const QString& key, Builder builder) {
    registry()[key] = std::move(builder);
}

bool hasScreen(const QString& key) {
    return registry().count(key) > 0;
}

QWidget* buildRegistered(const QString& key, QWidget* parent) {
    auto it = registry().find(key);
    if (it == registry().end())
        return nullptr;
    return build(it->second, parent);
}

} // namespace ScreenFactory
