#pragma once

#include "ui/Tokens.h"

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

class LoginScreenState;

// The first screen of every run and the one the root returns to after logout: staff sign in with
// e-mail and password; the server-address dialog opens from its settings button.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(std::function<void()> onLoginSuccess, QWidget* parent = nullptr);
    ~LoginScreen() override;

    const std::function<void()>& onLoginSuccess() const { return m_onLoginSuccess; }

    // The tones its widgets take: the start's style sheet carries these tones' rules alone.
    static constexpr std::initializer_list<Ui::Tone> kTones = {Ui::Tone::Neutral, Ui::Tone::Accent, Ui::Tone::Yellow,
                                                               Ui::Tone::Danger};

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The remembered login has been read (after the first frame) and put in the fields the user
    // had not changed; also when there was none.
    void rememberedLoginRead();

private:
    std::function<void()> m_onLoginSuccess;
    std::unique_ptr<LoginScreenState> m_state;
};
