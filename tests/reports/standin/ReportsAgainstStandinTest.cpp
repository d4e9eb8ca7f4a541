// The reports tab and its statement dialog against the running stand-in: an accountant signs in,
// reads the month's statement, previews it, prints it and saves it as PDF.
#include "MessageBars.h"
#include "PrintingTestSupport.h"
#include "StandinProcess.h"
#include "Wait.h"
#include "ui/ModalLayer.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "finance/AccountingStatementPrintDialog.h"
#include "finance/ReportsTab.h"
#include "ui/Bidi.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Signs in with the login request itself and keeps the session as the login screen would.
bool signIn(const char* email) {
    Api::Request login = Api::post(QStringLiteral("/auth/login"),
                                   Json{{"email", email}, {"password", ss(StandinProcess::samplePassword(email))}});
    login.withAuth = false;
    login.decode = Api::Decode::First;
    login.test = Api::Test::StatusSuccess;
    QObject context;
    std::optional<bool> done;
    Api::send(&context, login, [&](const Api::Result& r) {
        done = r.succeeded() && jsonAt(r.reply, "token").is_string();
        if (*done) {
            AppState::authToken = qs(jsonAt(r.reply, "token").get<std::string>());
            AppState::currentUser = jsonAt(r.reply, "user");
        }
    });
    return StandinProcess::waitFor([&] { return done.has_value(); }, 10000) && *done;
}

TEST(ReportsAgainstStandin, AnAccountantReadsPreviewsPrintsAndSavesTheStatement) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StandinProcess standin;
    ASSERT_TRUE(standin.start({"--quiet"})) << standin.standardError().toStdString();
    AppState::resetForTests();
    MessageBar::resetForTests();
    AppState::apiUrl = standin.apiUrl();
    ASSERT_TRUE(signIn("accountant@yasmin-hotel.test"));
    DesktopFakes desktop(dir.path());
    FakeSaveFileDialog* save = desktop.saveDialog;
    FakeFileOpener* files = desktop.files;

    QWidget window;
    window.resize(1300, 900);
    window.show();
    AppState::navigatorKey = &window;
    auto* tab = new ReportsTab(&window);
    tab->resize(1300, 900);
    tab->show();

    // The sample hotel's month, with its movements and totals.
    auto* ledger = tab->findChild<Ui::RowTable*>(QStringLiteral("reportsLedger"));
    ASSERT_NE(ledger, nullptr);
    WAIT_TRUE(ledger->rowCount() > 0, 10000);
    const QDate today = QDate::currentDate();
    const QString first = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd"));
    auto read = [&](QWidget* root, const char* name) {
        return Ui::plain(root->findChild<QLabel*>(QLatin1String(name))->text());
    };
    EXPECT_EQ(read(tab, "reportsHotel"), QStringLiteral("فندق الياسمين الدمشقي"));
    EXPECT_EQ(read(tab, "reportsRibbonPeriod"), QStringLiteral("الفترة: ") + first + QStringLiteral(" ⬅️ ") + last);
    EXPECT_EQ(read(tab, "reportsRibbonCount"), QStringLiteral("عدد العمليات: %1").arg(ledger->rowCount()));

    // The preview, then a print (no browser yet: the print page goes to the default program).
    tab->findChild<QAbstractButton*>(QStringLiteral("reportsPrint"))->click();
    auto* dialog = qobject_cast<AccountingStatementPrintDialog*>(ModalLayer::activeDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(read(dialog, "statementHotel"), QStringLiteral("فندق الياسمين الدمشقي"));
    dialog->findChild<QAbstractButton*>(QStringLiteral("statementPrint"))->click();
    ASSERT_EQ(files->opened.size(), 1);
    EXPECT_TRUE(files->opened[0].endsWith(QLatin1String(".html")));

    // Saved as PDF by the browser (a stand-in script here: the real one's renders are the printing
    // tests' and take long on a busy machine).
    const QString browser = writeFakeBrowser(dir.path(), QStringLiteral("browser"), QStringLiteral("pdf"));
    desktop.useBrowser(browser);
    const QString chosen = dir.filePath(QStringLiteral("statement.pdf"));
    save->answer = chosen;
    dialog->findChild<QAbstractButton*>(QStringLiteral("statementSave"))->click();
    WAIT_TRUE(!MessageBar::shownTexts().isEmpty(), 30000);
    EXPECT_EQ(lastShownBar(),
              (ShownBar{savedFileText(QStringLiteral("✓ تم حفظ كشف الحساب بنجاح في:"), chosen), Ui::Tone::Success}));
    EXPECT_EQ(save->proposedNames.value(0),
              QStringLiteral("كشف_حساب_") + first + QLatin1Char('_') + last + QStringLiteral(".pdf"));
    EXPECT_TRUE(recordedArguments(browser).contains(QStringLiteral("--print-to-pdf=") + chosen));
    QFile pdf(chosen);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));

    delete dialog;
    delete tab;
    AppState::navigatorKey = nullptr;
    MessageBar::resetForTests();
    AppState::resetForTests();
}

} // namespace
