/*
 * Reads display values of the logged-in user from AppState and shapes them for labels.
 */
#include "UserCard.h"

#include "core/AppState.h"
#include "core/TextForm.h"

#include <QLabel>

namespace UserCard {

QString text(const char* key) {
    const Json& v = jsonAt(AppState::currentUser, key);
    if (v.is_null())
        return {};
    return v.is_string() ? qs(v.get<std::string>()) : TextForm::qOf(v);
}

QString initialOf(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("U");
    // A leading high surrogate takes two units, so the first code point is not split; a lone
    // surrogate keeps one.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}

void alignToStart(QLabel* label) {
    const Qt::Alignment side = label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(side | Qt::AlignAbsolute | Qt::AlignVCenter);
}

} // namespace UserCard
