// Report engine benchmark (not a ctest test): 10,000 detail rows with a group every 50 rows and a
// sub-total per group, laid out and written as PDF, with the page count; the time of only reading the same rows
// is printed beside them. Target: layout and PDF under a second. The PDF writer is the toolkit's, so its time is
// shown per page rather than held to the read. Each figure is the median of five rounds in this one run; the
// first round, which also pays for loading fonts and warming caches once per program, is printed apart.
#include "ReportFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace report;
using namespace report_test;

namespace {

struct Round {
    double read = 0, layout = 0, pdf = 0;
    size_t pages = 0;
    double total() const { return layout + pdf; }
};

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ItemsDatabase db(10000, 50);
    const QString sql = "SELECT * FROM Items ORDER BY Grp, ID";
    const QString pdf = outputFolder() + "/bench.pdf";

    LayoutDescription l = itemsLayout();
    Section header = section(SectionKind::GroupHeader, "GrpHeader", 300, {field("txtGrp", 0, 0, 3000, 270, "Grp").bold()});
    header.groupOn("Grp");
    l.sections.insert(l.sections.begin() + 3, header);
    l.sections.insert(l.sections.begin() + 5,
                      section(SectionKind::GroupFooter, "GrpFooter", 300,
                              {field("txtSub", 8730, 0, 1350, 270, "Cost").subTotal("GrpHeader").format("$#,##0.00").right()}));

    double sink = 0;
    std::vector<Round> rounds;
    for (int i = 0; i < 6; ++i) {
        Round r;
        QElapsedTimer t;
        t.start();
        {
            db::Recordset rs = db.connection.OpenRecordset(sql);
            for (; !rs.eof(); rs.MoveNext()) sink += rs.value("Cost").toDouble() + rs.value("Name").toString().size();
        }
        r.read = msSince(t);

        t.restart();
        ItemsReport report(l);
        report.dataControl().setConnection(db.connection);
        report.dataControl().setSource(sql);
        report.Run();
        r.layout = msSince(t);
        t.restart();
        report.exportPdf(pdf);
        r.pdf = msSince(t);
        r.pages = report.pages().size();
        rounds.push_back(r);
    }

    const Round& first = rounds.front();
    std::vector<double> read, layout, pdfMs, total;
    for (size_t i = 1; i < rounds.size(); ++i) {
        read.push_back(rounds[i].read);
        layout.push_back(rounds[i].layout);
        pdfMs.push_back(rounds[i].pdf);
        total.push_back(rounds[i].total());
    }
    const double readMs = median(read), totalMs = median(total);
    std::printf("median of 5 rounds, after a first one:\n");
    std::printf("read 10,000 rows:            %7.1f ms\n", readMs);
    const double pages = double(std::max<size_t>(first.pages, 1));
    std::printf("lay out (incl. reading):     %7.1f ms, %zu pages (%.2f ms a page)\n", median(layout), first.pages,
                median(layout) / pages);
    std::printf("PDF only:                    %7.1f ms, %zu pages (%.2f ms a page)\n", median(pdfMs), first.pages,
                median(pdfMs) / pages);
    std::printf("lay out + PDF:               %7.1f ms, %zu pages (target under 1,000 ms: %s), %lld KB\n", totalMs,
                first.pages, totalMs < 1000 ? "met" : "NOT met", static_cast<long long>(QFileInfo(pdf).size() / 1024));
    std::printf("first round: read %.1f ms, lay out %.1f ms, PDF %.1f ms, lay out + PDF %.1f ms\n", first.read,
                first.layout, first.pdf, first.total());
    return sink > 0 ? 0 : 1;
}
