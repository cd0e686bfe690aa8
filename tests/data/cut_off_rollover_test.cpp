// What a rollover on the MariaDB test server leaves when it is cut off (its session ends, as a kill of the
// program ends it): the next opening drops the working tables it never filled, gives a filled one (a kill after
// the commit) its own name or its rows to the table of that name, and leaves alone one that a live copy holds.
#include "DataFixture.h"
#include "DataSeed.h"

#include "support/DbScratch.h"
#include "support/SampleReserveSummary.h"

#include "platform/db/Catalog.h"

#include <QFile>
#include <QRegularExpression>

using namespace data_test;

TEST_F(DataTest, TheNextServerOpeningFinishesWhatACutOffRolloverLeft)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection setup = scratch.open();
    loadDataSeed(setup);
    testing_support::AddSampleReserveSummary(setup);
    // The year tables have every column the program reads (an opening refuses a file whose tables lack one); the
    // rows give the first three.
    const auto table = [&setup](const QString& name, const QString& columns, const QList<QVariantList>& rows) {
        setup.Execute(QStringLiteral("CREATE TABLE [") + name + QStringLiteral("] (") + columns + QStringLiteral(")"));
        QStringList names;
        for (const QString& column : columns.split(QStringLiteral(", ")).mid(0, 3)) names << column.section(u' ', 0, 0);
        for (const QVariantList& row : rows)
            setup.Execute(QStringLiteral("INSERT INTO [") + name + QStringLiteral("] (") + names.join(QStringLiteral(", ")) +
                              QStringLiteral(") VALUES (?, ?, ?)"),
                          row);
    };
    const QString items = QStringLiteral("AssociationID INTEGER, ExpenseItem TEXT(255), ExpenseAmount CURRENCY, "
                                         "AccountNumber DOUBLE, Unit INTEGER2, LastUpdate DATETIME");
    // Cut off before the commit: made, never filled.
    table(QStringLiteral("2012ExpenseItems_rollover_0000000a"), items, {});
    // Cut off after the commit, before the rename: the year's components are there.
    table(QStringLiteral("2012ReserveStudy_rollover_0000000b"),
          QStringLiteral("AssociationID INTEGER, Component TEXT(255), ID LONG, Sequence INTEGER2, AccountNumber DOUBLE, "
                         "EstReplacementCost CURRENCY, YearNew INTEGER2, EstUsefulYears INTEGER2, EstRemainYears INTEGER2, "
                         "LastUpdate DATETIME"),
          {{7, QStringLiteral("Roof"), 1}, {7, QStringLiteral("Fence"), 2}});
    // The same, while another copy made the year's table meanwhile: the rows join it.
    const QString income = QStringLiteral("AssociationID INTEGER, IncomeItem TEXT(255), IncomeAmount CURRENCY, "
                                          "AccountNumber DOUBLE, Unit INTEGER2, LastUpdate DATETIME");
    table(QStringLiteral("2012IncomeItems"), income, {{7, QStringLiteral("Dues"), 100.0}});
    table(QStringLiteral("2012IncomeItems_rollover_0000000c"), income, {{9, QStringLiteral("Laundry"), 25.5}});
    // A rollover under way in a live copy: its lock is held.
    table(QStringLiteral("2013ExpenseItems_rollover_0000000d"), items, {});
    db::Connection live = scratch.open();
    ASSERT_TRUE(HoldPerYearWorkingTable(live, QStringLiteral("2013ExpenseItems_rollover_0000000d")));
    // A table of another program that only looks alike.
    table(QStringLiteral("2012ExpenseItems_rollover_notes"), items, {});

    openControl();
    gstrConnectionString = scratch.connectionString();
    glngProviderID = ProviderMySQL;
    ASSERT_EQ(OpenDataConnection(), 0);

    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    QStringList years = db::Catalog(setup).Tables().filter(QRegularExpression(QStringLiteral("^201[23]")));
    EXPECT_EQ(years, (QStringList{QStringLiteral("2012ExpenseItems_rollover_notes"), QStringLiteral("2012IncomeItems"),
                                  QStringLiteral("2012ReserveStudy"),
                                  QStringLiteral("2013ExpenseItems_rollover_0000000d")}));
    EXPECT_EQ(setup.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [2012ReserveStudy] WHERE AssociationID = 7")).toInt(),
              2);
    EXPECT_EQ(setup.ExecuteScalar(QStringLiteral("SELECT SUM(IncomeAmount) FROM [2012IncomeItems]")).toDouble(), 125.5);
    QFile logFile(LogFilePath());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("What an interrupted rollover left: dropped 2012ExpenseItems_rollover_0000000a")))
        << log.toStdString().substr(0, 2000);

    // Once the live copy is gone, the next opening drops its table too.
    live.Close();
    ASSERT_EQ(OpenDataConnection(), 0);
    years = db::Catalog(setup).Tables().filter(QRegularExpression(QStringLiteral("^2013")));
    EXPECT_TRUE(years.isEmpty()) << years.join(u' ').toStdString();
    setup.Close();
}
