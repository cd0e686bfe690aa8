#pragma once
// The association maintenance window: browses the associations in name order, searches one by name, adds,
// renames and deletes associations and attaches a picture file to one. While it is open the main window is
// hidden; Return (or the close box) brings it back.
#include "platform/forms/Form.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>

class QAction;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace vb {
class ImageList;
class StatusBar;
class Toolbar;
} // namespace vb

// The window's record-mode slot (mode, position, count and bookmark), its own so that its editing never
// changes a tab of the main window; its field rules carry this number as their TabNumber.
constexpr std::int16_t AssociationsSlot = 4;

class frmAssociations : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it: the list is read and the calling window (the active one) hidden.
    explicit frmAssociations(QWidget* parent = nullptr);

    vb::Toolbar* Toolbar1 = nullptr;
    vb::ImageList* ImageList1 = nullptr;
    vb::StatusBar* StatusBar1 = nullptr;
    QGroupBox* fraAssociationInfo = nullptr;
    QLabel* Label2 = nullptr;
    // label1(2) "Association ID:", (0) "Association Name:", (8), (9), (1) of the hidden boxes.
    std::array<QLabel*, 10> label1{};
    QLineEdit* txtAssociationID = nullptr;
    QLineEdit* txtAssociationName = nullptr;
    QLabel* lblFullReport = nullptr;
    QLineEdit* txtAssociationPicture = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtFYEndingDate = nullptr; // hidden; never filled or stored here
    QLineEdit* txtUnits = nullptr;        // hidden
    QLineEdit* txtUpdate = nullptr;       // hidden

    QAction* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuModify = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuCancel = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuReturn = nullptr;
    // The Records menu: the record keys and Search of the toolbar (elements 1 to 4: first, prior, next, last).
    QAction* mnuNavigation = nullptr;
    std::array<QAction*, 5> mnuNavigateRecord{};
    QAction* mnusearch = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuIndex = nullptr;
    QAction* mnuSearchHelp = nullptr;
    QAction* mnuD30 = nullptr;
    QAction* mnuSupport = nullptr;
    QAction* mnuWeb1 = nullptr;
    QAction* mnuWeb2 = nullptr;
    QAction* mnuD31 = nullptr;
    QAction* mnuAbout = nullptr;

    // ---- The window's routines ----
    // Opens the list anew and shows its first row.
    void LoadFields();
    // Shows the current row of the list and sets mode, toolbar, field locking and status text.
    void DisplayFields(std::int16_t slot, bool search);
    // Asks for a name through the search window and moves to the first matching association.
    void FindRecord();
    // Lets the user choose a picture file; the full path, or the empty text when the user cancels.
    QString GetDirectory();
    // Moves to the first, prior, next or last association (1 to 4).
    void RecordData(std::int16_t action);
    // Writes the shown values to the current row, or to a new one in add mode, and reloads the list.
    void UpdateFields();

    // ---- Commands ----
    void Toolbar1_ButtonClick(QAction* button);
    void mnuNew_Click();
    void mnuModify_Click();
    void mnuSave_Click();
    void mnuCancel_Click();
    void mnuDelete_Click();
    void mnuPrint_Click();
    void mnuReturn_Click();
    void cmdBrowse_Click();
    // True once the window's unload went ahead (it goes at the next turn of the event loop).
    bool closing() const { return m_closing; }
    // The list of associations was read at the load (a database that cannot be read now opens no window).
    bool listRead() const { return m_listRead; }

protected:
    void formActivate() override;
    void queryUnload(bool& cancel, int unloadMode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildFrame();
    void Form_Load();
    // Steps of Return before the unload; false when the user keeps the pending changes.
    bool returnToCaller();
    void fieldChanged();
    // The picture path names a readable file on this computer (or is empty); otherwise says so.
    bool pictureFileIsUsable();
    // Opens the list anew after a save that the database refused, on the association that was being edited
    // (when another copy deleted it, on the one that now stands in its place), so that Cancel shows it as it
    // is stored now and the next save compares against what is stored.
    void rereadAssociations();

    QPointer<QWidget> m_caller;
    bool m_closing = false;
    bool m_listRead = false;
    // A save was refused for a reason outside the program: the list as read may no longer be what is stored.
    bool m_rereadOnCancel = false;
};

// Opens the association maintenance window (or brings the open one to the front).
void ShowAssociations();
