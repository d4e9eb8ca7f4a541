#pragma once

#include <QWidget>
#include <memory>

class ComplaintsTabState;

// Guest complaints and suggestions: the list with each one's status and the management's reply, a
// new complaint, and the reply and status of one.
class ComplaintsTab : public QWidget {
    Q_OBJECT
public:
    explicit ComplaintsTab(QWidget* parent = nullptr);
    ~ComplaintsTab() override;

signals:
    // A load of the complaints has ended (whatever its outcome) and the tab has been redrawn.
    void complaintsLoaded();
    // A create or reply request has ended and its busy state is cleared.
    void changeEnded();

private:
    std::unique_ptr<ComplaintsTabState> d;
    friend class ComplaintsTabState;
};
