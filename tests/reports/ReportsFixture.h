#pragma once
// The main window on its fixture databases with the shipped report catalogue rows in the control database, and
// a layout recorder that stands in for the report layouts.
#include "main_window/MainWindowFixture.h"
#include "main_window/MainMenu.h"

#include "reports/PreparedReport.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <ostream>

class frmReports;

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace reports_test {

// What the preparation did to one layout, in order.
struct LayoutRecord {
    QString layout;
    bool landscape = false;
    int margins[4] = {0, 0, 0, 0};
    QMap<QString, QString> captions;
    QMap<QString, double> fontSizes;
    QString sql;
    QVariantList params;
    bool onControlDatabase = false;
    QString tag;
    QStringList outputs; // "print", "print-dialog", "preview", "run", "pdf", "text"
    bool released = false;
};

class RecordedReport : public PreparedReport {
public:
    RecordedReport(const QString& layout, std::shared_ptr<QList<LayoutRecord>> records, QStringList labels);
    ~RecordedReport() override;
    QString name() const override;
    void setLandscape(bool landscape) override;
    void setMargins(int left, int top, int right, int bottom) override;
    bool hasLabel(const QString& label) const override;
    void setLabelCaption(const QString& label, const QString& caption) override;
    void setLabelFontSize(const QString& label, double points) override;
    bool hasDataControl() const override { return true; }
    void setDataSource(const db::Connection& connection, const QString& sql, const QVariantList& params) override;
    void setTag(const QString& tag) override;
    bool print(bool showDialog) override;
    void preview() override;
    void run() override;
    void writePdf(QIODevice& out) override;
    void writeText(QIODevice& out) override;

    bool printDialogAnswer = true;

private:
    LayoutRecord& record();
    std::shared_ptr<QList<LayoutRecord>> m_records;
    qsizetype m_index;
    QStringList m_labels;
};

class ReportsTest : public main_window_test::MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the recorder in place of the layouts; every created layout appends its record.
    void recordLayouts();
    // A Reports window loaded for the calling window (not shown modally).
    frmReports& openReports(const QString& callingWindow = QStringLiteral("MainMenu"));
    // Replaces the shipped Reports rows.
    void setReportRows(const QList<QVariantList>& rows);
    // A component of the fixture association 40000's 2011 study: ID, sequence, account, description, cost, year
    // new, useful years, remaining years.
    void addComponent(int id, int sequence, const QVariant& account, const QString& name, const QVariant& cost,
                      int yearNew, int useful, int remain);
    // Cedar Ridge's 2011 study: a component a third of the way through its life, one new, one at its end.
    void addThreeComponents();

    std::shared_ptr<QList<LayoutRecord>> layouts = std::make_shared<QList<LayoutRecord>>();
    // The window unloads itself (deleted later), so it is watched rather than owned.
    QPointer<frmReports> reportsWindow;
};

} // namespace reports_test
