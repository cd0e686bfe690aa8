// The association window's life and commands: load, Activate, Return and the close box, the toolbar, the
// record commands and the text-box handlers. Its six routines over the list are in frmAssociationsRecords.cpp.
#include "main_window/frmAssociations.h"
#include "main_window/AssociationRows.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "reports/reports.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/db/Transaction.h"
#include "platform/vb/Conversions.h"
#include "platform/forms/LightScheme.h"
#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString WindowName = QStringLiteral("frmAssociations");
const QString ScreenName = QStringLiteral("Association Maintenance Screen");
constexpr std::int32_t AssociationToolbar = 0x6EB8;

QString where(const char* routine) { return WindowName + QLatin1String(routine); }

} // namespace

frmAssociations::frmAssociations(QWidget* parent) : vb::Form(WindowName, parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    // Its blue and black captions were chosen for the light window face: the face comes with them.
    vb::UseLightScheme(this, QColor(240, 240, 240));
    setWindowTitle(QStringLiteral("Association Maintenance"));
    buildMenus();
    buildFrame();

    connect(Toolbar1, &vb::Toolbar::buttonClick, this, &frmAssociations::Toolbar1_ButtonClick);
    connect(mnuNew, &QAction::triggered, this, &frmAssociations::mnuNew_Click);
    connect(mnuModify, &QAction::triggered, this, &frmAssociations::mnuModify_Click);
    connect(mnuSave, &QAction::triggered, this, &frmAssociations::mnuSave_Click);
    connect(mnuCancel, &QAction::triggered, this, &frmAssociations::mnuCancel_Click);
    connect(mnuDelete, &QAction::triggered, this, &frmAssociations::mnuDelete_Click);
    connect(mnuPrint, &QAction::triggered, this, &frmAssociations::mnuPrint_Click);
    connect(mnuReturn, &QAction::triggered, this, &frmAssociations::mnuReturn_Click);
    connect(mnuContents, &QAction::triggered, this, [] { rtnHelpContents(); });
    connect(mnuAbout, &QAction::triggered, this, [] { ShowAbout(false); });
    connect(mnuWeb1, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite1, this); });
    connect(mnuWeb2, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite2, this); });

    Form_Load();
}

void frmAssociations::Form_Load()
{
    try {
        vb::SetBusyPointer(true);
        gstrMsgTitle = ScreenName;
        LoadFieldsDisabled(*this);
        InitializeForm(this, KeepDesignedSize);
        SetToolbars(*MainMenuForm(), *this, AssociationToolbar, 32);
        // The toolbar takes no focus: its record keys and Search get menu items ("findnext" has no command here).
        FollowToolbarKeys(*this, {{mnuNavigateRecord[1], RecordMenuKeys[0]}, {mnuNavigateRecord[2], RecordMenuKeys[1]},
                                  {mnuNavigateRecord[3], RecordMenuKeys[2]}, {mnuNavigateRecord[4], RecordMenuKeys[3]},
                                  {mnusearch, RecordMenuKeys[4]}});
        // The designed 9510 twips wide; high enough for the menu bar, toolbar, frame and status bar, which
        // the old frame partly drew outside its client area.
        setFixedSize(vb::TwipsToPixels(9510), sizeHint().height());
        CenterForm(this);
        SetProgramDisplay(this);
        LoadFields();
        if (!m_listRead) {
            vb::SetBusyPointer(false);
            return;
        }
        lblFullReport->setVisible(true);
        txtAssociationPicture->setVisible(true);
        cmdBrowse->setVisible(true);
        // The window running the Associations command is the one brought back by Return.
        vb::Form* active = vb::Form::activeForm();
        m_caller = active && active != this && active->isVisible() ? active : MainMenuForm();
        m_caller->hide();
        vb::SetBusyPointer(false);
        SetStatusMessage(this, QString());
    } catch (const vb::VBError&) {
        ReportReadError(where(":Form_Load"));
    }
}

void frmAssociations::formActivate()
{
    try {
        m_closing = false;
        gstrMsgTitle = ScreenName;
        gstrDefaultStatus = QStringLiteral("Please press a command button or select an function from the menu bar");
        LoadFieldsDisabled(*this);
        if (gblnDebugMode) InitializeForm(this, KeepDesignedSize);
        vb::SetBusyPointer(false);
    } catch (const vb::VBError&) {
        ReportReadError(where(":Form_Activate"));
    }
}

void frmAssociations::Toolbar1_ButtonClick(QAction* button)
{
    if (!isVisible() || !button) return;
    const QString key = vb::Toolbar::key(button);
    Toolbar1->setEnabled(false);
    try {
        if (key == QLatin1String("new")) mnuNew_Click();
        else if (key == QLatin1String("modify")) mnuModify_Click();
        else if (key == QLatin1String("save")) mnuSave_Click();
        else if (key == QLatin1String("cancel")) mnuCancel_Click();
        else if (key == QLatin1String("delete")) mnuDelete_Click();
        else if (key == QLatin1String("search")) FindRecord();
        else if (key == QLatin1String("movefirst")) RecordData(DataControlFirst);
        else if (key == QLatin1String("moveprior")) RecordData(DataControlPrior);
        else if (key == QLatin1String("movenext")) RecordData(DataControlNext);
        else if (key == QLatin1String("movelast")) RecordData(DataControlLast);
        else if (key == QLatin1String("print")) mnuPrint_Click();
        else if (key == QLatin1String("return")) mnuReturn_Click();
        // "findnext" has no command here: every search of the list starts at its first association.
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) ReportReadError(where(":Toolbar1"));
    }
    if (!m_closing) Toolbar1->setEnabled(true);
}

void frmAssociations::mnuNew_Click()
{
    try {
        if (!ConfirmAbandonChanges(*this, AssociationsSlot)) return;
        m_rereadOnCancel = false;
        ClearFormFields(*this, AssociationsSlot);
        RecordModeOf(AssociationsSlot) = RecordModeAdd;
        EnableDisableFormFields(*this, true, AssociationsSlot, false);
        RefreshToolbar(*this, false, AssociationsSlot);
        try {
            gvarBookmark[AssociationsSlot] = grsAssociations.Bookmark();
        } catch (const vb::VBError& e) {
            // An empty list keeps the bookmark it had.
            if (e.number() != vb::errNoCurrentRecord) throw;
        }
        txtAssociationName->setFocus();
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) ReportReadError(where(":mnuNew_Click"));
    }
}

void frmAssociations::mnuModify_Click()
{
    try {
        if (!ConfirmAbandonChanges(*this, AssociationsSlot)) return;
        m_rereadOnCancel = false;
        RecordModeOf(AssociationsSlot) = RecordModeModify;
        EnableDisableFormFields(*this, true, AssociationsSlot, false);
        RefreshToolbar(*this, false, AssociationsSlot);
        gvarBookmark[AssociationsSlot] = grsAssociations.Bookmark();
        txtAssociationName->setFocus();
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) ReportReadError(where(":mnuModify_Click"));
    }
}

void frmAssociations::mnuSave_Click()
{
    if (!ValidFields(*this, AssociationsSlot)) return;
    if (!pictureFileIsUsable()) return;
    UpdateFields();
}

bool frmAssociations::pictureFileIsUsable()
{
    const QString path = txtAssociationPicture->text().trimmed();
    if (path.isEmpty()) return true;
    const QFileInfo file(path);
    if (file.isAbsolute() && file.isFile() && file.isReadable() && !IsNetworkLocation(path)) return true;
    vb::Beep();
    gstrMsgText = QStringLiteral("The Association Picture File must be a picture file on this computer ") +
                  QStringLiteral("that can be read:\r\n") + path;
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    txtAssociationPicture->setFocus();
    return false;
}

void frmAssociations::mnuCancel_Click()
{
    try {
        if (!ConfirmAbandonChanges(*this, AssociationsSlot)) return;
        // After a refused save the association is shown as it is stored now.
        if (m_rereadOnCancel) {
            m_rereadOnCancel = false;
            rereadAssociations();
        }
        if (RecordModeOf(AssociationsSlot) == RecordModeAdd && gvarBookmark[AssociationsSlot].isValid())
            grsAssociations.setBookmark(gvarBookmark[AssociationsSlot]);
        DisplayFields(AssociationsSlot, false);
        ShowRecordPosition(*this, AssociationsSlot);
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) ReportReadError(where(":mnuCancel_Click"));
    }
}

void frmAssociations::mnuDelete_Click()
{
    try {
        WriteLog(QStringLiteral("deleting ") + txtAssociationName->text() + QStringLiteral(" (") +
                 txtAssociationID->text() + QStringLiteral(")"));
        std::int32_t id = 0;
        try {
            id = vb::CLng(grsAssociations.value(QStringLiteral("AssociationID")));
        } catch (const vb::VBError& e) {
            // No association is shown: there is nothing to delete.
            if (e.number() == vb::errNoCurrentRecord) return;
            throw;
        }
        // Nothing may keep the association's key once it is gone: its studies go with it, after a question
        // that says so.
        const QString question = AssociationHasRows(gcnData, id)
            ? QStringLiteral("This association still has reserve studies.\r\n") +
                  QStringLiteral("Deleting it also deletes all of its studies, components and expense items.\r\n") +
                  QStringLiteral("Are you sure you want to delete this record?")
            : QString();
        RegisterAssociationKeys(gcnData);
        db::Transaction transaction(gcnData);
        if (rtnDeleteRecord(grsAssociations, AssociationsSlot, question)) {
            DeleteAssociationRows(gcnData, id);
            transaction.commit();
            // The count follows the list, so the position text stays true.
            std::int32_t& count = glngRecordCount[AssociationsSlot];
            std::int32_t& position = glngRecordPosition[AssociationsSlot];
            count = static_cast<std::int32_t>(grsAssociations.RecordCount());
            if (position > count) position = count;
        } else {
            transaction.rollback();
        }
        DisplayFields(AssociationsSlot, false);
        ShowRecordPosition(*this, AssociationsSlot);
    } catch (const vb::VBError&) {
        ReportReadError(where(":mnuDelete_Click"));
    }
}

void frmAssociations::mnuPrint_Click()
{
    // The Reports window offers the reports the control database assigns to this window.
    gintReturn = ShowReports(QStringLiteral("frmAssociations")) ? -1 : 0;
}

bool frmAssociations::returnToCaller()
{
    auto step = [](auto&& action) {
        try {
            action();
        } catch (const vb::VBError&) {
            // Each failing step is skipped.
        }
    };
    bool leave = true;
    step([&] { leave = ConfirmAbandonChanges(*this, AssociationsSlot); });
    if (!leave) return false;
    step([] {
        for (vb::Form* form : vb::Form::loadedForms()) {
            if (form->name() == QLatin1String("frmReports")) {
                form->unload();
                vb::DoEvents();
            }
        }
    });
    step([&] { RefreshToolbar(*this, false, AssociationsSlot); });
    // The window's slot is left in browse mode: no command of another window reads an edit begun here.
    RecordModeOf(AssociationsSlot) = RecordModeBrowse;
    step([&] {
        if (m_caller) m_caller->show();
    });
    vb::SetBusyPointer(false);
    return true;
}

void frmAssociations::mnuReturn_Click()
{
    if (!returnToCaller()) return;
    m_closing = true;
    unload();
}

void frmAssociations::queryUnload(bool& cancel, int unloadMode)
{
    if (unloadMode != 1 && isVisible()) {
        if (!returnToCaller()) {
            cancel = true;
            return;
        }
        m_closing = true;
        deleteLater();
        return;
    }
    m_closing = true;
}

void frmAssociations::fieldChanged()
{
    const std::int16_t mode = RecordModeOf(AssociationsSlot);
    if (mode != RecordModeBrowse && mode != RecordModeEmpty && isVisible())
        RefreshToolbar(*this, true, AssociationsSlot);
}

bool frmAssociations::eventFilter(QObject* watched, QEvent* event)
{
    static const struct {
        const char* name;
        const char* hint;
    } hints[] = {
        {"txtAssociationID", "Association ID"},
        {"txtAssociationName", "Association Name"},
        {"txtAssociationPicture", "Full Path to Association Picture File"},
        {"txtFYEndingDate", "Fiscal Year Ending Date"},
        {"txtUnits", "Units in Association"},
        {"txtUpdate", "Date of Last Update"},
    };
    if (event->type() == QEvent::FocusIn) {
        for (const auto& h : hints) {
            if (watched->objectName() != QLatin1String(h.name)) continue;
            // Once the mouse press that moved the focus is handled: the status message yields, and the
            // press must not see its own release run inside it.
            const QString hint = QString::fromLatin1(h.hint);
            QTimer::singleShot(0, this, [this, hint] {
                SelectFieldText();
                SetStatusMessage(this, hint);
            });
        }
    } else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched)) {
        fieldChanged();
    }
    return vb::Form::eventFilter(watched, event);
}

void ShowAssociations()
{
    for (vb::Form* form : vb::Form::loadedForms()) {
        if (auto* open = qobject_cast<frmAssociations*>(form); open && !open->closing()) {
            open->show();
            open->activateWindow();
            return;
        }
    }
    auto* window = new frmAssociations;
    // The user has been told why the list cannot be read now.
    if (!window->listRead()) {
        delete window;
        return;
    }
    window->show();
}

void MainMenu::mnuAssociations_Click()
{
    // The association window keeps its records in slot 0 and its own field rules: an edit under way here
    // would be lost. The command is not offered then; reached all the same, it is refused.
    for (std::int16_t slot = 0; slot <= 2; ++slot) {
        if (gintRecordMode[slot] != RecordModeAdd && gintRecordMode[slot] != RecordModeModify) continue;
        vb::Beep();
        gstrMsgText = QStringLiteral("Please SAVE your work, or CANCEL your changes before maintaining the associations.");
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
        return;
    }
    if (!DataConnectionReady()) return;
    ShowAssociations();
}
