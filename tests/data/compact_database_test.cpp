// Compacting the data database file: the month's backup beside it, the compacted database with every row,
// the reopened connection, and the cases that must leave the database exactly as it was.
#include "DataFixture.h"
#include "DataSeed.h"
#include "data/modCompact.h"

#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"

#include <QProcess>
#include <QRegularExpression>

using namespace data_test;

namespace {

const QString CompactError =
    QStringLiteral("There was an error compacting the database.  Please contact technical support for assistance.");

QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Compaction : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        services.clock.current = QDateTime(QDate(2012, 12, 15), QTime(10, 0));
        database = programDir + QStringLiteral("ReserveDB.mdb");
        backup = programDir + QStringLiteral("201212ReserveDB.mdb");
    }
    void open(const QString& connectionString)
    {
        openControl();
        gstrConnectionString = connectionString;
        glngProviderID = ProviderJet40;
        ASSERT_EQ(OpenDataConnection(), 0);
    }
    // Rows written and mostly deleted again, so the file has free pages that a compaction gives back.
    static void churn(int keep)
    {
        gcnData.Execute(QStringLiteral("CREATE TABLE Notes (ID INTEGER PRIMARY KEY, Note TEXT)"));
        gcnData.BeginTrans();
        for (int i = 1; i <= 300; ++i)
            gcnData.Execute(QStringLiteral("INSERT INTO Notes (ID, Note) VALUES (?, ?)"), {i, QString(2000, u'n')});
        gcnData.CommitTrans();
        gcnData.Execute(QStringLiteral("DELETE FROM Notes WHERE ID > ?"), {keep});
    }
    // Every row of the tables, as text, to compare two states of the database.
    static QStringList rows(db::Connection cn)
    {
        QStringList out;
        for (const QString& table : cn.catalog().Tables()) {
            db::Recordset rs = cn.OpenRecordset(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("]"));
            while (!rs.eof()) {
                QStringList fields;
                for (int i = 0; i < rs.FieldCount(); ++i) fields << rs.value(i).toString();
                out << table + QLatin1Char(':') + fields.join(u'|');
                rs.MoveNext();
            }
            rs.Close();
        }
        return out;
    }
    QStringList logged() const
    {
        QStringList out;
        QFile f(LogFilePath());
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
            out << line.left(line.indexOf(QStringLiteral(": ")));
        return out;
    }

    QString database;
    QString backup;
};

} // namespace

TEST_F(Compaction, LeavesTheMonthsBackupAsTheFileWasAndACompactedDatabaseWithTheSameRows)
{
    open(jetString(database));
    churn(20);
    const QStringList before = rows(gcnData);
    CloseDataConnection();
    const QByteArray old = contents(database);
    ASSERT_EQ(OpenDataConnection(), 0);
    StartNewLogRun();

    EXPECT_TRUE(rtnCompactDatabase(database));

    EXPECT_EQ(contents(backup), old);
    EXPECT_LT(QFileInfo(database).size(), old.size());
    ASSERT_TRUE(gcnData.isOpen());
    EXPECT_EQ(gcnData.DatabaseName(), database);
    EXPECT_EQ(rows(gcnData), before);
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
    const QStringList log = logged();
    const QStringList expected = {QStringLiteral("rtnCompactDatabase called"), QStringLiteral("Closing ADO Connections"),
                                  QStringLiteral("Creating a database backup file"), QStringLiteral("Compacting Database")};
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = log.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString();
    }
    // Nothing of the work is left beside the database.
    EXPECT_EQ(QDir(programDir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("ReserveDB")),
              (QStringList{QStringLiteral("201212ReserveDB.mdb"), QStringLiteral("ReserveDB.mdb")}));
}

TEST_F(Compaction, ASecondCompactionInTheSameMonthReplacesThatMonthsBackupOnly)
{
    ASSERT_TRUE(QFile::copy(database, programDir + QStringLiteral("201211ReserveDB.mdb")));
    const QByteArray november = contents(programDir + QStringLiteral("201211ReserveDB.mdb"));
    open(jetString(database));
    rtnCompactDatabase(database);
    churn(5);
    CloseDataConnection();
    const QByteArray beforeSecond = contents(database);
    ASSERT_EQ(OpenDataConnection(), 0);

    services.clock.current = QDateTime(QDate(2012, 12, 31), QTime(23, 0));
    rtnCompactDatabase(database);

    EXPECT_EQ(contents(backup), beforeSecond);
    EXPECT_EQ(contents(programDir + QStringLiteral("201211ReserveDB.mdb")), november);
    EXPECT_EQ(gcnData.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Notes")).toInt(), 5);
}

TEST_F(Compaction, ADatabaseHeldByAnotherConnectionIsRefusedAndLeftAsItWas)
{
    struct Holder {
        const char* name;
        std::function<std::function<void()>(const QString&)> hold; // returns the release
    };
    const Holder holders[] = {
        {"a second connection of this program",
         [](const QString& file) {
             auto cn = std::make_shared<db::Connection>(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
             return std::function<void()>([cn] { cn->Close(); });
         }},
        {"another program",
         [](const QString& file) {
             auto process = std::make_shared<QProcess>();
             process->setStandardInputFile(file);
             process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
             process->waitForStarted();
             return std::function<void()>([process] {
                 process->kill();
                 process->waitForFinished();
             });
         }},
    };
    open(jetString(database));
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        services.messages.shown.clear();
        CloseDataConnection();
        const QByteArray old = contents(database);
        ASSERT_EQ(OpenDataConnection(), 0);
        const std::function<void()> release = holder.hold(database);

        EXPECT_TRUE(rtnCompactDatabase(database));
        release();

        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(
            QStringLiteral("The database is in use by another connection and cannot be compacted now.")));
        EXPECT_FALSE(QFile::exists(backup));
        EXPECT_TRUE(gcnData.isOpen());
        CloseDataConnection();
        EXPECT_EQ(contents(database), old);
        ASSERT_EQ(OpenDataConnection(), 0);
    }
}

// A compaction or a backup cut off (a kill, a power cut) leaves its hidden working copy beside the database:
// the next opening or compaction removes it, but not one that a process still has open, nor anything else.
TEST_F(Compaction, WhatAnInterruptedCompactionLeftIsRemovedByTheNextOpeningOrCompaction)
{
    const QStringList leftovers = {QStringLiteral(".ReserveDB.mdb.compacting-0123456789ab"),
                                   QStringLiteral(".ReserveDB.mdb.compacting-0123456789ab-journal"),
                                   QStringLiteral(".201212ReserveDB.mdb.partial-abcdef012345")};
    const QStringList kept = {QStringLiteral(".ReserveDB.mdb.compacting-00000000cafe"), // open in a process
                              QStringLiteral(".ReserveDB.mdb.notes"), QStringLiteral(".Other.mdb.compacting-0123456789ab")};
    const auto hidden = [this] { return QDir(programDir).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")); };
    open(jetString(database));
    for (const bool atCompaction : {false, true}) {
        SCOPED_TRACE(atCompaction ? "the next compaction" : "the next opening");
        for (const QString& name : leftovers + kept) {
            QFile::remove(programDir + name);
            ASSERT_TRUE(QFile::copy(database, programDir + name)) << name.toStdString();
        }
        QProcess running;
        running.setStandardInputFile(programDir + kept.first());
        running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(running.waitForStarted());

        if (atCompaction)
            EXPECT_TRUE(rtnCompactDatabase(database));
        else
            EXPECT_EQ(OpenDataConnection(), 0);
        running.kill();
        running.waitForFinished();

        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(hidden(), expected);
        EXPECT_TRUE(gcnData.isOpen());
    }
}

// The program folder's database is a link to a shared file: that file is compacted where it lies, with its
// backup beside it, and the link stays, so this copy's later saves reach the file every copy uses.
TEST_F(Compaction, ADatabaseReachedThroughALinkIsCompactedWhereItLiesAndTheLinkStays)
{
    const QString sharedDir = programDir + QStringLiteral("../shared/");
    ASSERT_TRUE(QDir().mkpath(sharedDir));
    const QString shared = QFileInfo(sharedDir + QStringLiteral("Common.mdb")).absoluteFilePath();
    ASSERT_TRUE(QFile::rename(database, shared));
    ASSERT_TRUE(QFile::link(shared, database));
    open(jetString(database));
    churn(20);
    const QStringList before = rows(gcnData);
    CloseDataConnection();
    const qint64 sizeBefore = QFileInfo(shared).size();
    const QByteArray old = contents(shared);
    ASSERT_EQ(OpenDataConnection(), 0);

    EXPECT_TRUE(rtnCompactDatabase(database));

    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(database).isSymLink());
    EXPECT_EQ(QFileInfo(database).symLinkTarget(), shared);
    EXPECT_LT(QFileInfo(shared).size(), sizeBefore);
    EXPECT_EQ(contents(sharedDir + QStringLiteral("201212Common.mdb")), old);
    EXPECT_FALSE(QFileInfo::exists(backup));
    // What this copy writes next is in the shared file.
    gcnData.Execute(QStringLiteral("INSERT INTO Notes (ID, Note) VALUES (?, ?)"), {1000, QStringLiteral("after")});
    db::Connection other(jetString(shared));
    EXPECT_EQ(other.ExecuteScalar(QStringLiteral("SELECT Note FROM Notes WHERE ID = 1000")).toString(), QStringLiteral("after"));
    gcnData.Execute(QStringLiteral("DELETE FROM Notes WHERE ID = 1000"));
    EXPECT_EQ(rows(other), before);
    other.Close();
    EXPECT_EQ(QDir(sharedDir).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("201212Common.mdb"), QStringLiteral("Common.mdb")}));
}

// A save cut off at the start of its commit leaves a rollback journal whose header is still zeroed; SQLite
// ignores it, and so does the compaction. A transaction still open in another connection holds the file as before.
TEST_F(Compaction, AJournalWithAZeroedHeaderIsNoTransactionButAnOpenOneStillHoldsTheFile)
{
    open(jetString(database));
    churn(20);
    const QStringList before = rows(gcnData);
    const QString journal = database + QStringLiteral("-journal");
    const QString leftJournal = programDir + QStringLiteral("left-journal");
    {
        // The journal as a kill in the middle of that transaction leaves it.
        db::Connection writer(jetString(database));
        writer.BeginTrans();
        writer.Execute(QStringLiteral("UPDATE Notes SET Note = 'changed'"));
        ASSERT_TRUE(QFile::copy(journal, leftJournal));

        EXPECT_TRUE(rtnCompactDatabase(database));
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(
            QStringLiteral("The database is in use by another connection and cannot be compacted now.")));
        EXPECT_FALSE(QFile::exists(backup));
        writer.RollbackTrans();
        writer.Close();
    }
    // Its magic number and record count are not written yet (they are, at the start of the commit).
    const QByteArray header = contents(leftJournal).left(12);
    ASSERT_EQ(header, QByteArray(12, '\0'));

    services.messages.shown.clear();
    CloseDataConnection();
    ASSERT_TRUE(QFile::rename(leftJournal, journal));
    ASSERT_EQ(OpenDataConnection(), 0);
    EXPECT_TRUE(rtnCompactDatabase(database));
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(rows(gcnData), before);
}

TEST_F(Compaction, AFailureAtAnyStepLeavesTheDatabaseInPlaceAndSaysSo)
{
    // A protected file: compacted with the password its connection carries; a wrong program password fails.
    const QString secret = programDir + QStringLiteral("Secret.mdb");
    db::Connection::CreateDatabase(secret, QStringLiteral("s3cret"));
    {
        db::Connection seed(ConnectionStringFor(ProviderJet40, secret, QStringLiteral("s3cret"), {}, {}, {}));
        loadDataSeed(seed);
        seed.Close();
    }
    open(ConnectionStringFor(ProviderJet40, secret, QStringLiteral("s3cret"), {}, {}, {}));
    EXPECT_TRUE(rtnCompactDatabase(secret));
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_THROW(db::Connection(jetString(secret)), vb::VBError); // still protected

    CloseDataConnection();
    const QByteArray old = contents(secret);
    ASSERT_EQ(OpenDataConnection(), 0);
    gstrDBPassword = QStringLiteral("wrong");
    rtnCompactDatabase(secret);
    gstrDBPassword.clear();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(CompactError + QStringLiteral("\r\n\r\nThe database was left as it was.")));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation);
    EXPECT_TRUE(gcnData.isOpen());
    CloseDataConnection();
    EXPECT_EQ(contents(secret), old);
    EXPECT_EQ(contents(programDir + QStringLiteral("201212Secret.mdb")), old);

    // No file to copy (a connection without a data source): the message, and the connection opens again.
    services.messages.shown.clear();
    ASSERT_EQ(OpenDataConnection(), 0);
    rtnCompactDatabase(QString());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, CompactError);
    EXPECT_TRUE(gcnData.isOpen());
}

TEST_F(Compaction, AServerDatabaseIsNotTouched)
{
    open(jetString(database));
    glngProviderID = ProviderMySQL;
    const db::Connection before = gcnData;
    EXPECT_TRUE(rtnCompactDatabase(QString()));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Compaction applies to database files only; the server database was not changed."));
    EXPECT_TRUE(gcnData == before && gcnData.isOpen());
}

TEST(CompactionBackupName, IsTheMonthAndTheFileNameInTheSameFolder)
{
    const QDate december(2012, 12, 3);
    EXPECT_EQ(compaction::BackupPath(QStringLiteral("/d/ReserveDB.mdb"), december), QStringLiteral("/d/201212ReserveDB.mdb"));
    EXPECT_EQ(compaction::BackupPath(QStringLiteral("ReserveDB.mdb"), december), QStringLiteral("201212ReserveDB.mdb"));
    EXPECT_EQ(compaction::BackupPath(QStringLiteral("/a.b/c/x"), QDate(2013, 1, 31)), QStringLiteral("/a.b/c/201301x"));
}
