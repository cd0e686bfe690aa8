// Export Reserve Data: the current association's rows of the study year, as a tagged listing in a text file.
// Nothing in the program reads the file back; it is a development aid, offered with the Utilities menu.
#include "main_window/MainMenu.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/db/Recordset.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"
#include "platform/vb/TypedText.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString ExportFileName = QStringLiteral("XMLFile.XML");

// The files the program itself keeps its data in: the data database (when it is a file) and the control
// database. An export over one of them would destroy it.
bool isProgramDatabase(const QString& path)
{
    const QString chosen = QFileInfo(path).canonicalFilePath();
    if (chosen.isEmpty()) return false; // a file that does not exist yet is none of them
    QStringList own{gstrControlDBFile, gstrAppDir + gstrExeName + QStringLiteral(".CFG"),
                    WritableFolder() + gstrExeName + QStringLiteral(".CFG")};
    const QString dataSource = UnquoteConnectionValue(ParseDBConnect(gstrConnectionString, QStringLiteral("Data Source=")));
    if (!dataSource.isEmpty()) own << dataSource;
    for (const QString& file : own)
        if (!file.isEmpty() && QFileInfo(file).canonicalFilePath() == chosen) return true;
    return false;
}

// The file the user picks for the export; empty when the user cancelled. An existing file is replaced only
// after the user agreed, and the program's own databases are refused; both lead back to the chooser.
QString chooseExportFile(QWidget* owner)
{
    vb::FileDialogRequest request{QStringLiteral("Export Reserve Data"), ExportFolder() + ExportFileName,
                                  QStringLiteral("XML files (*.XML *.xml);;All files (*)")};
    for (;;) {
        const QString path = vb::fileDialogs().saveFileName(owner, request);
        if (path.isEmpty()) return {};
        request.initialPath = path;
        if (isProgramDatabase(path)) {
            gstrMsgText = QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(" is one of the program's own databases and cannot be replaced by an "
                                         "export.") + CRLF + QStringLiteral("Please choose another file.");
            vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
            continue;
        }
        if (QFileInfo::exists(path)) {
            gstrMsgText = QDir::toNativeSeparators(path) + QStringLiteral(" already exists.") + CRLF +
                          QStringLiteral("Do you want to replace it?");
            if (vb::MsgBox(gstrMsgText, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, gstrMsgTitle) != vb::vbYes)
                continue;
        }
        RememberExportFolder(path);
        return path;
    }
}

// One line of the file, in the encoding of the system (UTF-8 here, as the declaration says), ended by CR LF.
void writeLine(QSaveFile& file, const QString& line) { file.write((line + CRLF).toLocal8Bit()); }

// A column's value as the run time joins it to a text; Null gives nothing, money its exact value.
QString valueText(const db::Recordset& rs, int column)
{
    const QString name = rs.FieldName(column);
    if (rs.isNull(name)) return {};
    if (rs.FieldType(name) == db::ColumnType::Currency) return vb::CStr(QVariant::fromValue(rs.currency(name)));
    return vb::CStr(rs.value(column));
}

// The table's opening line, one line per column of each row, and its closing line. A table the database does
// not have shows as its opening and closing lines alone.
void writeTable(QSaveFile& file, const QString& table, const QString& sql, const QVariantList& params)
{
    writeLine(file, QStringLiteral("\t<") + table + QLatin1Char('>'));
    try {
        db::Recordset rs = gcnData.OpenRecordset(sql, params);
        while (!rs.eof()) {
            for (int column = 0; column < rs.FieldCount(); ++column) {
                const QString name = rs.FieldName(column);
                writeLine(file, QStringLiteral("\t\t<") + name + QLatin1Char('>') + valueText(rs, column) +
                                    QStringLiteral("</") + name + QLatin1Char('>'));
            }
            rs.MoveNext();
        }
        rs.Close();
    } catch (const vb::VBError& e) {
        if (!IsMissingTable(e)) throw;
    }
    writeLine(file, QStringLiteral("\t</") + table + QLatin1Char('>'));
}

} // namespace

void MainMenu::mnuExport_Click()
{
    if (!DataConnectionReady()) return;
    try {
        // Without a Reserve Summary on show there is no study year to export.
        const std::optional<QDate> shownEnd = vb::ReadTypedDate(txtFYEndingDate->text());
        if (!shownEnd) {
            gstrMsgText = QStringLiteral("Please select a Reserve Summary with a Fiscal Year Ending Date before ") +
                          QStringLiteral("exporting reserve data.");
            vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
            return;
        }
        const QDate fiscalYearEnd = *shownEnd;
        const int year = fiscalYearEnd.year();

        const QString path = chooseExportFile(this);
        if (path.isEmpty()) return;

        // Written beside the chosen file and put in its place in one step: a failed export leaves the old
        // file as it was.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            writeLine(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
            const QVariantList association{glngAssociationID};
            for (YearTable kind : {YearTable::ExpenseItems, YearTable::IncomeItems, YearTable::ReserveStudy}) {
                const QString table = YearTableName(year, kind);
                writeTable(file, table, QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE AssociationID = ?"),
                           association);
            }
            writeTable(file, QStringLiteral("ReserveParameters"),
                       QStringLiteral("SELECT * FROM ReserveParameters WHERE AssociationID = ? AND FYEndingDate = ?"),
                       {glngAssociationID, fiscalYearEnd});
            if (file.commit()) return;
        }
        gstrMsgText = QStringLiteral("The reserve data could not be written to ") + QDir::toNativeSeparators(path) +
                      QLatin1Char('.') + CRLF + file.errorString();
        vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":mnuExport_Click"));
    }
}
