#pragma once

#include "core/Json.h"
#include "ui/Dialog.h"

// The viewer of one deletion entry: its reason, guest, amount and who deleted it, and the archived
// copy of the deleted record as indented JSON. It reads only the entry's "snapshot",
// "reference_number", "id", "reason", "guest_name", "amount", "currency" and "user_name".
// A click outside it closes it, as does Escape, "✕" or "إغلاق".
class SnapshotPreviewDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit SnapshotPreviewDialog(const Json& entry, QWidget* parent = nullptr);

    // Opens the viewer over parent (modal, deleted when closed) and returns at once.
    static SnapshotPreviewDialog* openFor(QWidget* parent, const Json& entry);

    // The archived copy as the viewer shows it: JSON indented by two spaces, keys in their order.
    static QString snapshotText(const Json& entry);
};
