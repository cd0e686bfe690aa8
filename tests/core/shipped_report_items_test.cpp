// The narrative rows of the full report as the build ships them in the control database.
#include "ControlDatabaseFixture.h"

#include "reports/ReportCatalogue.h"

#include <QSet>

namespace control_db_test {
namespace {

using ShippedNarrative = ControlDatabaseTest;

// The full report reads its paragraphs with its own catalogue query: every row it reads is there, with a code
// it knows, and the study's four narrative sections are among them.
TEST_F(ShippedNarrative, TheFullReportsQueryReadsEveryNarrativeSection)
{
    db::Connection cn = openFile(cfgFile());
    const ReportQuery query = BuildReportQuery(15, {});
    db::Recordset rs = cn.OpenRecordset(query.sql, query.params);
    QStringList headings;
    int paragraphs = 0;
    for (; !rs.eof(); rs.MoveNext()) {
        const QString code = rs.value(QStringLiteral("Formatting")).toString();
        const QString text = rs.value(QStringLiteral("Description")).toString();
        EXPECT_TRUE(QSet<QString>({"h", "b", ""}).contains(code)) << code.toStdString();
        // Headings and lead-in lines always carry text; only plain rows are left empty, as blank lines.
        if (!code.isEmpty()) {
            EXPECT_FALSE(text.trimmed().isEmpty()) << code.toStdString();
        }
        if (code == QLatin1String("h")) headings << text;
        if (code.isEmpty() && !text.isEmpty()) ++paragraphs;
        // Text that prints as written: no stray blanks or line breaks.
        EXPECT_EQ(text, text.trimmed());
        EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n')) << text.toStdString();
    }
    EXPECT_EQ(headings, (QStringList{"RESERVE STUDY", "DEFINITIONS", "HOW THE STUDY IS MADE", "LIMITS OF THIS STUDY"}));
    EXPECT_GE(paragraphs, 10);
    rs.Close();
    cn.Close();
}

} // namespace
} // namespace control_db_test
