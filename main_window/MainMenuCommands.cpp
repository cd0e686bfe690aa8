// The main window's menu commands besides the record commands, search and Exit: compaction, help, the
// documents and web links, About, and the calculator key.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"

#include <QAction>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A document of the program folder opened with the desktop's PDF viewer, or the notice that one is needed.
void openPdfDocument(const QString& path)
{
    if (OpenWithAssociatedProgram(QStringLiteral("PDF"), path, true)) return;
    gstrMsgText = QStringLiteral("A PDF viewer is needed to open these document files") + CRLF +
                  QStringLiteral("Please install one from your system's software sources and try again.") + CRLF;
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbInformation, gstrMsgTitle));
}

} // namespace

void MainMenu::connectMenuCommands()
{
    connect(mnuCompact, &QAction::triggered, this, &MainMenu::mnuCompact_Click);
    connect(mnuExport, &QAction::triggered, this, &MainMenu::mnuExport_Click);
    // Import Reserve Data does nothing.
    connect(mnuContents, &QAction::triggered, this, [] { rtnHelpContents(); });
    connect(mnuReleaseContents, &QAction::triggered, this,
            [] { openPdfDocument(gstrAppDir + QStringLiteral("RELEASE.PDF")); });
    connect(mnuDocument, &QAction::triggered, this,
            [] { openPdfDocument(gstrAppDir + gstrExeName + QStringLiteral(".PDF")); });
    connect(mnuWeb1, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite1, this); });
    connect(mnuWeb2, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite2, this); });
    connect(mnuAbout, &QAction::triggered, this, [] { ShowAbout(false); });
}

void MainMenu::mnuCompact_Click()
{
    // The compaction closes the connection under the tabs' recordsets: an edit under way would be lost or
    // written into the wrong row.
    bool editing = gblnChangesPending;
    for (std::int16_t slot = 0; slot <= 2; ++slot)
        editing = editing || gintRecordMode[slot] == RecordModeAdd || gintRecordMode[slot] == RecordModeModify;
    if (editing) {
        vb::Beep();
        gstrMsgText = QStringLiteral("Please SAVE your work, or CANCEL your changes before compacting the database.");
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
        return;
    }
    // A server connection lost before is opened again first; while the server is away nothing is done.
    if (!DataConnectionReady()) return;
    gintReturn = rtnCompactDatabase(ParseDBConnect(gINI.dbConnect, QStringLiteral("Data Source="))) ? -1 : 0;
    reloadAfterCompaction();
}

void MainMenu::reloadAfterCompaction()
{
    try {
        // The reopening left grsReserveParameters on every association's rows and closed the other tabs'
        // recordsets: load the Reserve Summary again on the fiscal year that was on show, then the tab on show.
        const long position = glngRecordPosition[0];
        if (!loadTab(0)) return;
        if (position >= 1 && position < glngRecordCount[0]) {
            DataControl(DataControlFirst, grsReserveParameters, 0);
            for (long row = 1; row < position; ++row) DataControl(DataControlNext, grsReserveParameters, 0);
        }
        if (gintTabNumber == 1 || gintTabNumber == 2) {
            LoadFields();
            return;
        }
        DisplayFields(gintTabNumber);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":mnuCompact_Click"));
    }
}

void MainMenu::RunCalculator(std::int16_t windowStyle)
{
    const QString calculator = FindWindowsProgram(QStringLiteral("CALC.EXE"), false);
    if (!calculator.isEmpty()) LaunchProgram(calculator, {}, windowStyle, true);
}
