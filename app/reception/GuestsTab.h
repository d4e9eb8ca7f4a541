#pragma once

#include "core/Json.h"

#include <QString>
#include <QWidget>
#include <memory>

class GuestsTabState;

// The reception's guest registry: the hotel's guests as cards, searched through the back-end, with
// the guest form (add, edit), deletion, a guest's past stays and a new booking for a guest.
class GuestsTab : public QWidget {
    Q_OBJECT
public:
    explicit GuestsTab(QWidget* parent = nullptr);
    ~GuestsTab() override;

    // The registry's own amount text: none → "0"; a whole number with thousands commas ("1,500"),
    // any other with two decimals and no commas ("1500.50"); a value that is no number → "0".
    static QString formatNumber(const Json& value);

signals:
    // A load of the guests has ended (whatever its outcome) and the cards have been redrawn.
    void guestsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<GuestsTabState> d;
    friend class GuestsTabState;
};
