// Report engine benchmark (not a ctest test): 10,000 detail rows with a group every 50 rows and a
// sub-total per group, laid out and written as PDF, next to the time of only reading the same rows.
// Target: layout and PDF under a second, within 5x of the read.
#include "ReportFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace report;
using namespace report_test;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ItemsDatabase db(10000, 50);
    const QString sql = "SELECT * FROM Items ORDER BY Grp, ID";

    QElapsedTimer t;
    t.start();
    db::Recordset rs = db.connection.OpenRecordset(sql);
    double sink = 0;
    for (; !rs.eof(); rs.MoveNext()) sink += rs.value("Cost").toDouble() + rs.value("Name").toString().size();
    const qint64 readMs = t.elapsed();

    LayoutDescription l = itemsLayout();
    Section header = section(SectionKind::GroupHeader, "GrpHeader", 300, {field("txtGrp", 0, 0, 3000, 270, "Grp").bold()});
    header.groupOn("Grp");
    l.sections.insert(l.sections.begin() + 3, header);
    l.sections.insert(l.sections.begin() + 5,
                      section(SectionKind::GroupFooter, "GrpFooter", 300,
                              {field("txtSub", 8730, 0, 1350, 270, "Cost").subTotal("GrpHeader").format("$#,##0.00").right()}));
    t.restart();
    ItemsReport r(l);
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource(sql);
    r.Run();
    const qint64 layoutMs = t.elapsed();
    const QString pdf = outputFolder() + "/bench.pdf";
    r.exportPdf(pdf);
    const qint64 totalMs = t.elapsed();

    std::printf("read 10,000 rows:            %6lld ms\n", static_cast<long long>(readMs));
    std::printf("lay out (incl. reading):     %6lld ms, %zu pages\n", static_cast<long long>(layoutMs), r.pages().size());
    std::printf("PDF only:                    %6lld ms\n", static_cast<long long>(totalMs - layoutMs));
    std::printf("lay out + PDF:               %6lld ms (%.1fx the read), %lld KB\n", static_cast<long long>(totalMs),
                readMs > 0 ? double(totalMs) / double(readMs) : 0.0, static_cast<long long>(QFileInfo(pdf).size() / 1024));
    return sink > 0 ? 0 : 1;
}
