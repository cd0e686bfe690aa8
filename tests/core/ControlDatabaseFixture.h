#pragma once
// A program folder of its own for each test: copies of the shipped control database and installation settings
// file, the program-wide state reset, and a per-user configuration folder inside the test folder.
#include "support/TestServices.h"
#include "core/core.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace control_db_test {

// The databases as the build generated them (the program folder's copies change when the program runs).
inline const QString ShippedProgramDir = QStringLiteral(RS_TEST_BUILD_DIR "/shipped/");

class ControlDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programDir = dir.path() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(programDir));
        os::SetConfigFolder(dir.path() + QStringLiteral("/config"));
        ASSERT_TRUE(QFile::copy(ShippedProgramDir + QStringLiteral("ReserveStudy.CFG"), cfgFile()));
        ASSERT_TRUE(QFile::copy(ShippedProgramDir + QStringLiteral("ReserveStudy.ini"), iniFile()));
        gstrAppDir = programDir;
        gstrExeName = QStringLiteral("ReserveStudy");
        gstrTitle = QStringLiteral("Reserve Study");
        resetState();
    }

    void TearDown() override
    {
        closeControl();
        os::SetConfigFolder(QString());
    }

    static void closeControl()
    {
        if (!gcnControl.isNothing())
            gcnControl.Close();
        gcnControl = db::Connection();
        gdbControl = db::Connection();
    }

    static void resetState()
    {
        closeControl();
        gINI = INIRecord{};
        gblnINIFileMode = false;
        gstrControlDBFile.clear();
        gstrDBVersion.clear();
        gstrWebSite1.clear();
        gstrWebName1.clear();
        gstrWebSite2.clear();
        gstrWebName2.clear();
        gstrTechSupportEmail.clear();
        glngProviderID = -1;
        gstrConnectionString.clear();
        gstrDataDir.clear();
        gstrMsgTitle.clear();
    }

    QString cfgFile() const { return programDir + QStringLiteral("ReserveStudy.CFG"); }
    QString mdbFile() const { return programDir + QStringLiteral("ReserveStudy.mdb"); }
    QString iniFile() const { return programDir + QStringLiteral("ReserveStudy.ini"); }

    QString installation(const QString& key) const
    {
        return QSettings(iniFile(), QSettings::IniFormat).value(key).toString();
    }

    // A connection of the test's own to a control database file, with the installation password.
    db::Connection openFile(const QString& file) const
    {
        return db::Connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file +
                              QStringLiteral(";JET OLEDB:Database Password=") +
                              installation(QStringLiteral("ControlDatabase/Password")));
    }

    // Sets the stored (scrambled) text of one INI position, or Null.
    void setStoredINI(int position, const QVariant& plain, const QString& file = {}) const
    {
        db::Connection cn = openFile(file.isEmpty() ? cfgFile() : file);
        db::Recordset rs = cn.OpenRecordset(QStringLiteral("INI"));
        rs.MoveFirst();
        rs.setValue(position, plain.isNull() ? QVariant() : QVariant(ScrambleText(plain.toString(), 0, 1)));
        rs.Update();
        rs.Close();
        cn.Close();
    }

    QString storedINI(int position) const
    {
        db::Connection cn = openFile(cfgFile());
        db::Recordset rs = cn.OpenRecordset(QStringLiteral("INI"));
        rs.MoveFirst();
        const QString text = rs.value(position).toString();
        rs.Close();
        cn.Close();
        return text;
    }

    // Opens through the program and expects it to complete.
    void openControl()
    {
        const QVariant result = OpenControlDatabase();
        ASSERT_EQ(result.toInt(), 0);
    }

    // Expects OpenControlDatabase to end the program through the fatal-error report.
    void expectFatalOpen()
    {
        EXPECT_THROW(OpenControlDatabase(), vb::ProgramEnded);
        ASSERT_FALSE(services.messages.shown.isEmpty());
        EXPECT_TRUE(services.messages.shown.last().prompt.contains(QLatin1String("OpenControlDatabase")))
            << services.messages.shown.last().prompt.toStdString();
    }

    testing_support::ServiceScope services;
    QTemporaryDir dir;
    QString programDir;
};

} // namespace control_db_test
