/*
 * Lays out the Annual Expenditure Detail and compares the text items on its pages with amounts
 * worked out independently from the projection. replacements() reads the expected costs straight
 * from ReserveOutput, so the main check follows whatever the projection holds, while two
 * hand-worked amounts pin the scale. That check lives in one fixture method and runs from two
 * fixtures, the second of which sets onMariaDb before the common set-up. The other tests swap or
 * remove the components before the report is viewed and compare with literal values, and the last
 * one reads the PDF and the text export.
 */
#include "LayoutStudy.h"

#include "report_layouts/rptExpenditureDetail.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"

#include <map>

namespace layout_study {
namespace {

using layout_capture::texts;

// A negative amount gets its minus sign before the dollar sign: -4500 becomes "-$4,500.00".
QString money(const vb::Currency& amount) { return vb::Format(QVariant::fromValue(amount), QStringLiteral("$#,##0.00")); }

class ExpenditureDetail : public LayoutStudyTest {
protected:
    // The replacements of the projection, year by year: each component's inflated cost in the years it is
    // replaced, spent (negative), by description within the year.
    std::map<int, std::map<QString, vb::Currency>> replacements()
    {
        std::map<int, std::map<QString, vb::Currency>> out;
        QString columns;
        // Every column brings its own leading comma, so the finished list can follow c.Component
        // directly in the SELECT.
        for (int y = 1; y <= 30; ++y) columns += QStringLiteral(", o.Year%1").arg(y);
        db::Recordset rs = data.OpenRecordset(QStringLiteral("SELECT c.Component") + columns +
                                              QStringLiteral(" FROM ReserveOutput o INNER JOIN [2011ReserveStudy] c "
                                                             "ON o.ID = c.ID WHERE o.Type = 1 AND c.AssociationID = 40000"));
        for (; !rs.eof(); rs.MoveNext())
            for (int y = 1; y <= 30; ++y) {
                const vb::Currency cost = rs.currency(QStringLiteral("Year%1").arg(y));
                // Year1 is the study year, so y = 1 is stored under 2011 and y = 3 under 2013. A
                // zero cost is left out, which means that a year without replacements gets no key
                // and is expected to print no block. The description is the inner key: two
                // components of one name due in the same year would overwrite each other, so the
                // names in the study have to differ.
                if (cost > vb::Currency()) out[2010 + y][rs.value(QStringLiteral("Component")).toString()] = -cost;
            }
        return out;
    }

    void checkEachFiscalYearWithReplacementsHasItsBlockAndSubTotal()
    {
        pages = view<rptExpenditureDetail>(9, QStringLiteral("Annual Expenditure Detail"));
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Annual Expenditure Detail"}));
        EXPECT_TRUE(texts(pages, "lblPageHeader").isEmpty());
        // Page number and count on every page.
        for (size_t p = 0; p < pages.size(); ++p) {
            // The label ends after "of " because the page count is a control of its own, checked
            // on the next line.
            EXPECT_EQ(onPage(pages[p], "lblPageNumber"), QStringList{QStringLiteral("Page %1 of ").arg(p + 1)});
            EXPECT_EQ(onPage(pages[p], "txtPageCount"), QStringList{QString::number(pages.size())});
            EXPECT_EQ(onPage(pages[p], "lblReportName"), QStringList{"Report - Annual Expenditure Detail"});
        }

        // The fence is at its end (replaced in the study year at today's cost), the paving two years on at 3% a
        // year: 10,000 x 1.03 x 1.03.
        const auto expected = replacements();
        // Fatal, because begin() is dereferenced next and must not be the end of an empty map.
        ASSERT_GE(expected.size(), 2u);
        EXPECT_EQ(expected.begin()->first, 2011);
        EXPECT_EQ(money(expected.at(2011).at("Perimeter Fence")), "-$4,500.00");
        EXPECT_EQ(money(expected.at(2013).at("Asphalt Paving")), "-$10,609.00");

        // The laid-out blocks, in order: heading, lines by description, sub-total of the block's own lines.
        struct Block {
            QString heading;
            QStringList lines; // description and amount
            QString subTotal;
            bool operator==(const Block&) const = default;
        };
        std::vector<Block> printed, wanted;
        for (const report::Page& page : pages)
            for (const report::PageItem& item : page.items) {
                if (item.kind != report::PageItem::Kind::Text) continue;
                // A heading opens a new block. Text that comes before the first heading, such as
                // the report header, is skipped by the next branch, since back() needs a block to
                // refer to.
                if (item.control() == "lblFiscalYear") printed.push_back({item.text, {}, {}});
                else if (printed.empty()) continue;
                else if (item.control() == "txtID") printed.back().lines << QString();
                // A description of several lines reads as one.
                else if (item.control() == "txtComponent")
                    printed.back().lines.last() += (printed.back().lines.last().isEmpty() ? "" : " ") + item.text;
                else if (item.control() == "txtExpenditure") printed.back().lines.last() += " | " + item.text;
                else if (item.control() == "Field1") printed.back().subTotal = item.text;
            }
        // Both maps iterate in key order, so the years rise and the descriptions are sorted within
        // each year. The report has to print in that same order for the lists to match.
        for (const auto& [year, components] : expected) {
            Block block{QStringLiteral("%1 Fiscal Year").arg(year), {}, {}};
            vb::Currency sum;
            for (const auto& [name, amount] : components) {
                block.lines << name + " | " + money(amount);
                sum += amount;
            }
            block.subTotal = money(sum);
            wanted.push_back(block);
        }
        // Fatal, because the loop below uses one index for both vectors.
        ASSERT_EQ(printed.size(), wanted.size());
        for (size_t b = 0; b < wanted.size(); ++b) {
            EXPECT_EQ(printed[b].heading, wanted[b].heading);
            EXPECT_EQ(printed[b].lines, wanted[b].lines) << wanted[b].heading.toStdString();
            EXPECT_EQ(printed[b].subTotal, wanted[b].subTotal) << wanted[b].heading.toStdString();
        }
        EXPECT_EQ(texts(pages, "Label42").size(), qsizetype(wanted.size())) << "one Sub Total per block";
        EXPECT_EQ(texts(pages, "Label41").size(), qsizetype(wanted.size())) << "headings are not repeated on a new page";
        EXPECT_FALSE(texts(pages, "txtComponent").contains("Mailbox Numbers")) << "nothing to spend without a cost";
    }
};

TEST_F(ExpenditureDetail, EachFiscalYearWithReplacementsHasItsBlockAndSubTotal) { checkEachFiscalYearWithReplacementsHasItsBlockAndSubTotal(); }

// The same on a database server.
class ExpenditureDetailOnMariaDb : public ExpenditureDetail {
protected:
    void SetUp() override
    {
        // Set before the base set-up runs, so that the flag is already in place when the study is
        // prepared.
        onMariaDb = true;
        ExpenditureDetail::SetUp();
    }
};

TEST_F(ExpenditureDetailOnMariaDb, EachFiscalYearWithReplacementsHasItsBlockAndSubTotal) { checkEachFiscalYearWithReplacementsHasItsBlockAndSubTotal(); }

TEST_F(ExpenditureDetail, TwoYearsOfThreeAndOneReplacements)
{
    // Three components due in the study year and one two years later; none again within 30 years.
    removeComponents();
    // The last argument is the remaining years: 0 puts the cost in 2011 and the canopy's 2 puts it
    // in 2013. The 40 before it keeps a second replacement outside the 30 projected years.
    addComponent(21, 10, 2010, QStringLiteral("Boiler"), 1000.0, 1981, 40, 0);
    addComponent(22, 20, 2020, QStringLiteral("Awning"), 200.5, 1981, 40, 0);
    addComponent(23, 30, 2030, QStringLiteral("Gate"), 300.25, 1981, 40, 0);
    addComponent(24, 40, QVariant(), QStringLiteral("Canopy"), 2000.0, 1983, 40, 2);
    pages = view<rptExpenditureDetail>(9, QStringLiteral("Annual Expenditure Detail"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages, "lblFiscalYear"), (QStringList{"2011 Fiscal Year", "2013 Fiscal Year"}));
    // Entered as Boiler, Awning, Gate but printed by description within the year. Canopy comes
    // last only because its block is the later one.
    EXPECT_EQ(texts(pages, "txtComponent"), (QStringList{"Awning", "Boiler", "Gate", "Canopy"}));
    EXPECT_EQ(texts(pages, "txtID"), (QStringList{"22", "21", "23", "24"}));
    EXPECT_EQ(texts(pages, "txtAccountNumber"), (QStringList{"2020", "2010", "2030"})) << "the canopy has none";
    // The canopy is inflated for two years: 2,000 x 1.03 x 1.03 = 2,121.80. The other three print
    // at today's cost and add up to 1,500.75.
    EXPECT_EQ(texts(pages, "txtExpenditure"), (QStringList{"-$200.50", "-$1,000.00", "-$300.25", "-$2,121.80"}));
    EXPECT_EQ(texts(pages, "Field1"), (QStringList{"-$1,500.75", "-$2,121.80"}));
}

TEST_F(ExpenditureDetail, AnEmptyStudyPrintsNoBlock)
{
    removeComponents();
    pages = view<rptExpenditureDetail>(9, QStringLiteral("Annual Expenditure Detail"));
    // A study without components still yields one page with its number and count, only without
    // headings and sub-totals.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts(pages, "Label41").isEmpty());
    EXPECT_TRUE(texts(pages, "Field1").isEmpty());
    EXPECT_EQ(texts(pages, "lblPageNumber"), QStringList{"Page 1 of "});
    EXPECT_EQ(texts(pages, "txtPageCount"), QStringList{"1"});
}

TEST_F(ExpenditureDetail, PdfAndTextOfTheReport)
{
    const QString text =
        pdf<rptExpenditureDetail>(9, QStringLiteral("Annual Expenditure Detail"), "report_9_expenditure_detail");
    EXPECT_TRUE(text.contains("FY2011 Annual Expenditure Detail")) << text.toStdString();
    EXPECT_TRUE(text.contains("2011 Fiscal Year"));
    EXPECT_TRUE(text.contains("-$4,500.00"));
    EXPECT_TRUE(text.contains("Sub Total"));
    EXPECT_TRUE(text.contains("Page 1 of"));

    const QString txt = gstrAppDir + QStringLiteral("expenditures.TXT");
    layout_capture::AnswerFile answer(txt);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModeText;
    PrintReports(9, QStringLiteral("Annual Expenditure Detail"));
    // Takes back the pointer to the local answer before that object goes out of scope.
    SetExportFileDialog(nullptr);
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(lines.contains("2013 Fiscal Year")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("-$10,609.00"));
    EXPECT_TRUE(lines.contains("Report - Annual Expenditure Detail"));
    // One completion for the PDF and one for the text export.
    EXPECT_EQ(logText().count("Report Completed!"), 2);
}

} // namespace
} // namespace layout_study
