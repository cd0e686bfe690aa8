#pragma once
// A program folder of its own for each test: copies of the shipped control database, its installation settings
// and the shipped data database; the program-wide state as a fresh start finds it; test services; a per-user
// configuration folder inside the test folder; and scripted actions for the Configure Database window.
#include "core/ProgramLog.h"
#include "core/core.h"
#include "data/data.h"
#include "data/frmDatabase.h"
#include "main_window/MainMenu.h"
#include "support/SampleReserveSummary.h"
#include "main_window/main_window.h"
#include "support/TestServices.h"

#include "platform/db/Connection.h"
#include "platform/os/Registry.h"
#include "platform/os/UserSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace data_test {

// The databases as the build generated them (the program folder's copies change when the program runs).
inline const QString ShippedProgramDir = QStringLiteral(RS_TEST_BUILD_DIR "/shipped/");

// Runs one scripted action each time a Configure Database window is shown, once it is on screen. When the
// script has run out, the window is closed (and the test fails), so that no test hangs in a modal window.
class WindowScript : public QObject {
public:
    using Action = std::function<void(frmDatabase&)>;
    WindowScript() { qApp->installEventFilter(this); }
    ~WindowScript() override { qApp->removeEventFilter(this); }
    void add(Action action) { m_actions.append(std::move(action)); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<frmDatabase*>(watched);
        if (window && event->type() == QEvent::Show) {
            ++shown;
            Action action = m_actions.isEmpty() ? Action([](frmDatabase& w) {
                ADD_FAILURE() << "Configure Database window shown more often than scripted";
                w.close();
            })
                                                : m_actions.takeFirst();
            QPointer<frmDatabase> guard(window);
            QTimer::singleShot(0, window, [guard, action] {
                if (guard) action(*guard);
            });
        }
        return false;
    }

private:
    QList<Action> m_actions;
};

// What a user does in the window.
inline void choose(frmDatabase& w, const QString& description)
{
    const int index = w.cboDataProvider->findText(description);
    ASSERT_GE(index, 0) << description.toStdString();
    w.cboDataProvider->setCurrentIndex(index);
}
inline void type(QLineEdit* field, const QString& text) { field->setText(text); }
inline void click(QPushButton* button) { button->click(); }

class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programDir = dir.path() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(programDir));
        os::SetConfigFolder(dir.path() + QStringLiteral("/config"));
        for (const char* file : {"ReserveStudy.CFG", "ReserveStudy.ini", "ReserveDB.mdb"})
            ASSERT_TRUE(QFile::copy(ShippedProgramDir + QLatin1String(file), programDir + QLatin1String(file)))
                << file;
        // The main window loads during the opening; with a Reserve Summary to show it asks nothing.
        testing_support::AddSampleReserveSummary(programDir + QStringLiteral("ReserveDB.mdb"));
        gstrAppDir = programDir;
        gstrExeName = QStringLiteral("ReserveStudy");
        gstrTitle = QStringLiteral("Reserve Study");
        gstrVersion = QStringLiteral("1.00.0000");
        glngColorDisabled = 0xE6D8C1;
        glngColorEnabled = 0xFFFFFF;
        glngColorHighlight = 0xC0FFFF;
        gstrDBPassword.clear();
        StartNewLogRun();
        resetState();
    }

    void TearDown() override
    {
        resetState();
        StartNewLogRun();
        os::SetConfigFolder(QString());
    }

    // The program-wide state of a new start of the program.
    static void resetState()
    {
        CloseDataConnection();
        grsReserveParameters = db::Recordset();
        if (!gcnControl.isNothing()) gcnControl.Close();
        gcnControl = db::Connection();
        gdbControl = db::Connection();
        gINI = INIRecord{};
        gblnINIFileMode = false;
        gstrConnectionString.clear();
        gstrDataDir.clear();
        gstrNetworkDir.clear();
        gstrDBVersion.clear();
        glngProviderID = -1;
        gintSQLDialect = 0;
        gvarSQLWildcard = QVariant();
        gstrMsgTitle.clear();
        frmDatabase::resetWindowState();
    }

    QString controlPassword() const
    {
        QSettings ini(programDir + QStringLiteral("ReserveStudy.ini"), QSettings::IniFormat);
        return ini.value(QStringLiteral("ControlDatabase/Password")).toString();
    }
    db::Connection openControlFile() const
    {
        return db::Connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + programDir +
                              QStringLiteral("ReserveStudy.CFG;JET OLEDB:Database Password=") + controlPassword());
    }
    // Which providers the installation supports, as the build option would have made it.
    void setSupported(const QList<int>& ids) const
    {
        db::Connection cfg = openControlFile();
        cfg.Execute(QStringLiteral("UPDATE DataProviders SET IsSupported = False"));
        for (int id : ids) cfg.Execute(QStringLiteral("UPDATE DataProviders SET IsSupported = True WHERE ID = ?"), {id});
        cfg.Close();
    }
    // The part of start-up that opens the control database and settles the stored connection.
    static void openControl() { ASSERT_EQ(OpenControlDatabase().toInt(), 0); }

    // The connection string stored in the settings row (scrambled, by position), as the next start reads it.
    QString storedConnection() const
    {
        db::Connection cfg = openControlFile();
        db::Recordset rs = cfg.OpenRecordset(QStringLiteral("INI"));
        const QString stored = ScrambleText(rs.value(7).toString(), 1, 1);
        rs.Close();
        cfg.Close();
        return stored;
    }
    QString setting(const char* key) const
    {
        return os::GetSetting(gstrExeName, QStringLiteral("Directories"), QString::fromLatin1(key));
    }
    static QString label(int index) { return MainMenuForm()->lblDatabase[size_t(index)]->text(); }
    QString jetString(const QString& file) const
    {
        return ConnectionStringFor(ProviderJet40, file, QString(), QString(), QString(), QString());
    }
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& m : services.messages.shown) out << m.prompt;
        return out;
    }

    QTemporaryDir dir;
    QString programDir;
    testing_support::ServiceScope services;
};

} // namespace data_test
