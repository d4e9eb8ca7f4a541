#include "AppState.h"

// The remembered login lives in its own file: see the login screen's module.
std::optional<SavedCredentialsRecord> AppState::loadSavedCredentials() {
    return std::nullopt;
}

void AppState::saveCredentials(const QString&, const QString&, bool) {}
