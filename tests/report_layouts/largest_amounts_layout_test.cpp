// The largest amounts a study may reach, on both back ends: every figure of the yearly summary's sums and of
// the percent funded detail prints from the engine's exact amount, to the last cent or dollar, in the layout
// and in the PDF. A study that would grow beyond them is refused with the message, and no report is made.
#include "LayoutStudy.h"

#include "report_layouts/rptPercentFunded.h"
#include "report_layouts/rptYearlySummary.h"

#include "platform/vb/Format.h"

#include <gtest/gtest.h>

namespace layout_study {
namespace {

enum class Backend { Sqlite, MariaDb };

class LargestAmounts : public LayoutStudyTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        onMariaDb = GetParam() == Backend::MariaDb;
        LayoutStudyTest::SetUp();
        // No interest and a cent of dues: the balances only fall from the starting one, through the expenses and the
        // replacements.
        exec(QStringLiteral("UPDATE ReserveParameters SET InterestRate = 0, MonthlyDues = 0.01 WHERE AssociationID = 40000"));
    }
    void setBalance(const char* amount)
    {
        exec(QStringLiteral("UPDATE ReserveParameters SET ReserveBalance = ? WHERE AssociationID = 40000"),
             {QVariant::fromValue(vb::Currency::fromString(QString::fromLatin1(amount)))});
    }
    static QString format(vb::Currency amount, const char* pattern)
    {
        return vb::Format(QVariant::fromValue(amount), QString::fromLatin1(pattern));
    }
    QString backendName() const { return GetParam() == Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb"); }
    QString lastMessage() const
    {
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt;
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, LargestAmounts, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "MariaDb"; });

// A starting balance half a dollar short of a whole one at the largest amount: a sum read as a double's fifteen
// digits would print the next dollar.
TEST_P(LargestAmounts, TheYearlySummarysSumsPrintTheirExactDollars)
{
    setBalance("249999999999.4996");
    view<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"));
    ASSERT_FALSE(pages.empty()) << lastMessage().toStdString();
    EXPECT_EQ(gcurProjection[ReserveOutputStartingBalance][1], vb::Currency::fromString(QStringLiteral("249999999999.4996")));

    QMap<QString, short> kinds;
    for (db::Recordset types = data.OpenRecordset(QStringLiteral("SELECT Type, Description FROM Types")); !types.eof();
         types.MoveNext())
        kinds.insert(types.value(QStringLiteral("Description")).toString(), short(types.value(QStringLiteral("Type")).toInt()));
    QMap<QString, int> blocks; // the tables a description printed in so far: years 1 to 15, then 16 to 30
    int checked = 0;
    for (const auto& row : layout_capture::detailRows(pages, QStringLiteral("txtDescription"))) {
        const QString description = row.value(QStringLiteral("txtDescription"));
        if (!kinds.contains(description)) continue;
        const int block = blocks[description]++;
        for (int n = 1; n <= 15; ++n) {
            const vb::Currency exact = gcurProjection[kinds[description]][15 * block + n];
            EXPECT_EQ(row.value(QStringLiteral("txtY%1").arg(n)), format(exact, "#,##0"))
                << description.toStdString() << ", year " << 15 * block + n;
            ++checked;
        }
    }
    EXPECT_GE(checked, 2 * 15 * 4) << "the starting balance, the contribution, the interest and the ending balance";
    // The totals of the reserve funds: the exact sums of the year's rows above the ending balance.
    QStringList totals;
    for (const auto& row : layout_capture::detailRows(pages, QStringLiteral("txtTot1"), QStringLiteral("ReportFooter")))
        for (int n = 1; n <= 15; ++n) totals << row.value(QStringLiteral("txtTot%1").arg(n));
    for (int year = 1; year <= 30; ++year) {
        vb::Currency sum;
        for (short kind : kinds)
            if (kind > ReserveOutputTotalExpenditures && kind != ReserveOutputEndingBalance) sum += gcurProjection[kind][year];
        EXPECT_TRUE(totals.contains(format(sum, "#,##0"))) << "year " << year << ": " << format(sum, "#,##0").toStdString();
    }

    const QString text = pdf<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"),
                                               QStringLiteral("largest-report1-") + backendName());
    EXPECT_TRUE(text.contains(QStringLiteral("249,999,999,999"))) << text.left(2000).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("250,000,000,000")));
}

// A starting balance with half a cent after its cents at the largest amount: a double's digits would print the
// next cent.
TEST_P(LargestAmounts, ThePercentFundedDetailPrintsItsExactCents)
{
    setBalance("249999999999.0049");
    view<rptPercentFunded>(5, QStringLiteral("Reserve Percent Funded Detail"));
    ASSERT_FALSE(pages.empty()) << lastMessage().toStdString();
    const auto rows = layout_capture::detailRows(pages, QStringLiteral("txtYear"));
    ASSERT_EQ(rows.size(), 30u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].value(QStringLiteral("txtStartReserveBalance")),
                  format(gcurProjection[ReserveOutputStartingBalance][int(i) + 1], "$#,##0.00"))
            << "year " << i + 1;
    EXPECT_EQ(rows.front().value(QStringLiteral("txtStartReserveBalance")), QStringLiteral("$249,999,999,999.00"));

    const QString text = pdf<rptPercentFunded>(5, QStringLiteral("Reserve Percent Funded Detail"),
                                               QStringLiteral("largest-report5-") + backendName());
    EXPECT_TRUE(text.contains(QStringLiteral("$249,999,999,999.00"))) << text.left(2000).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$249,999,999,999.01")));
}

// One ten-thousandth beyond the largest amount (stored by another program): the projection is refused with the
// message naming the limit, and no report is made.
TEST_P(LargestAmounts, AStudyBeyondTheLargestAmountIsRefusedWithTheMessage)
{
    setBalance("250000000000.0001");
    view<rptPercentFunded>(5, QStringLiteral("Reserve Percent Funded Detail"));
    expectNothingEnded();
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The figures of this study grow beyond what the projection can "
                                                        "carry ($250,000,000,000.00) within its thirty years")))
        << lastMessage().toStdString();
    EXPECT_EQ(gcnData.TransactionLevel(), 0);
}

} // namespace
} // namespace layout_study
