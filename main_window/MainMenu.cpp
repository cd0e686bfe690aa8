// The main window's life: load, Activate, the end of the program, the timer and the toolbar keys.
#include "main_window/MainMenu.h"
#include "main_window/MainMenuEngineFields.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"

#include "platform/forms/LightScheme.h"
#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

std::int32_t glngAssociationID = 0;
QString gstrAssociationName;
std::int16_t gintTabNumber = 0;
db::Recordset grsReserveStudy;
db::Recordset grsExpenseItems;
db::Recordset grsAssociations;

namespace {

constexpr std::int32_t MainMenuToolbar = 0x6EB4;
constexpr int CalculatorPicture = 26;

// The data database lies in the program folder (a file database there, not a server or another folder).
bool dataInProgramFolder()
{
    if (gstrDataDir.isEmpty()) return false;
    const QFileInfo data(gstrDataDir);
    const QString folder = data.isDir() ? data.canonicalFilePath() : data.canonicalPath();
    // The user's copy of the default database counts as the program folder's own.
    const QString program = QFileInfo(WritableFolder()).canonicalFilePath();
    return !folder.isEmpty() && folder == program;
}

} // namespace

MainMenu* MainMenuForm()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* loaded = qobject_cast<MainMenu*>(form)) return loaded;
    return new MainMenu;
}

void ActivateMainMenu() { MainMenuForm()->Form_Activate(); }

void ReleaseProgramRecordsets()
{
    grsReserveStudy = db::Recordset();
    grsExpenseItems = db::Recordset();
    grsAssociations = db::Recordset();
    grsReserveParameters = db::Recordset();
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* main = qobject_cast<MainMenu*>(form)) main->m_summaryRecordset = db::Recordset();
}

MainMenu::MainMenu(QWidget* parent) : vb::Form(QStringLiteral("MainMenu"), parent)
{
    // A fixed single border without a maximise button, white, with the window font in bold.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    // The white is the window's own, and so are the text colours on it: the desktop's may be light.
    vb::UseLightScheme(this, Qt::white);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Main Menu"));

    buildMenus();
    buildFrame();
    connectRecordCommands();
    connectFieldHandlers();
    connectKeys();

    m_engineFields = std::make_unique<MainMenuEngineFields>(*this);
    SetEngineWindow(m_engineFields.get());

    Form_Load();
    // A fixed single border: the window keeps its designed size and cannot be resized or maximised.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    connectMenuCommands();
}

MainMenu::~MainMenu()
{
    try {
        if (&engineWindow() == m_engineFields.get()) SetEngineWindow(nullptr);
    } catch (const vb::VBError&) {
        // No window was installed any more.
    }
}

void MainMenu::Form_Load()
{
    try {
        vb::SetBusyPointer(true);
        InitCommonValues();
        gstrMsgTitle = QStringLiteral("Main Menu");
        LoadFieldsDisabled(*this);
        InitializeForm(this, FormSize1);
        SetToolbars(*this, *this, MainMenuToolbar, 32);

        // The calculator key after the record keys.
        const int picture = ImageList1->add(control(QStringLiteral("imgPicture"), CalculatorPicture).picture());
        Toolbar1->addButton({}, vb::Toolbar::tbrSeparator);
        QAction* calc = Toolbar1->addButton(QStringLiteral("calc"), vb::Toolbar::tbrDefault, picture);
        vb::Toolbar::setToolTipText(calc, QStringLiteral("Calculator"));
        vb::Toolbar::setDescription(calc, QStringLiteral("Calculator"));
        // The toolbar takes no focus: its keys that have no menu item of their own get one.
        FollowToolbarKeys(*this, {{mnuNavigateRecord[1], RecordMenuKeys[0]}, {mnuNavigateRecord[2], RecordMenuKeys[1]},
                                  {mnuNavigateRecord[3], RecordMenuKeys[2]}, {mnuNavigateRecord[4], RecordMenuKeys[3]},
                                  {mnusearch, RecordMenuKeys[4]}, {mnuFindNext, RecordMenuKeys[5]},
                                  {mnuCalculator, "calc"}});

        SetProgramDisplay(this);
        LoadComboBoxes();
        // A due check runs once the window is shown and start-up is over.
        gintReturn = rtnCheckForAutoUpdates(mnuAutoUpdate, true) ? -1 : 0;
        gstrErrorLogFile = CrashLogFilePath();
        gintReturn = SubmitTroubleReport() ? -1 : 0;

        mnuReleaseContents->setVisible(QFileInfo::exists(gstrAppDir + QStringLiteral("RELEASE.PDF")));
        mnuDocument->setVisible(QFileInfo::exists(gstrAppDir + gstrExeName + QStringLiteral(".PDF")));

        // Designed on tab 1: selecting tab 0 raises the tab switch with 1 as the tab shown before.
        SSTab1->setCurrentIndex(0);

        mnuUtilities->setVisible(gblnDebugMode);
        cboAssociations->setVisible(true);
        lblAssociationName->setVisible(true);
        mnuAssociations->setVisible(true);
        mnuExport->setVisible(true);
        mnuImport->setVisible(true);

        gintTabNumber = 0;
        LoadFields();
        Timer1->start();
        vb::SetBusyPointer(false);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("MainMenu.Form_Load"));
    }
}

void MainMenu::showEvent(QShowEvent* event)
{
    vb::Form::showEvent(event);
    // Shown by start-up, or again when the association window hands the window back: the points where the
    // window's Activate runs. Restoring it from the task bar is not one of them.
    if (!event->spontaneous()) Form_Activate();
}

void MainMenu::Form_Activate()
{
    gstrMsgTitle = QStringLiteral("Main Menu");
    // The window's own hints replace another window's default text; the help key stays announced.
    gstrDefaultStatus = HelpStatusText();
    showAnotherAssociationIfGone();
    reattachReserveSummary();
    if (gblnDebugMode) InitializeForm(this, FormSize1);
    // Another window (the association window) may have loaded its own field rules: this window's rules come
    // back before the tab switch below applies them, so the fields take the colours of their mode.
    LoadFieldsDisabled(*this);
    // Unsaved changes stay pending: the tab switch below then keeps the edited tab as it is.
    RefreshToolbar(*this, gblnChangesPending, gintTabNumber);
    SSTab1_Click(gintTabNumber);
    ShowLoadingMessage(gstrMsgTitle);
    LoadComboBoxes();
    vb::SetBusyPointer(false);
}

void MainMenu::ShowLoadingMessage(const QString& screenName)
{
    vb::SetBusyPointer(true);
    SetStatusMessage(this, QStringLiteral("Loading ") + screenName + QStringLiteral(" Screen"));
    SetStatusMessage(this, gstrDefaultStatus);
}

void MainMenu::mnuExit_Click()
{
    // An update check under way (its fetch waits in an event loop of its own) ends first: the program never
    // ends inside it. Its deadlines are short, and its progress window offers Cancel.
    if (UpdateCheckRunning()) {
        QTimer::singleShot(200, this, [this] { vb::RunEventHandler([this] { mnuExit_Click(); }); });
        return;
    }
    const bool abandon = ConfirmAbandonChanges(*this, gintTabNumber);
    gintReturn = abandon ? -1 : 0;
    if (!abandon) return;
    MapiLogoff();
    vb::DoEvents();
    vb::EndProgram(0);
}

void MainMenu::queryUnload(bool& cancel, int unloadMode)
{
    // Unloading by code (the fatal-error report, the logoff warning) asks nothing.
    if (unloadMode == 1) return;
    mnuExit_Click();
    cancel = true;
}

void MainMenu::Timer1_Timer()
{
    // The check can end the program inside its modal windows; run as an event handler, that end reaches the
    // loop waiting for it rather than the toolkit's event dispatch.
    vb::RunEventHandler([this] {
        if (dataInProgramFolder()) {
            Timer1->stop();
            return;
        }
        // The back-end status check of a shared database, while nothing is being edited.
        if (!gblnChangesPending && !UpdateCheckRunning()) TestDatabaseStatus();
    });
}

void MainMenu::Toolbar1_ButtonClick(QAction* button)
{
    if (!isVisible() || !button) return;
    const QString key = vb::Toolbar::key(button);
    if (key == QLatin1String("movefirst")) RecordData(DataControlFirst);
    else if (key == QLatin1String("moveprior")) RecordData(DataControlPrior);
    else if (key == QLatin1String("movenext")) RecordData(DataControlNext);
    else if (key == QLatin1String("movelast")) RecordData(DataControlLast);
    else if (key == QLatin1String("new")) mnuNew_Click();
    else if (key == QLatin1String("modify")) mnuModify_Click();
    else if (key == QLatin1String("save")) mnuSave_Click();
    else if (key == QLatin1String("cancel")) mnuCancel_Click();
    else if (key == QLatin1String("delete")) mnuDelete_Click();
    else if (key == QLatin1String("search")) FindRecords();
    else if (key == QLatin1String("findnext")) FindNextRecord();
    else if (key == QLatin1String("help")) rtnHelpContents();
    else if (key == QLatin1String("calc")) RunCalculator(vbNormalFocus);
    else if (key == QLatin1String("print")) mnuPrint_Click();
    else if (key == QLatin1String("exit")) mnuExit_Click();
}
