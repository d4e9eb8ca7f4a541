#pragma once

#include <QString>

class QLabel;

// What the sidebar footer and the settings dialog show of the logged-in user.
namespace UserCard {

// A user key for display: empty when missing or none, texts as they are, anything else in its
// text form.
QString text(const char* key);

// The first character of the name (a whole code point), "U" without a name.
QString initialOf(const QString& name);

// A name from the user record may be Latin text: keep it at the start side of the reading
// direction instead of the side its own script would pick.
void alignToStart(QLabel* label);

} // namespace UserCard
