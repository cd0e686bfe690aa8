#pragma once
// The status check's tests: a shared data database outside the program folder, opened as at start-up, and
// scripted answers for the logoff warning and the Configure Database window.
#include "DataFixture.h"
#include "shell/frmLogoff.h"
#include "shell/shell.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace data_test {

// Runs one scripted action each time the logoff warning is shown, once it is on screen, and keeps what it
// showed. When the script has run out, "Use Local DB" is clicked (and the test fails).
class LogoffScript : public QObject {
public:
    using Action = std::function<void(frmLogoff&)>;
    LogoffScript() { qApp->installEventFilter(this); }
    ~LogoffScript() override { qApp->removeEventFilter(this); }
    void add(Action action) { m_actions.append(std::move(action)); }
    static void useLocalDatabase(frmLogoff& w) { w.cmdLocalDB->click(); }
    QStringList labels;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<frmLogoff*>(watched);
        if (window && event->type() == QEvent::Show) {
            labels << window->lblMessage->text();
            Action action = m_actions.isEmpty() ? Action([](frmLogoff& w) {
                ADD_FAILURE() << "logoff warning shown more often than scripted";
                w.cmdLocalDB->click();
            })
                                                : m_actions.takeFirst();
            QPointer<frmLogoff> guard(window);
            QTimer::singleShot(0, window, [guard, action] {
                if (guard) action(*guard);
            });
        }
        return false;
    }

private:
    QList<Action> m_actions;
};

class StatusTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_EQ(OpenControlDatabase().toInt(), 0);
        const QString folder = dir.path() + QStringLiteral("/shared/");
        ASSERT_TRUE(QDir().mkpath(folder));
        shared = folder + QStringLiteral("ReserveDB.mdb");
        ASSERT_TRUE(QFile::copy(programDir + QStringLiteral("ReserveDB.mdb"), shared));
        gstrConnectionString = jetString(shared);
        glngProviderID = ProviderJet40;
        gstrDataDir = shared;
        ASSERT_EQ(OpenDataConnection(), 0);
        gstrVersion = QStringLiteral("1.03.0014");
        setRow(QStringLiteral("Version"), gstrVersion);
        gstrMsgTitle = QStringLiteral("Main Menu");
        services.messages.shown.clear();
    }
    void TearDown() override
    {
        for (vb::Form* f : vb::Form::loadedForms()) delete f;
        DataTest::TearDown();
    }
    // Changes the program row of the shared database from another connection, as another copy would.
    void setRow(const QString& column, const QVariant& value) const
    {
        db::Connection other(jetString(shared));
        other.Execute(QStringLiteral("UPDATE INIFile SET ") + column + QStringLiteral(" = ?"), {value});
        other.Close();
    }
    // The shared database as the data connection again (the local-database path may have moved it).
    void reopenShared()
    {
        gstrConnectionString = jetString(shared);
        glngProviderID = ProviderJet40;
        gstrDataDir = shared;
        ASSERT_EQ(OpenDataConnection(), 0);
    }
    // What a user does when the warning offers the local database: "Use Local DB", then Return in the
    // Configure Database window.
    void expectLocalDatabasePath()
    {
        logoff.add(LogoffScript::useLocalDatabase);
        window.add([](frmDatabase& w) { click(w.cmdReturn); });
    }

    QString shared;
    LogoffScript logoff;
    WindowScript window;
};

inline QString maintenanceNotice(const QString& database = QStringLiteral(" Network Database."))
{
    return QStringLiteral("Maintenance is currently being performed on the") + database +
           QStringLiteral("\r\n\r\nPlease try again later.  If you continue to experience problems, please contact "
                          "Information Services.\r\n\r\n");
}

inline QString newerNotice(const QString& version)
{
    return QStringLiteral("A new version (V") + version +
           QStringLiteral(")  of the Reserve Study has been released.\r\n\r\nThis program version is V1.03.0014.\r\n\r\n");
}

// The warning's label for a notice.
inline QString warningLabel(const QString& notice)
{
    return QString(notice + QStringLiteral("Reserve Study will terminate automatically in 30 seconds."))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace data_test
