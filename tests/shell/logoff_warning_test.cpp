// The logoff warning: its notice and countdown sentence, the countdown that ends the program with the databases
// closed in order, LOGOFF and the close box, and "Use Local DB" handing control back.
#include "data/DataFixture.h"
#include "shell/frmLogoff.h"
#include "shell/shell.h"

#include "platform/forms/ShowModal.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace data_test;

namespace {

// The tests run the logoff warning without waiting for real time: they stop Timer1 and call its
// handler by hand, thirty ticks of 1000 filling the bar to 30000. ShowLogoffWarning blocks while
// its window is open, so onWarning stores an action first and ShowFilter runs it from inside the
// window's event loop. The end of the program appears as a vb::ProgramEnded exception and a count
// in services.desktop.ends. A database closer and UnloadProbe write into a list that shows the
// order of closing.
class LogoffTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        gstrMsgText = QStringLiteral("Maintenance notice.\r\n\r\n");
        gcnData = db::Connection(jetString(programDir + QStringLiteral("ReserveDB.mdb")));
    }
    void TearDown() override
    {
        // The closer set by a test refers to a list local to that test, which is gone by now, so
        // it is removed before anything can call it.
        SetDatabaseCloser(QStringLiteral("probe"), {});
        for (vb::Form* f : vb::Form::loadedForms()) delete f;
        DataTest::TearDown();
    }
    // Runs the action on the next logoff warning once it is on screen.
    void onWarning(std::function<void(frmLogoff&)> action) { m_next = std::move(action); }

private:
    // Watches the events of the whole application, because the window is created inside
    // ShowLogoffWarning and the test has no pointer to it beforehand.
    class ShowFilter : public QObject {
    public:
        explicit ShowFilter(std::function<void(frmLogoff&)>& next) : m_next(next) { qApp->installEventFilter(this); }
        ~ShowFilter() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* window = qobject_cast<frmLogoff*>(watched);
            if (window && event->type() == QEvent::Show && m_next) {
                QPointer<frmLogoff> guard(window);
                // The zero timer puts the action off until the Show event has been handled and the
                // event loop runs again. Emptying m_next makes it run once, even if the window is
                // shown again.
                QTimer::singleShot(0, window, [guard, action = std::exchange(m_next, {})] {
                    if (guard) action(*guard);
                });
            }
            return false;
        }

    private:
        std::function<void(frmLogoff&)>& m_next;
    };
    std::function<void(frmLogoff&)> m_next;
    // Declared after m_next, which it refers to, so it is created later and destroyed earlier.
    ShowFilter m_filter{m_next};
};

// A loaded window that notes, when it is unloaded, what was closed by then.
class UnloadProbe : public vb::Form {
public:
    explicit UnloadProbe(QStringList& events) : vb::Form(QStringLiteral("frmProbe")), m_events(events) {}

protected:
    // Leaves the cancel flag alone, so the probe never holds up the unloading.
    void queryUnload(bool&, int unloadMode) override
    {
        m_events << QStringLiteral("unload %1, data %2").arg(unloadMode).arg(gcnData.isNothing() ? "closed" : "open");
    }

private:
    QStringList& m_events;
};

} // namespace

TEST_F(LogoffTest, ShowsTheNoticeWithTheCountdownSentence)
{
    const struct {
        QString notice, label;
    } cases[] = {
        {QStringLiteral("Maintenance notice.\r\n\r\n"),
         QStringLiteral("Maintenance notice.\n\nReserve Study will terminate automatically in 30 seconds.")},
        // A notice without line breaks runs straight into the title.
        {QStringLiteral("Notice."), QStringLiteral("Notice.Reserve Study will terminate automatically in 30 seconds.")},
    };
    for (const auto& c : cases) {
        // Set before the window is constructed, because the label takes its text then.
        gstrMsgText = c.notice;
        frmLogoff w;
        EXPECT_EQ(w.lblMessage->text(), c.label);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Logoff Warning"));
        EXPECT_EQ(w.ProgressBar1->minimum(), 0);
        EXPECT_EQ(w.ProgressBar1->maximum(), 30000);
        EXPECT_EQ(w.ProgressBar1->value(), 0);
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_EQ(w.Timer1->interval(), 1000);
        // The window is never shown here, so isVisible would be false; isVisibleTo asks whether
        // the button would appear with it.
        EXPECT_TRUE(w.cmdLocalDB->isVisibleTo(&w));
        EXPECT_EQ(w.cmdLogoff->text(), QStringLiteral("LOGOFF"));
        EXPECT_EQ(w.cmdLocalDB->text(), QStringLiteral("Use Local DB"));
    }
}

TEST_F(LogoffTest, ThirtyTicksEndTheProgramWithTheDatabasesClosedInOrder)
{
    QStringList events;
    SetDatabaseCloser(QStringLiteral("probe"), [&events] {
        events << QStringLiteral("close all, data %1").arg(gcnData.isNothing() ? "closed" : "open");
    });
    new UnloadProbe(events);
    frmLogoff w;
    w.Timer1->stop(); // the test's ticks stand in for the timer
    EXPECT_EQ(events, QStringList{QStringLiteral("close all, data open")}) << "loading closes the databases";
    // Twenty-nine ticks bring the bar to 29000 without ending anything; the thirtieth is made
    // separately below.
    for (int tick = 1; tick < 30; ++tick) w.Timer1_Timer();
    EXPECT_EQ(w.ProgressBar1->value(), 29000);
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_TRUE(w.lblMessage->text().endsWith(QStringLiteral("in 30 seconds."))) << "the sentence does not count down";

    // A value other than 0, so that the check below proves the ending resets it.
    gintReturn = 5;
    EXPECT_THROW(w.Timer1_Timer(), vb::ProgramEnded);
    EXPECT_EQ(w.ProgressBar1->value(), 30000);
    // The first entry comes from loading. The last tick runs the closer again while the data
    // connection is open, then closes that connection, and only then unloads the windows.
    EXPECT_EQ(events, (QStringList{QStringLiteral("close all, data open"), QStringLiteral("close all, data open"),
                                   QStringLiteral("unload 1, data closed")}));
    EXPECT_TRUE(gcnData.isNothing());
    EXPECT_EQ(gintReturn, 0);
    EXPECT_EQ(services.desktop.ends, 1);
}

TEST_F(LogoffTest, LogoffTheCloseBoxAndTheCountdownEndTheModalWarning)
{
    const struct {
        const char* what;
        std::function<void(frmLogoff&)> action;
    } cases[] = {
        {"LOGOFF", [](frmLogoff& w) { w.cmdLogoff->click(); }},
        {"close box", [](frmLogoff& w) { w.close(); }},
        {"countdown", [](frmLogoff& w) {
             w.Timer1->stop();
             for (int tick = 0; tick < 30; ++tick) w.Timer1_Timer();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before closed the connection, so each one opens its own.
        gcnData = db::Connection(jetString(programDir + QStringLiteral("ReserveDB.mdb")));
        QStringList unloads;
        QPointer<vb::Form> probe(new UnloadProbe(unloads));
        services.desktop.ends = 0;
        onWarning(c.action);
        EXPECT_THROW(ShowLogoffWarning(), vb::ProgramEnded);
        EXPECT_EQ(services.desktop.ends, 1);
        EXPECT_TRUE(gcnData.isNothing());
        EXPECT_EQ(gintReturn, 0);
        // No event loop runs at this point, so windows marked for later deletion are deleted here;
        // otherwise the probe's pointer would not be null yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(probe.isNull()) << "every window is unloaded";
        EXPECT_EQ(unloads, QStringList{QStringLiteral("unload 1, data closed")});
        EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmLogoff")));
    }
}

TEST_F(LogoffTest, UseLocalDatabaseReturnsWithTheControlDatabaseOpenAgain)
{
    bool timerStopped = false;
    int barValue = -1;
    onWarning([&](frmLogoff& w) {
        w.Timer1->stop();
        w.Timer1_Timer();
        w.Timer1_Timer();
        EXPECT_FALSE(gdbControl.isOpen()) << "the warning closed the control database";
        // Two ticks have moved the bar to 2000 and the timer runs again, so a stopped timer and a
        // bar at 0 can only come from the button.
        w.Timer1->start();
        w.cmdLocalDB->click();
        // Noted inside the action, while the window still exists; it is no longer loaded once
        // ShowLogoffWarning returns.
        timerStopped = !w.Timer1->isActive();
        barValue = w.ProgressBar1->value();
    });
    ASSERT_EQ(OpenControlDatabase().toInt(), 0);
    gintReturn = 0;
    ShowLogoffWarning();
    // The caller tells the outcomes apart by this value: -1 for the local database, while an
    // ending leaves 0.
    EXPECT_EQ(gintReturn, -1);
    EXPECT_TRUE(timerStopped);
    EXPECT_EQ(barValue, 0);
    EXPECT_TRUE(gdbControl.isOpen());
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_FALSE(gcnData.isNothing()) << "the data connection is the caller's";
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmLogoff")));
}
