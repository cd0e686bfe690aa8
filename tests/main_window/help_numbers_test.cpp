// The help context number of every window of the program, on the real windows, leads to a topic of the help
// collection the build ships, and that topic is the window's.
#include "main_window/MainWindowFixture.h"

#include "data/frmDatabase.h"
#include "main_window/MainMenu.h"
#include "main_window/SearchScreen.h"
#include "reports/frmReports.h"
#include "shell/HelpTopics.h"
#include "shell/frmAbout.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTextDocument>

using namespace main_window_test;

namespace {

using HelpNumbers = MainWindowTest;

QString topicText(int helpContextID)
{
    const QString page = HelpTopicPage(QStringLiteral(RS_TEST_PROGRAM_DIR "/HelpFiles/ReserveStudy.html"), helpContextID);
    QFile file(page);
    if (page.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    return doc.toPlainText();
}

TEST_F(HelpNumbers, EveryWindowOpensItsOwnTopic)
{
    MainMenu& w = load();
    // The Reports window lists the reports and the Configure Database window the providers.
    RunSeedScript(controlDb, QStringLiteral("resources/control/50_Reports.sql"));
    QFile providers(SourcePath(QStringLiteral("resources/control/20_DataProviders.sql")));
    ASSERT_TRUE(providers.open(QIODevice::ReadOnly));
    for (const QString& sql : SeedStatements(QString::fromUtf8(providers.readAll()).replace(QStringLiteral("@RS_PROVIDER_IDS@"), QStringLiteral("2"))))
        controlDb.Execute(sql);
    frmReports reports;
    frmDatabase database;
    SearchScreen search;
    frmAbout about;
    const struct {
        const char* window;
        int number;
        const char* heading;
    } cases[] = {
        {"MainMenu", w.helpContextID(), "Main Menu window"},
        {"MainMenu field of tab 0", w.txtInflationRate->property("vbHelpContextID").toInt(), "Reserve Summary tab"},
        {"MainMenu field of tab 1", w.txtComponent->property("vbHelpContextID").toInt(), "Reserve Detail tab"},
        {"MainMenu field of tab 2", w.txtExpenseAmount->property("vbHelpContextID").toInt(), "Expense Items tab"},
        {"MainMenu field of tab 3", w.txtMinReserveBalance->property("vbHelpContextID").toInt(), "Dues Calculator tab"},
        {"frmReports", HelpContextOfWindow(&reports), "Reports window"},
        {"frmDatabase", HelpContextOfWindow(&database), "Configure Database window"},
        {"SearchScreen", HelpContextOfWindow(&search), "Search window"},
        {"frmAbout", HelpContextOfWindow(&about), "About window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_GT(c.number, 0);
        const QString text = topicText(c.number);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.heading))) << text.left(120).toStdString();
    }
    // The association selector has no number of its own: F1 there opens the window's topic.
    w.cboAssociations->setFocus();
    EXPECT_EQ(w.cboAssociations->property("vbHelpContextID").toInt(), 0);
}

} // namespace
