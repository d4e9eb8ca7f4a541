#pragma once

#include "ui/Dialog.h"

#include <functional>
#include <memory>

class SettingsAndLanguageDialogState;

// Who is logged in, the display language and logout. The one dialog that follows the language for
// its own direction, so it turns with a switch made inside it and stays open.
class SettingsAndLanguageDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit SettingsAndLanguageDialog(std::function<void()> onLogoutRequested, QWidget* parent = nullptr);
    ~SettingsAndLanguageDialog() override;

    QString selectedLocale() const;

    void _changeLanguage(const QString& code);

private:
    void refreshView();

    std::function<void()> m_onLogoutRequested;
    std::unique_ptr<SettingsAndLanguageDialogState> d;
};
