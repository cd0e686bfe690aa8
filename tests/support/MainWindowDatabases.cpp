/*
 * Builds the two databases the main window needs from the seed scripts and points the program's
 * global connections at them. The constructor creates both files, fills them through
 * RunResourceScript(), and sets the globals last, once the data is complete. The destructor undoes
 * this in reverse, so a test must close its window first.
 */
#include "MainWindowDatabases.h"

#include "SampleReserveSummary.h"

#include "core/core.h"
#include "data/data.h"

#include <QFile>
#include <QFileInfo>

namespace testing_support {

namespace {

QString resourcesFolder() { return QStringLiteral(RS_TEST_SOURCE_DIR "/resources/"); }

QString jet(const QString& file) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file; }

} // namespace

QStringList SeedStatements(const QString& script)
{
    QStringList out;
    QString current;
    // Null outside a literal, otherwise the quote character that ends it; an apostrophe inside
    // double quotes therefore ends nothing.
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            // Semicolons and "--" are plain text here. A doubled quote needs no special case: in
            // 'it''s' the literal closes and reopens at once, and both characters are kept.
            current += c;
            if (c == quote) quote = QChar();
        } else if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i + 1 < script.size() && script[i + 1] != u'\n') ++i;
        } else if (c == u';') {
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        } else {
            if (c == u'\'' || c == u'"') quote = c;
            current += c;
        }
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

void RunResourceScript(db::Connection& cn, const QString& pathBelowResources)
{
    QFile file(resourcesFolder() + pathBelowResources);
    if (!file.open(QIODevice::ReadOnly)) vb::Raise(vb::errFileNotFound, file.fileName());
    for (const QString& statement : SeedStatements(QString::fromUtf8(file.readAll()))) cn.Execute(statement);
}

MainWindowDatabases::MainWindowDatabases(const QString& folder)
{
    const QString dataFile = folder + QStringLiteral("/MainWindowData.mdb");
    const QString controlFile = folder + QStringLiteral("/MainWindowControl.mdb");
    db::Connection::CreateDatabase(dataFile);
    db::Connection::CreateDatabase(controlFile);
    data = db::Connection(jet(dataFile));
    RunResourceScript(data, QStringLiteral("data/01-schema.sql"));
    RunResourceScript(data, QStringLiteral("data/02-rows.sql"));
    // Needs the ReserveParameters table, so it follows the schema script.
    AddSampleReserveSummary(data);
    control = db::Connection(jet(controlFile));
    RunResourceScript(control, QStringLiteral("control/40_FormFieldsDisabled.sql"));

    gstrConnectionString = jet(dataFile);
    gintSQLDialect = SQLDialectJet;
    gcnData = data;
    gdbControl = control;
}

MainWindowDatabases::~MainWindowDatabases()
{
    // The global recordset and connections are let go before the connections themselves are
    // closed.
    grsReserveParameters = db::Recordset();
    gcnData = db::Connection();
    gdbControl = db::Connection();
    gstrConnectionString.clear();
    data.Close();
    control.Close();
}

} // namespace testing_support
