/*
 * Warns of a forced logoff and ends the program unless the user goes on with the local database.
 * Constructing the window already starts the countdown and closes the databases. The full
 * countdown, LOGOFF and closing the window by hand all lead to LogoffAndEnd, which does not
 * return. cmdLocalDB_Click is the other way out: it stops the timer, opens the control database
 * and leaves -1 in gintReturn. ShowLogoffWarning runs all this modally.
 */
#include "shell/frmLogoff.h"
#include "shell/shell.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/vb/Format.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Serves as the bar's range and, divided by 1000, as the seconds named in the message. With ticks
// of 1000 the bar is full after 30 of them.
constexpr int CountdownMs = 30000;
constexpr int TickMs = 1000;

} // namespace

frmLogoff::frmLogoff(QWidget* parent) : vb::Form(QStringLiteral("frmLogoff"), parent)
{
    // A fixed single border without minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Logoff Warning"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    setFont(font);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    setFixedSize(vb::TwipsToPixels(6960), vb::TwipsToPixels(3195));

    lblMessage = new QLabel(QStringLiteral("message text goes here"), central);
    lblMessage->setGeometry(vb::TwipsRect(120, 0, 6735, 2175));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont messageFont = font;
    messageFont.setPointSizeF(9.75);
    lblMessage->setFont(messageFont);
    addControl(lblMessage, QStringLiteral("lblMessage"));

    cmdLogoff = new QPushButton(QStringLiteral("LOGOFF"), central);
    cmdLogoff->setGeometry(vb::TwipsRect(2880, 2400, 1215, 375));
    addControl(cmdLogoff, QStringLiteral("cmdLogoff"));
    cmdLocalDB = new QPushButton(QStringLiteral("Use Local DB"), central);
    cmdLocalDB->setGeometry(vb::TwipsRect(4800, 2400, 1215, 375));
    addControl(cmdLocalDB, QStringLiteral("cmdLocalDB"));

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setGeometry(vb::TwipsRect(120, 2880, 6735, 255));
    ProgressBar1->setTextVisible(false);
    addControl(ProgressBar1, QStringLiteral("ProgressBar1"));

    Timer1 = new QTimer(this);
    addControl(Timer1, QStringLiteral("Timer1"));

    connect(Timer1, &QTimer::timeout, this, &frmLogoff::Timer1_Timer);
    connect(cmdLogoff, &QPushButton::clicked, this, &frmLogoff::cmdLogoff_Click);
    connect(cmdLocalDB, &QPushButton::clicked, this, &frmLogoff::cmdLocalDB_Click);

    Form_Load();
}

void frmLogoff::Form_Load()
{
    CenterForm(this);
    ProgressBar1->setRange(0, CountdownMs);
    ProgressBar1->setValue(0);
    Timer1->setInterval(TickMs);
    Timer1->start();
    CloseAllDatabases();
    // gstrMsgText must be set before the window is constructed, since it is read here once and the
    // text does not follow the countdown.
    const QString message = gstrMsgText + gstrTitle + QStringLiteral(" will terminate automatically in ") +
                      vb::Format(ProgressBar1->maximum() / 1000, QStringLiteral("#,##0")) + QStringLiteral(" seconds.");
    // The notices break their lines the old way (CR LF); a label breaks them at LF.
    lblMessage->setText(vb::DisplayText(message));
    cmdLocalDB->setVisible(true);
}

// The window itself takes the focus, so no button holds it and a key typed in passing does not
// press one.
void frmLogoff::formActivate() { setFocus(Qt::ActiveWindowFocusReason); }

void frmLogoff::Timer1_Timer()
{
    vb::RunEventHandler([this] {
        // The countdown counts elapsed milliseconds and reaches its maximum exactly, never past it.
        ProgressBar1->setValue(std::min(ProgressBar1->value() + Timer1->interval(), ProgressBar1->maximum()));
        // Tested after the bar has moved, so the tick that brings it to 30000 is the one that ends
        // the program.
        if (ProgressBar1->value() == ProgressBar1->maximum()) LogoffAndEnd();
    });
}

void frmLogoff::cmdLogoff_Click()
{
    vb::RunEventHandler([this] { LogoffAndEnd(); });
}

void frmLogoff::cmdLocalDB_Click()
{
    vb::RunEventHandler([this] {
        // Stopped before the database is opened, so that no later tick can end the program once
        // the user has chosen to go on.
        Timer1->stop();
        Timer1->setInterval(0);
        ProgressBar1->setValue(0);
        OpenControlDatabase();
        // Set before unload(), which closes the window by code: queryUnload then sees mode 0 and
        // lets it go without ending the program.
        gintReturn = -1;
        unload();
    });
}

void frmLogoff::queryUnload(bool& cancel, int unloadMode)
{
    Q_UNUSED(cancel);
    // Closing the window in any way but by code ends the program, as LOGOFF does.
    if (unloadMode != 0) return;
    vb::RunEventHandler([this] { LogoffAndEnd(); });
}

void frmLogoff::LogoffAndEnd()
{
    // The timer stops first, so the countdown cannot start a second logoff during this one. Data
    // is closed before the windows go, and as UnloadAllForms closes them by code, queryUnload does
    // not lead back here.
    Timer1->stop();
    CloseAllDatabases();
    CloseDataConnection();
    UnloadAllForms();
    gintReturn = 0;
    vb::EndProgram(0);
}

void ShowLogoffWarning()
{
    QPointer<frmLogoff> window = new frmLogoff;
    // Unloading only schedules the deletion; the window goes as soon as the modal show is over.
    struct Release {
        QPointer<frmLogoff>& window;
        // Runs on an exception too, so the window is also released when the program's end passes
        // through ShowModal.
        ~Release() { delete window.data(); }
    } release{window};
    vb::ShowModal(window);
}
