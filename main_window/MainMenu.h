#pragma once
// The main window. Other parts of the system reach the members below directly.
#include "platform/forms/Form.h"

#include <array>

class QAction;
class QLabel;
class QTimer;
namespace vb { class StatusBar; }

class MainMenu : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it: its load handler runs here.
    explicit MainMenu(QWidget* parent = nullptr);

    // Kind of data database (0) and its location in capitals (1), at the foot of the window.
    std::array<QLabel*, 2> lblDatabase{};
    // Database menu: "Use Local Database", "Use Network Database" (checked), "Refresh Local Database"; all hidden.
    std::array<QAction*, 3> mnuDatabaseOption{};
    QAction* mnuExit = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuIndex = nullptr;
    QAction* mnuSearchHelp = nullptr;
    QAction* mnuD30 = nullptr;
    QAction* mnuUpdateCheck = nullptr;
    QAction* mnuAutoUpdate = nullptr;
    QAction* mnuWeb1 = nullptr;
    QAction* mnuWeb2 = nullptr;
    QAction* mnuD31 = nullptr;
    vb::StatusBar* StatusBar1 = nullptr;
    // The periodic back-end status check, every 65,535 ms.
    QTimer* Timer1 = nullptr;

protected:
    void queryUnload(bool& cancel, int unloadMode) override;

private:
    void Form_Load();
    void Timer1_Timer();
};
