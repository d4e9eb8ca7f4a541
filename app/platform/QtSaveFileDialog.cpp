#include "QtSaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

namespace platform {

QString QtSaveFileDialog::toQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            entries << description;
        else
            entries << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

void QtSaveFileDialog::ask(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter,
                           int timeoutMs, Done done) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(toQtFilter(filter));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir(desktop).exists())
        desktop = QDir::homePath();
    dialog->setDirectory(desktop);
    dialog->selectFile(proposedName);

    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& file) {
        if (*answered)
            return;
        *answered = true;
        done(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
        if (*answered)
            return;
        *answered = true;
        done(std::nullopt);
    });
    if (timeoutMs > 0) {
        // An answer after the limit would have no effect: the dialog goes rather than take one.
        auto* limit = new QTimer(dialog);
        limit->setSingleShot(true);
        QObject::connect(limit, &QTimer::timeout, dialog, &QFileDialog::reject);
        limit->start(timeoutMs);
    }
    dialog->open();
}

} // namespace platform
