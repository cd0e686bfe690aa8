// The end of the program after real work: saves, a rollover into a new fiscal year, a component search and a
// deleted component leave rows in the program-wide recordsets, and the program's own File > Exit (the desktop's
// end of the program, which runs the end routine and exit()) must still end with status 0. Each run is a
// child process started afresh, half of them with glibc's per-thread cache of freed blocks turned off, which
// makes a write into freed memory at exit show as heap corruption.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/SearchScreen.h"
#include "main_window/main_window.h"
#include "shell/SetToolBar.h"

#include "platform/forms/Services.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace main_window_test;

namespace {

class ExitAfterWork : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        RefreshToolbar(*window, true, gintTabNumber);
    }

    // A step that did not do what it should: what the program said is shown with the death test's output.
    [[noreturn]] void stop(int code)
    {
        for (const auto& shown : services.messages.shown) std::fprintf(stderr, "shown: %s\n", qPrintable(shown.prompt));
        std::_Exit(code);
    }

    // What a user did in the session; every step must leave the program running.
    void work()
    {
        gvarSQLWildcard = QStringLiteral("%"); // as every opening of the data database sets it
        MainMenu& w = loadAndShow();
        pressToolbarKey(QStringLiteral("modify"));
        type(w.txtUnits, QStringLiteral("1,210"));
        type(w.txtInflationDues, QStringLiteral("3.50%")); // not below the inflation rate
        pressToolbarKey(QStringLiteral("save"));

        pressToolbarKey(QStringLiteral("new"));
        type(w.txtFYEndingDate, QStringLiteral("12/31/2012"));
        type(w.txtInflationRate, QStringLiteral("3.00%"));
        type(w.txtInflationDues, QStringLiteral("3.00%"));
        type(w.txtInterestRate, QStringLiteral("1.00%"));
        type(w.txtTaxRate, QStringLiteral("20.00%"));
        type(w.txtReserveBalance, QStringLiteral("$10,000.00"));
        type(w.txtUnits, QStringLiteral("40"));
        type(w.txtAnnualProvision, QStringLiteral("$5,000.00"));
        pressToolbarKey(QStringLiteral("save"));
        if (w.mstrReserveYear != QStringLiteral("2012")) stop(11);

        w.SSTab1->setCurrentIndex(1);
        QTimer::singleShot(0, [] {
            for (vb::Form* form : vb::Form::loadedForms())
                if (auto* s = qobject_cast<SearchScreen*>(form); s && s->isVisible()) {
                    s->SearchText->setText(QStringLiteral("Paint"));
                    s->cmdOption[2]->click(); // in the description
                }
        });
        pressToolbarKey(QStringLiteral("search"));
        if (w.txtComponent->text() != QStringLiteral("Paint")) stop(12);

        services.messages.script({vb::vbYes});
        pressToolbarKey(QStringLiteral("delete"));
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM [2012ReserveStudy] WHERE Component = 'Paint'")).toInt() != 0)
            stop(13);
        if (services.desktop.ends != 0) stop(14);
    }

    // File > Exit with the desktop's own end of the program, as start-up installs it.
    [[noreturn]] void exitAsTheProgramDoes()
    {
        SetDataConnectionCloser(CloseDataConnection);
        vb::SetEndOfProgramRoutine(CloseForEndOfProgram);
        vb::setDesktopService(nullptr);
        window->mnuExit_Click();
        std::_Exit(15); // Exit did not end the program
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, ExitAfterWork, ::testing::Range(0, 4));

TEST_P(ExitAfterWork, FileExitEndsWithStatusZero)
{
    // A child process started anew sees the allocator setting from its start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool noCache = GetParam() % 2 == 1;
    const char* const tunables = std::getenv("GLIBC_TUNABLES");
    const std::string kept = tunables ? tunables : "";
    if (noCache) setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    EXPECT_EXIT(
        {
            work();
            exitAsTheProgramDoes();
        },
        ::testing::ExitedWithCode(0), "");
    if (tunables) setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
}

} // namespace
