#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QAction* item(vb::Form* form, QMenu* menu, const char* name, const QString& caption, int index = -1)
{
    QAction* a = menu->addAction(caption);
    form->addControl(a, QString::fromLatin1(name), index, vb::ControlKind::Menu);
    return a;
}

QAction* separator(vb::Form* form, QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    form->addControl(a, QString::fromLatin1(name), -1, vb::ControlKind::Menu);
    return a;
}

} // namespace

MainMenu* MainMenuForm()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* loaded = qobject_cast<MainMenu*>(form)) return loaded;
    return new MainMenu;
}

MainMenu::MainMenu(QWidget* parent) : vb::Form(QStringLiteral("MainMenu"), parent)
{
    // A fixed single border without a maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    addControl(file, QStringLiteral("mnuFile"));
    mnuExit = item(this, file, "mnuExit", QStringLiteral("E&xit"));
    mnuExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    QMenu* database = menuBar()->addMenu(QStringLiteral("&Database"));
    addControl(database, QStringLiteral("mnuDatabase"));
    const QString options[3] = {QStringLiteral("Use Local Database"), QStringLiteral("Use Network Database"),
                                QStringLiteral("Refresh Local Database")};
    for (int i = 0; i < 3; ++i) {
        mnuDatabaseOption[i] = item(this, database, "mnuDatabaseOption", options[i], i);
        mnuDatabaseOption[i]->setCheckable(true);
        mnuDatabaseOption[i]->setVisible(false);
    }
    mnuDatabaseOption[1]->setChecked(true);
    database->menuAction()->setVisible(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    addControl(help, QStringLiteral("mnuHelp"));
    mnuContents = item(this, help, "mnuContents", QStringLiteral("Help &Topics"));
    mnuContents->setShortcut(QKeySequence(Qt::Key_F1));
    mnuIndex = item(this, help, "mnuIndex", QStringLiteral("&Index..."));
    mnuIndex->setVisible(false);
    mnuSearchHelp = item(this, help, "mnuSearchHelp", QStringLiteral("&Search..."));
    mnuSearchHelp->setVisible(false);
    mnuD30 = separator(this, help, "mnuD30");
    mnuUpdateCheck = item(this, help, "mnuUpdateCheck", QStringLiteral("Check for updates"));
    mnuUpdateCheck->setShortcut(QKeySequence(Qt::Key_F12));
    mnuAutoUpdate = item(this, help, "mnuAutoUpdate", QStringLiteral("Disable Automatic Updates"));
    connect(mnuUpdateCheck, &QAction::triggered, this, [] { rtnCheckForUpdates(false); });
    connect(mnuAutoUpdate, &QAction::triggered, this, [this] { rtnSetAutoUpdates(this, mnuAutoUpdate); });
    mnuWeb1 = item(this, help, "mnuWeb1", QStringLiteral("Web1"));
    mnuWeb2 = item(this, help, "mnuWeb2", QStringLiteral("Web2"));
    mnuD31 = separator(this, help, "mnuD31");

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        lblDatabase[i] = new QLabel(QStringLiteral("lblDatabase"), central);
        addControl(lblDatabase[i], QStringLiteral("lblDatabase"), i);
        lblDatabase[i]->setTextFormat(Qt::PlainText);
    }
    lblDatabase[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDatabase[0], 1);
    foot->addWidget(lblDatabase[1], 1);
    layout->addLayout(foot);
    setCentralWidget(central);

    StatusBar1 = new vb::StatusBar(this);
    setStatusBar(StatusBar1);
    addControl(StatusBar1, QStringLiteral("StatusBar1"));

    Timer1 = new QTimer(this);
    addControl(Timer1, QStringLiteral("Timer1"));
    Timer1->setInterval(65535);
    connect(Timer1, &QTimer::timeout, this, &MainMenu::Timer1_Timer);

    Form_Load();
}

void MainMenu::Form_Load()
{
    try {
        vb::SetBusyPointer(true);
        InitCommonValues();
        gstrMsgTitle = QStringLiteral("Main Menu");
        InitializeForm(this, FormSize1);
        SetProgramDisplay(this);
        gstrErrorLogFile = gstrAppDir + gstrExeName + QStringLiteral("Error.log");
        Timer1->start();
        vb::SetBusyPointer(false);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("MainMenu.Form_Load"));
    }
}

void MainMenu::Timer1_Timer()
{
    // The back-end status check of a shared data database runs from here.
}

void MainMenu::queryUnload(bool& cancel, int unloadMode)
{
    // Unloading by code (the fatal-error report, the logoff warning) proceeds without a question; the user's
    // close ends the program.
    Q_UNUSED(cancel);
    if (unloadMode == 1) return;
    vb::EndProgram(0);
}
