// The projection on a real SQLite data database: ReserveOutput cell by cell against a calculation written
// out here on plain integers and doubles, the monthly expense total, the checks before a generation and its
// warnings.
#include "StudyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/db/Catalog.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine_test;
using vb::Currency;

namespace {

// --- The independent calculation: money as int64 ten-thousandths, rounded half to even. ---
std::int64_t Ticks(double value) { return std::int64_t(std::nearbyint(value * 10000.0)); }
// The inverse of Ticks: 10000 ticks are 1. Calculate keeps its amounts in ticks and goes through a
// double just for a multiplication or a power, so the places where it calls Ticks are exactly the
// places where the projection is expected to round.
double Value(std::int64_t ticks) { return double(ticks) / 10000.0; }

// Holds the expected cells in ticks. The last index is the year, 1 to 30, so slot 0 stays zero.
// The first index of rows is the Type number stored in ReserveOutput; component rows, Type 1, are
// looked up by ID instead.
struct Expected {
    std::map<std::int32_t, std::array<std::int64_t, 31>> components;  // by ID
    std::array<std::array<std::int64_t, 31>, 9> rows{};               // kinds 2..8
};

// Fills the cells in the order they depend on each other: replacement costs feed kind 2, expenses
// and dues add up to kind 4, and the balance chain at the end needs both. Apart from parsing text
// with Currency::fromString it works on plain numbers, so an error in the engine's arithmetic
// cannot appear on both sides of a comparison.
Expected Calculate(const Parameters& p, const QList<Component>& components, std::int64_t monthlyExpense,
                   std::int64_t monthlyDues, int units)
{
    Expected e;
    const float r = float(p.inflation);
    for (const Component& c : components) {
        std::array<std::int64_t, 31> years{};
        // The first replacement falls in the year after the remaining years have run out: remain 3
        // gives year 4, and with 10 useful years 14 and 24 follow. Remain 30 gives year 31, which
        // the loop never reaches, so that component keeps a row of zeros.
        int next = c.remain + 1;
        for (int y = 1; y <= 30; ++y) {
            if (y != next) continue;
            float cost = float(Value(Currency::fromString(QString::fromLatin1(c.cost)).ticks()));
            // Year y carries y - 1 increases, so year 1 has none. Each increase is computed in
            // double and cut back to single precision before the next; a single power of 1 + r, or
            // a double kept throughout, could end on other last digits.
            for (int step = 1; step < y; ++step) cost = float(double(cost) * double(r) + double(cost));
            years[y] = Ticks(double(cost));
            next = y + c.useful;
        }
        e.components[c.id] = years;
        // Costs are positive in the component rows but subtracted here, so kind 2 is a negative
        // total that can simply be added to a balance.
        for (int y = 1; y <= 30; ++y) e.rows[2][y] -= years[y];
    }
    // Expenses are held as negative yearly amounts and dues as positive ones, which makes the
    // contribution of kind 4 a plain sum.
    std::int64_t expense = -12 * monthlyExpense;
    std::int64_t dues = monthlyDues * units * 12;
    for (int y = 1; y <= 30; ++y) {
        e.rows[7][y] = expense;
        e.rows[8][y] = dues;
        e.rows[4][y] = expense + dues;
        // The increase is rounded to a ten-thousandth before it is added, so the rounding of one
        // year carries into the next. It comes after the cells are filled because year 1 shows the
        // amounts without growth.
        expense += Ticks(Value(expense) * p.inflation);
        dues += Ticks(Value(dues) * double(p.duesInflation));
    }
    // The monthly interest rate left after tax. It must not be zero, since the future value below
    // divides by it; a study projected without interest cannot be compared with this calculation.
    const double i = (1.0 - double(p.tax)) * (p.interest / 12.0);
    std::int64_t start = Currency::fromString(QString::fromLatin1(p.reserveBalance)).ticks();
    for (int y = 1; y <= 30; ++y) {
        e.rows[3][y] = start;
        // Replacements are paid at the start of the year, so their cost earns no interest in it:
        // the base is the starting balance with the negative total of kind 2 added.
        const double base = Value(start + e.rows[2][y]);
        const double pmt = Value(e.rows[4][y]) / 12.0;
        const double g = std::pow(1.0 + i, 12.0);
        // Future value after twelve months: the base grows by (1 + i)^12, and a twelfth of the
        // contribution is paid in at the start of each month, which is why its term carries the
        // extra factor 1 + i.
        const double future = base * g + pmt * (1.0 + i) * (g - 1.0) / i;
        // Interest is what the future value holds beyond the base and the money paid in. With a
        // negative base or contribution this can fall below zero, and the year then earns 0
        // instead of being charged.
        e.rows[5][y] = std::max<std::int64_t>(0, Ticks(future) - Ticks(base) - e.rows[4][y]);
        e.rows[6][y] = start + e.rows[4][y] + e.rows[2][y] + e.rows[5][y];
        start = e.rows[6][y];
    }
    return e;
}

// The values are ID, sort sequence, cost, useful years and remaining years. IDs do not follow the
// sequences: 17 has sequence 3 but comes last by ID. The first component is due again in year 1 +
// 25 = 26, and the last one in years 13 and 25.
const QList<Component> kComponents = {
    {11, 1, "123456.78", 25, 0},   // replaced in year 1 at its cost after single precision
    {12, 2, "8500", 10, 3},        // years 4, 14, 24
    {17, 3, "2300.5", 1, 28},      // years 29 and 30
    {13, 4, "999999.99", 40, 30},  // never within 30 years
    {14, 5, "15000", 12, 12},      // a component new this year
};

} // namespace

// The loop runs twice because each pass leaves a row behind: if the second call kept the old
// table, that row would still be counted when the next pass expects none.
TEST(CreateReserveOutput, CreatesAnEmptyPrivateTableEveryTime)
{
    StudyDatabase study;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(CreateReserveOutput(QStringLiteral("2011")), 0);
        const db::TableDef t = gcnData.catalog().Table(QStringLiteral("ReserveOutput"));
        // Type, ID, Sequence and Units plus thirty year columns make 34, which puts Year30 at
        // index 33.
        ASSERT_EQ(t.columns.size(), 34);
        EXPECT_EQ(t.columns[0].name, QStringLiteral("Type"));
        EXPECT_EQ(t.columns[1].type, db::ColumnType::Integer32);
        EXPECT_EQ(t.columns[33].name, QStringLiteral("Year30"));
        EXPECT_EQ(gcnData.catalog().PrimaryKey(QStringLiteral("ReserveOutput")),
                  (QStringList{QStringLiteral("Type"), QStringLiteral("ID")}));
        EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type")).size(), 0);
        gcnData.Execute(QStringLiteral("INSERT INTO ReserveOutput ([Type], [ID], [Sequence], [Units]) VALUES (1, 5, 1, 1)"));
    }
    EXPECT_TRUE(study.services.messages.shown.isEmpty());
    // The sum covers both passes of the loop, so it changes with the number of calls.
    EXPECT_EQ(study.services.pauses.totalSleptMs, 2000);
    EXPECT_EQ(study.services.pauses.yields, 0) << "no user input during a generation";
    // Another connection to the same database must not see the table; two copies of the program
    // sharing a database rely on this to keep their projections apart.
    EXPECT_FALSE(study.secondConnection().catalog().hasTable(QStringLiteral("ReserveOutput")));
    // The row with Type 1 and ID 5 from the second pass is still stored. A different Sequence does
    // not make the new row distinct, because the key is Type and ID, so the insert has to fail.
    EXPECT_THROW(gcnData.Execute(QStringLiteral("INSERT INTO ReserveOutput ([Type], [ID], [Sequence], [Units]) "
                                                "VALUES (1, 5, 2, 1)")),
                 vb::VBError);
}

// CalculateCurrentCost takes its inflation rate from the open parameters row and not from an
// argument, so openParameters has to come before it. Year 30 means 29 increases: 10000 grows to
// 23565.6543.
TEST(CalculateCurrentCost, UsesTheCurrentParametersRowAndReportsAnEmptyRate)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.openParameters(1, QStringLiteral("10"));
    EXPECT_EQ(CalculateCurrentCost(M("10000"), 30), M("23565.6543"));
    // Year 1 adds no inflation, yet the amount changes: in single precision 123456.78 becomes
    // 123456.78125, exactly halfway between two ten-thousandths, and half to even gives
    // 123456.7812.
    EXPECT_EQ(CalculateCurrentCost(M("123456.78"), 1), M("123456.7812"));

    gcnData.Execute(QStringLiteral("UPDATE ReserveParameters SET InflationRate = Null"));
    // The row is opened again after the update, so the test does not depend on whether a row that
    // is already open would show the Null.
    study.openParameters(1, QStringLiteral("10"));
    EXPECT_THROW(CalculateCurrentCost(M("10000"), 2), vb::ProgramEnded);
    ASSERT_FALSE(study.services.messages.shown.isEmpty());
    EXPECT_TRUE(study.services.messages.shown[0].prompt.contains(QStringLiteral("Module1:CalculateCurrentCost")));
}

// An item is an amount, a unit and an association, which is 1 when left out. Units 0 to 3 stand
// for amounts per day, week, month and year: 10 a day is 10 x 365 / 12 = 304.1667 a month. Other
// units, here 7 and -1, add nothing, and the 500 belongs to association 2.
TEST(CalculateMonthlyExpense, SumsItemsRoundedOneByOne)
{
    StudyDatabase study;
    study.createYear(2011);
    study.createYear(2012);
    study.window.association = 1;
    study.addExpenses(2011, {{"10", 0}, {"10", 1}, {"100", 3}, {"250", 2}, {"99", 7}, {"55", -1}, {"500", 2, 2}});
    study.addExpenses(2012, {{"100", 3}, {"100", 3}, {"100", 3}});
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("2011")), M("605.8333"));  // 304.1667 + 43.3333 + 8.3333 + 250
    // Each 100 a year is rounded to 8.3333 a month before it is added, so three of them give
    // 24.9999. Adding first and dividing 300 by 12 would give 25.
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("2012")), M("24.9999"));
    study.window.association = 2;
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("2011")), M("500"));
    study.window.association = 3;
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("2011")), Currency());
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("2030")), Currency()) << "a year without its table";
    // The year is part of a table name such as 2012ExpenseItems. A text that is not a year gives
    // zero, just as a year without a table does, and no message is shown for either.
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("20x1; DROP")), Currency());
    // An item stored without an amount adds nothing instead of ending the program.
    study.window.association = 1;
    gcnData.Execute(QStringLiteral("INSERT INTO [2012ExpenseItems] (AssociationID, ExpenseItem, ExpenseAmount, Unit) "
                                   "VALUES (1, 'No amount', Null, 2)"));
    EXPECT_EQ(CalculateMonthlyExpense(QStringLiteral("2012")), M("24.9999"));
    EXPECT_TRUE(study.services.messages.shown.isEmpty());
}

// Generates one projection with writing and compares every stored cell with Calculate, and every
// summary cell with gcurProjection as well, so table, array and reference must agree to the
// ten-thousandth. The same body serves both back ends, which therefore have to store identical
// values.
static void WritesEveryCell(BackEnd backEnd)
{
    StudyDatabase study(backEnd);
    ASSERT_TRUE(study.available());
    study.createYear(2011);
    Parameters p;
    study.addParameters(p);
    study.addComponents(2011, kComponents);
    study.addComponents(2011, {{15, 1, "777", 5, 0, 2}});  // another association's component
    study.addExpenses(2011, {{"1000", 2}, {"12", 0}});
    // The units text carries a thousands separator and must be read as 1040. The dues box says
    // 12.00, but the saved dues of 75 take precedence, and the reference is calculated with 75.
    study.openParameters(1, QStringLiteral("1,040"), QStringLiteral("12.00"));

    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
    EXPECT_EQ(gstrFiscalYear, QStringLiteral("2011"));
    EXPECT_EQ(study.window.studyReplacements, 1);
    EXPECT_TRUE(study.window.reserveStudy.eof());
    // Component 15 of association 2 lies in the same year's table, so a count of 5 shows that the
    // study on screen was limited to association 1.
    EXPECT_EQ(study.window.reserveStudy.RecordCount(), 5);

    // 1,040 units: units x 12 needs more than 16 bits.
    const Expected e = Calculate(p, kComponents, M("1365").ticks(), M("75").ticks(), 1040);
    const auto rows = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));
    ASSERT_EQ(rows.size(), 5 + 7);
    QList<int> typesSeen;
    for (const auto& row : rows) {
        const int type = row.value(QStringLiteral("Type")).toInt();
        const std::int32_t id = row.value(QStringLiteral("ID")).toInt();
        typesSeen.append(type);
        EXPECT_EQ(row.value(QStringLiteral("Units")).toInt(), 1040);
        for (int y = 1; y <= 30; ++y) {
            // The cell is read back as a double. Converting it to Currency rounds it to whole
            // ticks, so it can be compared exactly and no tolerance is needed.
            const std::int64_t cell = Currency::fromDouble(row.value(QStringLiteral("Year%1").arg(y)).toDouble()).ticks();
            const std::int64_t expected = type == 1 ? e.components.at(id)[y] : e.rows[type][y];
            EXPECT_EQ(cell, expected) << "type " << type << " id " << id << " year " << y;
            // gcurProjection has a place for the summary kinds but none for single components, so
            // rows of Type 1 are checked in the table alone.
            if (type > 1) {
                EXPECT_EQ(gcurProjection[type][y].ticks(), expected) << "array " << type << "/" << y;
            }
        }
        if (type > 1) {
            // Summary rows all use ID 1 and Sequence 1; they stay unique because the Type is part
            // of the key.
            EXPECT_EQ(id, 1);
            EXPECT_EQ(row.value(QStringLiteral("Sequence")).toInt(), 1);
        }
    }
    EXPECT_EQ(typesSeen, (QList<int>{1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8}));
    // What is stored is the amount after rounding to four decimals, not the 123456.78125 that
    // single precision produces.
    EXPECT_EQ(rows[0].value(QStringLiteral("Year1")).toDouble(), 123456.7812);
    for (int y = 0; y <= 30; ++y) EXPECT_EQ(gcurProjection[0][y], Currency());
    EXPECT_TRUE(study.services.messages.shown.isEmpty());
    EXPECT_FALSE(study.services.desktop.busy);
}

TEST(rtnGenerate, WritesEveryCellOfTheProjectionOnSQLite) { WritesEveryCell(BackEnd::SQLite); }
TEST(rtnGenerate, WritesEveryCellOfTheProjectionOnMariaDB) { WritesEveryCell(BackEnd::MariaDB); }

// A dues pointer makes rtnGenerate project into gcurProjection and leave the tables alone, while a
// null pointer makes it write them. The amount passed first, 75, equals the saved dues, so both
// ways must give the same array.
TEST(rtnGenerate, InMemoryGenerationMatchesTheWritingOne)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.addComponents(2011, kComponents);
    study.addExpenses(2011, {{"800", 2}});
    study.openParameters(1, QStringLiteral("41"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, false));
    const engine::ProjectionArray written = gcurProjection;
    const auto before = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));

    Currency dues = M("75");
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), &dues, true, true));
    EXPECT_EQ(gcurProjection, written);
    EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")), before) << "nothing written";
    // The count still stands at the 1 of the writing run: the in-memory run has not replaced the
    // study's component records.
    EXPECT_EQ(study.window.studyReplacements, 1);

    Currency none;
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), &none, true, true));
    // The replacement for 0 is written back through the pointer, so the caller finds 0.001 in its
    // own variable. With 41 units the first year's provision is 0.001 x 41 x 12 = 0.492.
    EXPECT_EQ(none, Currency::fromTicks(10)) << "0 is projected as 0.001";
    EXPECT_EQ(gcurProjection[ReserveOutputAnnualProvision][1], M("0.492"));
}

// Covers the choice of dues when no pointer is passed. Saved dues come first; if they are 0, the
// third argument decides whether the box is read. The provision is dues x 41 x 12, so 50 gives
// 24600 and 60 gives 29520.
TEST(rtnGenerate, DuesWhenNoneAreSaved)
{
    struct Case { const char* saved; bool useScreen; const char* screen; const char* provisionYear1; int messages; };
    const Case cases[] = {
        {"0", false, "50.00", "0.492", 1},    // report preparation: the message once, then 0.001 x 41 x 12
        {"0", true, "$50.00", "24600", 0},    // the Dues Calculator: the box
        {"0", true, "", "0.492", 0},          // an empty box reads 0
        {"60", true, "50.00", "29520", 0},    // saved dues win over the box
    };
    for (const Case& c : cases) {
        // Each case gets its own database and message list, so the count of messages checked below
        // starts from zero.
        StudyDatabase study;
        study.createYear(2011);
        Parameters p;
        p.monthlyDues = c.saved;
        study.addParameters(p);
        study.openParameters(1, QStringLiteral("41"), QString::fromLatin1(c.screen));
        ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, c.useScreen, true)) << c.screen;
        EXPECT_EQ(gcurProjection[ReserveOutputAnnualProvision][1], M(c.provisionYear1)) << c.screen;
        ASSERT_EQ(study.services.messages.shown.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(study.services.messages.shown[0].prompt,
                      QStringLiteral("Monthly Dues have not been saved.\r\nAs a result, no Annual Provision "
                                     "Contributions will be shown on your report."));
        }
    }
}

TEST(rtnGenerate, NoComponentsNoExpenses)
{
    StudyDatabase study;
    study.createYear(2011, false);
    study.addParameters(Parameters{});
    study.openParameters(1, QStringLiteral("10"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
    const auto rows = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type"));
    // Without components the row of Type 2 is left out and the six kinds 3 to 8 remain. The array
    // still has its place for kind 2, filled with zeros.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].value(QStringLiteral("Type")).toInt(), 3);
    for (int y = 1; y <= 30; ++y) {
        EXPECT_EQ(gcurProjection[ReserveOutputTotalExpenditures][y], Currency());
        EXPECT_EQ(gcurProjection[ReserveOutputYearlyExpenses][y], Currency());
        EXPECT_EQ(gcurProjection[ReserveOutputContribution][y], gcurProjection[ReserveOutputAnnualProvision][y]);
    }
}

// A study of `count` components with IDs 1, 2, ... except that the component at `duplicateAt` (1-based) takes
// the ID of the first; components reach the table in batches, so a duplicate among the first rows and one
// inside a later batch are both cases.
static void DuplicateIdStops(BackEnd backEnd, int count, int duplicateAt)
{
    StudyDatabase study(backEnd);
    ASSERT_TRUE(study.available());
    study.createYear(2011);
    study.addParameters(Parameters{});
    QList<Component> components;
    static const char* costs[] = {"1000", "500", "700", "90"};
    // The sequence always equals i, so the sequences are unique and just the ID repeats, which is
    // enough to break the key of Type and ID. With 0 to 3 remaining years, each component has a
    // replacement within the projection.
    for (int i = 1; i <= count; ++i) components.append({i == duplicateAt ? 1 : i, i, costs[i % 4], 3 + i % 9, i % 4});
    study.addComponents(2011, components);
    study.openParameters(1, QStringLiteral("10"));
    // The stop is reported by returning false after a message, not by an exception, because the
    // user can correct the data and generate again.
    EXPECT_FALSE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, false));
    ASSERT_EQ(study.services.messages.shown.size(), 1);
    const auto& box = study.services.messages.shown[0];
    EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("Records with duplicate 'sort sequence' numbers have been detected")));
    EXPECT_TRUE(box.prompt.endsWith(QStringLiteral("\r\n\r\nThe Reserve Study data may be generated after correcting these errors.")));
    EXPECT_EQ(box.style, vb::vbExclamation);
    // The rows added before the failing one stay, in their order; no summary rows and no funding detail.
    const auto rows = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Sequence"));
    // This must hold even if the duplicate sits in the middle of a batch: with the duplicate at
    // 50, the 49 rows ahead of it are expected, including those sent in the same statement.
    ASSERT_EQ(rows.size(), duplicateAt - 1);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("Type")).toInt(), 1);
        EXPECT_EQ(rows[i].value(QStringLiteral("Sequence")).toInt(), i + 1);
    }
    EXPECT_FALSE(gcnData.catalog().hasTable(QStringLiteral("FundingDetail")));
    // The array may not keep figures of a projection that was never finished, neither its own nor
    // those of an earlier run.
    for (const auto& kind : gcurProjection)
        for (const Currency& cell : kind) EXPECT_EQ(cell, Currency());
    EXPECT_FALSE(study.services.desktop.busy);
}

TEST(rtnGenerate, DuplicateComponentIdStopsWithTheWarningOnSQLite)
{
    DuplicateIdStops(BackEnd::SQLite, 4, 3);
    DuplicateIdStops(BackEnd::SQLite, 80, 50);
}
TEST(rtnGenerate, DuplicateComponentIdStopsWithTheWarningOnMariaDB)
{
    DuplicateIdStops(BackEnd::MariaDB, 4, 3);
    DuplicateIdStops(BackEnd::MariaDB, 80, 50);
}

// Components that reach the table many to a statement are stored as each one alone is, value for value, on
// both back ends.
TEST(rtnGenerate, ManyComponentsAreStoredAsEachAloneIs)
{
    for (const BackEnd backEnd : {BackEnd::SQLite, BackEnd::MariaDB}) {
        // Builds the component from its number alone, so the same one can be created among seventy
        // and again by itself. Remaining years run from 0 to 28, so each has a replacement by year
        // 29 and no compared row is empty.
        const auto component = [](int i) { return Component{i, i, i % 3 ? "1234.5678" : "98765.43", 2 + i % 11, i % 29}; };
        // Declared outside the block so that the rows outlive the first study, which is gone
        // before the studies with one component are opened.
        QMap<int, QMap<QString, QVariant>> together;
        {
            StudyDatabase study(backEnd);
            ASSERT_TRUE(study.available());
            study.createYear(2011);
            study.addParameters(Parameters{});
            QList<Component> components;
            for (int i = 1; i <= 70; ++i) components.append(component(i));
            study.addComponents(2011, components);
            study.openParameters(1, QStringLiteral("10"));
            ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
            for (const auto& row : study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")))
                if (row.value(QStringLiteral("Type")).toInt() == 1) together[row.value(QStringLiteral("ID")).toInt()] = row;
        }
        ASSERT_EQ(together.size(), 70);
        // Picks the first and last components and those around the 32nd and at the 64th, where a
        // row is likely to be the first or last of a statement.
        for (const int i : {1, 31, 32, 33, 64, 70}) {
            StudyDatabase study(backEnd);
            study.createYear(2011);
            study.addParameters(Parameters{});
            study.addComponents(2011, {component(i)});
            study.openParameters(1, QStringLiteral("10"));
            ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
            const auto alone = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));
            ASSERT_FALSE(alone.isEmpty());
            // Type 1 sorts ahead of the summary kinds, so the first row is the component. Its ID
            // and sequence are the same in both studies, which allows the whole row to be compared
            // and not just the years.
            EXPECT_EQ(alone[0], together.value(i)) << "component " << i;
        }
    }
}

// The fields are checked before ReserveOutput is created anew. A good projection is generated
// first, so that each refused attempt can be shown to leave it untouched. Each case has one bad
// field, and the message must begin with that field's label.
TEST(rtnGenerate, RefusesFieldsThatCannotBeProjected)
{
    struct Case { const char* date; const char* units; const char* dues; const char* field; };
    const Case cases[] = {
        {"13/45/2011", "10", "75", "Fiscal Year Ending Date:"},
        {"", "10", "75", "Fiscal Year Ending Date:"},
        {"12/31/2011", "", "75", "Number of Units in Complex:"},
        {"12/31/2011", "0", "75", "Number of Units in Complex:"},
        {"12/31/2011", "2.5", "75", "Number of Units in Complex:"},
        {"12/31/2011", "32768", "75", "Number of Units in Complex:"},
        {"12/31/2011", "many", "75", "Number of Units in Complex:"},
        {"12/31/2011", "10", "lots", "Monthly Dues/Unit:"},
        {"12/31/2011", "10", "1.2.3", "Monthly Dues/Unit:"},
    };
    StudyDatabase study;
    study.createYear(2011);
    Parameters p;
    // Saved dues would win over the box, and the texts in the dues cases would then not matter; 0
    // makes rtnGenerate read the box.
    p.monthlyDues = "0";
    study.addParameters(p);
    study.addComponents(2011, kComponents);
    study.openParameters(1, QStringLiteral("10"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
    const auto before = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));
    for (const Case& c : cases) {
        // The study is shared by the cases, so the messages are cleared and all three fields set
        // each time; otherwise a bad value from one case would still be there in the next.
        study.services.messages.shown.clear();
        study.window.fields[MainWindowField::FYEndingDate] = QString::fromLatin1(c.date);
        study.window.fields[MainWindowField::Units] = QString::fromLatin1(c.units);
        study.window.fields[MainWindowField::MonthlyDues] = QString::fromLatin1(c.dues);
        EXPECT_FALSE(rtnGenerate(QString::fromLatin1(c.date), nullptr, true, true)) << c.field;
        ASSERT_EQ(study.services.messages.shown.size(), 1) << c.field;
        EXPECT_TRUE(study.services.messages.shown[0].prompt.startsWith(QString::fromLatin1(c.field)))
            << study.services.messages.shown[0].prompt.toStdString();
        EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")), before) << "nothing dropped";
    }
    EXPECT_EQ(study.services.desktop.ends, 0);
}

// Plays two copies of the program in one process by exchanging the global gcnData between two
// connections. gcurProjection is shared by both here, so the comparison is limited to the tables
// that belong to each connection.
static void TwoCopiesKeepTheirOwnProjection(BackEnd backEnd)
{
    StudyDatabase study(backEnd);
    ASSERT_TRUE(study.available());
    study.createYear(2011);
    study.addParameters(Parameters{});
    Parameters other;
    other.association = 2;
    other.reserveBalance = "5";
    study.addParameters(other);
    study.addComponents(2011, kComponents);
    study.addComponents(2011, {{40, 1, "50", 2, 0, 2}});
    study.openParameters(1, QStringLiteral("10"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, false));
    const auto mine = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));
    const auto myFunding = study.rows(QStringLiteral("PercentFunded"), QStringLiteral("[Year]"));

    // The other copy generates its association on its own connection.
    const db::Connection first = gcnData;
    gcnData = study.secondConnection();
    study.openParameters(2, QStringLiteral("3"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, false));
    // One component of association 2 and seven summary rows. The twelve rows of the first copy
    // would show up here if the table were shared.
    EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")).size(), 1 + 7);
    gcnData.Close();

    gcnData = first;
    EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")), mine);
    EXPECT_EQ(study.rows(QStringLiteral("PercentFunded"), QStringLiteral("[Year]")), myFunding);
}

TEST(rtnGenerate, TwoCopiesSharingAnSQLiteDatabaseKeepTheirOwnProjection)
{
    TwoCopiesKeepTheirOwnProjection(BackEnd::SQLite);
}
TEST(rtnGenerate, TwoCopiesSharingAMariaDBDatabaseKeepTheirOwnProjection)
{
    TwoCopiesKeepTheirOwnProjection(BackEnd::MariaDB);
}

// Tables exist for 2011, while the date asks for 2015. A missing expense table counts as zero
// expenses, but without the component table there is nothing to project, so a message is shown and
// ProgramEnded is thrown instead of false being returned.
TEST(rtnGenerate, MissingComponentTableIsAFatalReport)
{
    StudyDatabase study;
    study.createYear(2011);
    Parameters p;
    p.fyEnding = QDate(2015, 6, 30);
    study.addParameters(p);
    study.openParameters(1, QStringLiteral("10"));
    EXPECT_THROW(rtnGenerate(QStringLiteral("06/30/2015"), nullptr, true, true), vb::ProgramEnded);
    ASSERT_FALSE(study.services.messages.shown.isEmpty());
    EXPECT_TRUE(study.services.messages.shown[0].prompt.contains(QStringLiteral("Module1:rtnGenerate:3")))
        << study.services.messages.shown[0].prompt.toStdString();
}

// A component stored without Estimated Years Remaining stops the generation before anything is written,
// naming the component; the projection of the last generation stays as it was.
TEST(rtnGenerate, AComponentWithoutRemainingYearsIsNamedAndNothingIsGenerated)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.addComponents(2011, {{1, 1, "1000", 10, 2}, {2, 5, "500", 5, 1}, {3, 7, "90", 3, 0}});
    study.openParameters(1, QStringLiteral("10"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
    const auto before = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));

    // Two components lose their remaining years, yet one message is expected, naming the one with
    // the lower sort sequence, 5. The first problem found ends the check.
    gcnData.Execute(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = NULL, Component = 'Pool Pump' "
                                   "WHERE ID IN (2, 3)"));
    EXPECT_FALSE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
    ASSERT_EQ(study.services.messages.shown.size(), 1);
    const auto& box = study.services.messages.shown[0];
    EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("The component 'Pool Pump' (sort sequence 5) has no "
                                                     "Estimated Years Remaining.")))
        << box.prompt.toStdString();
    EXPECT_EQ(box.style, vb::vbExclamation);
    EXPECT_EQ(study.services.desktop.ends, 0);
    EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")), before);
    EXPECT_FALSE(study.services.desktop.busy);
}

// A component replaced within the thirty years needs its cost and useful years: one stored without either
// is named like one without remaining years; beyond the thirty years neither is used.
TEST(rtnGenerate, AComponentReplacedWithinTheYearsWithoutCostOrUsefulYearsIsNamed)
{
    // The first replacement year is remain + 1. Remain 3 gives year 4 and remain 0 gives year 1,
    // where the missing value is needed; remain 30 gives year 31 and remain -1 gives year 0, both
    // outside 1 to 30, so the generation succeeds.
    struct Case { const char* clear; int remain; const char* named; };
    const Case cases[] = {
        {"EstReplacementCost", 3, "The component 'Pool Pump' (sort sequence 5) has no Estimated Replacement Cost."},
        {"EstUsefulYears", 0, "The component 'Pool Pump' (sort sequence 5) has no Estimated Useful Years."},
        {"EstReplacementCost", 30, nullptr},
        {"EstUsefulYears", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clear) + " remain " + std::to_string(c.remain));
        StudyDatabase study;
        study.createYear(2011);
        study.addParameters(Parameters{});
        study.addComponents(2011, {{1, 1, "1000", 10, 2}, {2, 5, "500", 5, 1}});
        study.openParameters(1, QStringLiteral("10"));
        // A complete generation comes first, so there is a stored projection that the refused one
        // must leave as it is.
        ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
        const auto before = study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID"));

        gcnData.Execute(QStringLiteral("UPDATE [2011ReserveStudy] SET %1 = NULL, EstRemainYears = %2, "
                                       "Component = 'Pool Pump' WHERE ID = 2")
                            .arg(QLatin1String(c.clear))
                            .arg(c.remain));
        if (!c.named) {
            EXPECT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
            EXPECT_TRUE(study.services.messages.shown.isEmpty());
            continue;
        }
        EXPECT_FALSE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
        ASSERT_EQ(study.services.messages.shown.size(), 1);
        EXPECT_TRUE(study.services.messages.shown[0].prompt.startsWith(QString::fromUtf8(c.named)))
            << study.services.messages.shown[0].prompt.toStdString();
        EXPECT_EQ(study.services.desktop.ends, 0);
        EXPECT_EQ(study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")), before);
    }
}

// A write of the projection's tables that fails for a reason outside the program goes to the caller, which
// tells the user: here a full disk (SQLite keeps the connection's own tables in its temporary database, whose
// size limit stands in for one), met one page further into the generation and its funding detail each time.
// Nothing is shown, nothing ends, no transaction is left open and the projection array is empty; the first
// generation with room gives the tables of one that never met a full disk.
TEST(rtnGenerate, AFullDiskGoesToTheCallerWithNothingShownAndNoTransactionOpen)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.addComponents(2011, kComponents);
    study.openParameters(1, QStringLiteral("40"));
    // Reads the three tables a full generation writes, so that the state after the failures can be
    // compared as a whole with a later clean run.
    const auto tables = [&study] {
        return QList<QList<QMap<QString, QVariant>>>{study.rows(QStringLiteral("ReserveOutput"), QStringLiteral("Type, ID")),
                                                     study.rows(QStringLiteral("FundingDetail"), QStringLiteral("[Year], ID")),
                                                     study.rows(QStringLiteral("PercentFunded"), QStringLiteral("[Year]"))};
    };
    int failures = 0;
    bool generated = false;
    // Raising the limit by one page per attempt moves the point of failure along until a
    // generation fits. Attempts follow each other on the same connection, so each also has to cope
    // with what the failed one before it left behind. The bound of 200 keeps the loop finite if
    // none succeeds.
    for (int limit = 1; limit < 200 && !generated; ++limit) {
        gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.max_page_count = %1").arg(limit));
        try {
            generated = rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, false);
            // A false result would mean the input was refused. Here the outcome must be either
            // success or ProjectionWriteFailure.
            ASSERT_TRUE(generated);
        } catch (const ProjectionWriteFailure& failure) {
            ++failures;
            EXPECT_EQ(failure.error.number(), db::errDiskFull) << failure.error.description().toStdString();
            EXPECT_FALSE(WriteFailureMessage(failure.error, WriteKind::ReportData).isEmpty());
            // An open transaction would make the next attempt run inside it, and later work on the
            // connection could be lost with it.
            EXPECT_EQ(gcnData.TransactionLevel(), 0) << limit;
            for (const auto& row : gcurProjection)
                for (const Currency& cell : row) ASSERT_EQ(cell, Currency()) << limit;
            EXPECT_FALSE(study.services.desktop.busy);
        }
    }
    ASSERT_TRUE(generated);
    // Guards the test itself: if the first attempts already had room, the loop would pass without
    // having met failures at different points.
    EXPECT_GT(failures, 3);
    EXPECT_TRUE(study.services.messages.shown.isEmpty());
    EXPECT_EQ(study.services.desktop.ends, 0);
    const auto afterFailures = tables();
    const engine::ProjectionArray projection = gcurProjection;

    // Lifts the limit so that the comparison run cannot meet a full disk. The same input must then
    // give the same tables and the same array as the run that followed the failures.
    gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.max_page_count = 1073741823"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, false));
    EXPECT_EQ(tables(), afterFailures);
    EXPECT_EQ(gcurProjection, projection);
}

