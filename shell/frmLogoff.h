#pragma once
// The logoff warning: the notice the status check prepared in gstrMsgText, a 30-second countdown that ends the
// program, LOGOFF to end it at once, and "Use Local DB" to go on with another database.
#include "platform/forms/Form.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class frmLogoff : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it: the countdown starts and the databases are closed.
    explicit frmLogoff(QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QPushButton* cmdLogoff = nullptr;
    QPushButton* cmdLocalDB = nullptr;
    QProgressBar* ProgressBar1 = nullptr; // elapsed milliseconds of the countdown
    QTimer* Timer1 = nullptr;

    // The window's event handlers; the timer, the buttons and tests (with a timer of their own) call them.
    void Timer1_Timer();
    void cmdLogoff_Click();
    void cmdLocalDB_Click();

protected:
    void formActivate() override;
    void queryUnload(bool& cancel, int unloadMode) override;

private:
    void Form_Load();
    [[noreturn]] void LogoffAndEnd();
};
