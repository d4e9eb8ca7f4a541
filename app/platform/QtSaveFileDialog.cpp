#include "QtSaveFileDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace platform {

namespace {

// The toolkit's save dialog, asking before it replaces a file without a nested event loop. The
// toolkit's own question runs one inside accept(): whatever ran in it (a timer, a reply, a closing
// screen) could delete the dialog under the question, and the program with it.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        const QFileInfo chosen(files.size() == 1 ? files.first() : QString());
        if (files.size() != 1 || !chosen.exists() || chosen.isDir()) {
            QFileDialog::accept(); // a new name, or a folder to open: no question
            return;
        }
        askReplace(chosen.fileName());
    }

private:
    void askReplace(const QString& name) {
        if (m_question)
            return;
        // The toolkit's own words, as in the rest of its dialog.
        auto* question = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                         QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(name),
                                         QMessageBox::Yes | QMessageBox::No, this);
        question->setObjectName(QStringLiteral("replaceFileQuestion"));
        question->setDefaultButton(QMessageBox::No);
        question->setAttribute(Qt::WA_DeleteOnClose);
        m_question = question;
        connect(question, &QMessageBox::finished, this, [this, question] {
            // No (or Escape) leaves the dialog open for another name.
            if (question->clickedButton() == question->button(QMessageBox::Yes))
                QFileDialog::accept(); // it does not ask again: DontConfirmOverwrite
        });
        question->open();
    }

    QPointer<QMessageBox> m_question;
};

} // namespace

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
                           int /*timeoutMs*/, Done done) {
    // No time limit: this dialog is the user's while they work in it (a limit belongs to a dialog
    // run in a child process, whose late answer is ignored).
    auto* dialog = new SaveDialog(parent, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The toolkit's own dialog, whose replace question SaveDialog asks.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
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
    dialog->open();
}

} // namespace platform
