/*
 * Lets the user choose a database driver and fill in its details, then turns them into the
 * program's connection string. The constructor builds the window and loads the driver list and
 * fields from gdbControl and the current globals. A choice in the list runs the click handler,
 * which clears stale entries and shows the fields that driver uses. A successful build stores the
 * new settings in globals, while a failed one puts the old string back. Buttons, menu, Escape and
 * closing all lead to ReturnToCaller, which tests the restored connection after a failed build.
 * File-level variables carry the last driver and that pending test between windows.
 */
#include "data/frmDatabase.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/os/Launcher.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Window state kept from one showing to the next for the whole run.
short s_providerCode = 0;
// A non-empty value marks a build that has not succeeded: ReturnToCaller then tests the connection
// before it hides the window. A successful build empties it.
QString s_savedConnectionString;

// Serves as the form's name and as the prefix of error reports, as in frmDatabase:LoadFields.
const QString kWindowName = QStringLiteral("frmDatabase");

// The designed client area (the window less its border and menu bar), and the band in twips that the
// certificate check of a server connection adds above the buttons.
constexpr int kClientWidth = 5385 - 90;
// This gives 3420 twips. The buttons start at 3000 and are 375 high, so they end at 3375 and leave
// 45 twips below them.
constexpr int kClientHeight = 3840 - 420;
// With the band open the client area is 3420 + 840 = 4260 twips high and the buttons start at
// 3840, clear of the authority field, which ends at 3420 + 285 = 3705.
constexpr int kCertificateBand = 840;
constexpr int kButtonTop = 3000;

// Red sits in the lowest byte, the reverse of the usual RRGGBB order. 0xC0FFFF therefore splits
// into red 0xFF, green 0xFF and blue 0xC0, a pale yellow.
QColor fromBgr(unsigned colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The new widget belongs to its parent, which deletes it. Positions and sizes are given in twips
// and converted here, so callers must not convert them first.
template <typename W>
W* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width),
                   vb::TwipsToPixels(height));
    return w;
}

// An index of 0 or more is kept as a dynamic property, which tells apart labels that share an
// object name. The default of -1 sets no property.
QLabel* caption(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                int index = -1)
{
    auto* l = place<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    if (index >= 0) l->setProperty("index", index);
    return l;
}

} // namespace

short frmDatabase::lastProviderCode() { return s_providerCode; }
QString frmDatabase::savedConnectionString() { return s_savedConnectionString; }
void frmDatabase::resetWindowState()
{
    // From here a provider code other than 0 counts as a change in the list handler, and a return
    // makes no connection test.
    s_providerCode = 0;
    s_savedConnectionString.clear();
}

frmDatabase::frmDatabase(QWidget* parent) : vb::Form(kWindowName, parent)
{
    setWindowTitle(QStringLiteral("Configure Database"));
    setHelpContextID(HelpConfigureDatabase);
    // A fixed single border without minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // The designed face, MS Sans Serif 8.25, through its metric-compatible family.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    setFont(font);

    QMenuBar* menuBar = this->menuBar();
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuReturn = mnuFile->addAction(QStringLiteral("&Return to Main Menu"));
    mnuReturn->setObjectName(QStringLiteral("mnuReturn"));
    mnuReturn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = mnuHelp->addAction(QStringLiteral("Help &Topics"));
    mnuContents->setObjectName(QStringLiteral("mnuContents"));
    mnuContents->setShortcut(QKeySequence(Qt::Key_F1));
    mnuIndex = mnuHelp->addAction(QStringLiteral("&Index..."));
    mnuIndex->setObjectName(QStringLiteral("mnuIndex"));
    mnuIndex->setVisible(false);
    mnuSearchHelp = mnuHelp->addAction(QStringLiteral("&Search..."));
    mnuSearchHelp->setObjectName(QStringLiteral("mnuSearchHelp"));
    mnuSearchHelp->setVisible(false);
    mnuD30 = mnuHelp->addSeparator();
    mnuD30->setObjectName(QStringLiteral("mnuD30"));
    mnuD30->setVisible(false);
    mnuWeb1 = mnuHelp->addAction(QStringLiteral("Web1"));
    mnuWeb1->setObjectName(QStringLiteral("mnuWeb1"));
    mnuWeb1->setVisible(false);
    mnuWeb2 = mnuHelp->addAction(QStringLiteral("Web2"));
    mnuWeb2->setObjectName(QStringLiteral("mnuWeb2"));
    mnuWeb2->setVisible(false);
    mnuD31 = mnuHelp->addSeparator();
    mnuD31->setObjectName(QStringLiteral("mnuD31"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About Program"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    // The window set-up finds the menus by name.
    addControl(mnuFile, QStringLiteral("mnuFile"));
    for (QAction* item : {mnuReturn})
        addControl(item, item->objectName());
    addControl(mnuHelp, QStringLiteral("mnuHelp"));
    for (QAction* item : {mnuContents, mnuIndex, mnuSearchHelp, mnuD30, mnuWeb1, mnuWeb2, mnuD31, mnuAbout})
        addControl(item, item->objectName());

    // The designed client area below the menu bar; controls sit at their designed places in twips.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(vb::TwipsToPixels(kClientWidth), vb::TwipsToPixels(kClientHeight));
    setCentralWidget(client);
    // The window takes its size from its contents and cannot be resized by hand, so changing the
    // client's fixed size in showCertificateCheck is enough to grow or shrink the whole window.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    lblDataProvider = caption(client, "lblDataProvider", QStringLiteral("Database Driver:"), 120, 120, 2775, 255);
    cboDataProvider = place<QComboBox>(client, "cboDataProvider", 120, 360, 5175, 315);
    cboDataProvider->setEditable(false);
    lblDataSource = caption(client, "lblDataSource", QStringLiteral("Database Name/Location:"), 120, 840, 2775, 255);
    txtDataSource = place<QLineEdit>(client, "txtDataSource", 120, 1080, 5175, 285);
    cmdBrowse = place<QPushButton>(client, "cmdBrowse", 3840, 1440, 1455, 375);
    cmdBrowse->setText(QStringLiteral("BROWSE"));
    cmdBrowse->setToolTip(QStringLiteral("Select a Database"));
    // Stays hidden until the list handler meets one of the Jet providers, which take a database
    // file.
    cmdBrowse->setVisible(false);
    // Two captions share the name Label1 and differ by their index, 2 here and 3 for the password.
    lblLoginID = caption(client, "Label1", QStringLiteral("Login ID:"), 120, 1560, 1455, 255, 2);
    txtLoginID = place<QLineEdit>(client, "txtLoginID", 120, 1800, 1335, 285);
    lblPassword = caption(client, "Label1", QStringLiteral("Password:"), 1560, 1560, 1455, 255, 3);
    txtPassword = place<QLineEdit>(client, "txtPassword", 1560, 1800, 1335, 285);
    txtPassword->setEchoMode(QLineEdit::Password);
    lblServer = caption(client, "lblServer", QStringLiteral("Server Name:"), 120, 2280, 2775, 255);
    lblServer->setVisible(false);
    txtServer = place<QLineEdit>(client, "txtServer", 120, 2520, 5175, 285);
    txtServer->setVisible(false);
    // The certificate controls share space with the buttons in their upper position: this box
    // spans 2880 to 3135 and the buttons start at 3000. They must stay hidden unless
    // showCertificateCheck has moved the buttons down.
    chkVerifyServer = place<QCheckBox>(client, "chkVerifyServer", 120, 2880, 5175, 255);
    chkVerifyServer->setText(QStringLiteral("Verify the server's certificate"));
    lblAuthority = caption(client, "lblAuthority", QStringLiteral("Certificate Authority File (empty: the system's):"),
                           120, 3180, 5175, 255);
    txtAuthority = place<QLineEdit>(client, "txtAuthority", 120, 3420, 5175, 285);
    for (QWidget* w : std::initializer_list<QWidget*>{chkVerifyServer, lblAuthority, txtAuthority}) w->setVisible(false);
    cmdBuildConnection = place<QPushButton>(client, "cmdBuildConnection", 2040, kButtonTop, 1455, 375);
    cmdBuildConnection->setText(QStringLiteral("Make Connection"));
    cmdReturn = place<QPushButton>(client, "cmdReturn", 3840, kButtonTop, 1455, 375);
    cmdReturn->setText(QStringLiteral("CANCEL"));
    cmdReturn->setToolTip(QStringLiteral("Return without changing Database Location"));

    lblDataProvider->setBuddy(cboDataProvider);
    cboDataProvider->setAccessibleName(QStringLiteral("Database Driver"));
    lblDataSource->setBuddy(txtDataSource);
    lblLoginID->setBuddy(txtLoginID);
    lblPassword->setBuddy(txtPassword);
    lblServer->setBuddy(txtServer);
    lblAuthority->setBuddy(txtAuthority);
    setFieldColour(txtLoginID, 0xC0FFFF);
    setFieldColour(txtPassword, 0xC0FFFF);
    setFieldColour(txtServer, 0xFFFFFF);

    // Enter moves to the next field, as in the other windows, so no button is the default.
    for (QPushButton* b : {cmdBrowse, cmdBuildConnection, cmdReturn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Each text becomes the status tip that eventFilter shows when the field gains focus. A field
    // missing from this table gets no hint, and Enter does not move on from it.
    const std::pair<QWidget*, const char*> hints[] = {
        {cboDataProvider, "Select a Provider Name from the List"},
        {txtDataSource, "Enter the Database Name (and location as necessary)"},
        {txtLoginID, "Enter the User Login ID, if any"},
        {txtPassword, "Enter the User Password, if any"},
        {txtServer, "Enter the Server Name"},
        {chkVerifyServer, "Check to connect only to a server whose certificate is valid for its name"},
        {txtAuthority, "Enter the file of the authority that signed the server's certificate, if not one of the system's"},
    };
    for (const auto& [field, hint] : hints) {
        field->setStatusTip(QString::fromLatin1(hint));
        field->installEventFilter(this);
    }
    // Hidden and disabled controls keep their place in this chain and Qt passes over them, so one
    // order serves every provider.
    setTabOrder(cboDataProvider, txtDataSource);
    setTabOrder(txtDataSource, cmdBrowse);
    setTabOrder(cmdBrowse, txtLoginID);
    setTabOrder(txtLoginID, txtPassword);
    setTabOrder(txtPassword, txtServer);
    setTabOrder(txtServer, chkVerifyServer);
    setTabOrder(chkVerifyServer, txtAuthority);
    setTabOrder(txtAuthority, cmdBuildConnection);
    setTabOrder(cmdBuildConnection, cmdReturn);

    // The signal also comes for selections made by code, so the choice restored by LoadFields runs
    // through the same handler as one made by the user.
    connect(cboDataProvider, &QComboBox::currentIndexChanged, this, [this] { cboDataProvider_Click(); });
    // An authority file means the check: it is typed only with the check on.
    txtAuthority->setEnabled(false);
    // The signal comes only when the state changes, so the disabled state that goes with the
    // unchecked start has to be set by hand above. Changes made by LoadFields and the list handler
    // pass through here too.
    connect(chkVerifyServer, &QCheckBox::toggled, this, [this](bool on) { txtAuthority->setEnabled(on); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdBuildConnection, &QPushButton::clicked, this, [this] { cmdBuildConnection_Click(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { ReturnToCaller(); });
    connect(mnuReturn, &QAction::triggered, this, [this] { ReturnToCaller(); });
    // The address is read from the global when the item is chosen, not when the window is built.
    connect(mnuWeb1, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite1, this); });
    connect(mnuWeb2, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite2, this); });
    connect(mnuAbout, &QAction::triggered, this, [] { ShowAbout(true); });
    connect(mnuContents, &QAction::triggered, this, [] { vb::RunEventHandler([] { rtnHelpContents(); }); });

    // Loading comes last because it selects a list entry, and the handler this triggers needs all
    // the controls to exist and the signal to be connected.
    Form_Load();
}

// The background changes in all states, but the text colour only in the active and inactive ones;
// disabled text keeps its palette colour.
void frmDatabase::setFieldColour(QLineEdit* field, unsigned colour)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, fromBgr(colour));
    // The field colours are light: their text is dark in any desktop palette.
    p.setColor(QPalette::Active, QPalette::Text, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
    field->setPalette(p);
}

// LoadFields catches its own database errors and reports them under its own name, so the handler
// here covers the steps around it.
void frmDatabase::Form_Load()
{
    try {
        vb::SetBusyPointer(true);
        gstrMsgTitle = QStringLiteral("Select Database");
        InitializeForm(this, KeepDesignedSize);
        LoadFields();
        vb::SetBusyPointer(false);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(kWindowName + QStringLiteral(":Form_Load"), e);
    }
}

// The order is list, provider, then fields, because selecting a provider can empty the fields. The
// password field is left blank, so the user has to type the password again before a build.
void frmDatabase::LoadFields()
{
    try {
        // Filling the list selects nothing: a combo box would select its first entry on its own.
        QSignalBlocker quiet(cboDataProvider);
        cboDataProvider->clear();
        db::Recordset rs = gdbControl.OpenRecordset(
            QStringLiteral("SELECT ID, Description FROM DataProviders WHERE IsSupported = True ORDER BY Description"));
        // An installation without a supported provider cannot go on: the move fails with no current record.
        rs.MoveFirst();
        for (; !rs.eof(); rs.MoveNext()) {
            const QString description = rs.value(QStringLiteral("Description")).toString();
            // The provider's ID travels with the entry as item data, since the position in the
            // list depends only on the sorted descriptions. Rows without a description are left
            // out.
            if (!description.isEmpty()) cboDataProvider->addItem(description, rs.value(QStringLiteral("ID")).toInt());
        }
        rs.Close();
        cboDataProvider->setCurrentIndex(-1);
        // Selections from here on must reach the click handler, which arranges the fields for the
        // provider.
        quiet.unblock();

        // The entries hold their IDs as int, so the global is converted to the same type for the
        // search. A provider missing from the supported ones gives -1, and then nothing is
        // selected and gintReturn becomes -1.
        const int match = cboDataProvider->findData(int(glngProviderID));
        if (match >= 0) selectEntry(match);
        gintReturn = match >= 0 ? 0 : -1;

        // The fields are read from the string with its passwords masked, so that no part of a password
        // that happens to spell a key can reach a field.
        const QString shown = MaskPasswords(gstrConnectionString);
        // These lines must follow the selection above: when the provider's code differs from the
        // remembered one, as after a reset to 0, the handler empties the very fields filled here.
        txtDataSource->setText(gstrDataDir);
        txtServer->setText(UnquoteConnectionValue(ParseDBConnect(shown, QStringLiteral("Server="))));
        txtLoginID->setText(UnquoteConnectionValue(ParseDBConnect(shown, QStringLiteral("UID="))));
        const ServerCertificateCheck check = CertificateCheckOf(shown);
        // Checking the box also enables the authority field through the toggled signal.
        chkVerifyServer->setChecked(check.verify);
        txtAuthority->setText(check.authorityFile);

        const bool single = cboDataProvider->count() == 1;
        // If this sole entry was already matched above, the handler runs a second time, but the
        // code now equals s_providerCode and the filled fields stay.
        if (single) selectEntry(0);
        // A single provider leaves nothing to choose, so the list and its caption disappear.
        // focusListOrDataSource allows for this.
        cboDataProvider->setVisible(!single);
        lblDataProvider->setVisible(!single);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(kWindowName + QStringLiteral(":LoadFields"), e);
    }
}

// Qt sends no signal when the index stays the same, so the handler is then called directly. Either
// way it runs once and the layout fits the entry.
void frmDatabase::selectEntry(int index)
{
    if (cboDataProvider->currentIndex() == index) cboDataProvider_Click();
    else cboDataProvider->setCurrentIndex(index);
}

void frmDatabase::cboDataProvider_Click()
{
    const int index = cboDataProvider->currentIndex();
    // The index is -1 when the selection is cleared, which the unsupported case below does itself;
    // this test ends that nested call.
    if (index < 0) return;
    const short code = short(cboDataProvider->itemData(index).toInt());
    // Entries typed for one provider make no sense for another, so a change empties them all.
    // Choosing the same provider again keeps them, and since the code outlives the window, so does
    // a new window restoring the same provider.
    if (code != s_providerCode) {
        txtDataSource->clear();
        txtLoginID->clear();
        txtPassword->clear();
        txtServer->clear();
        chkVerifyServer->setChecked(false);
        txtAuthority->clear();
    }
    s_providerCode = code;
    // The flags start from the layout with both a data source and a server, and each case switches
    // off or on only what differs: Jet drops the server and gains the browse button, Oracle drops
    // the data source.
    bool dataSource = true, server = true, browse = false;
    switch (code) {
    case ProviderJet351:
    case ProviderJet40:
        setFieldColour(txtLoginID, glngColorHighlight);
        server = false;
        browse = true;
        break;
    case ProviderSQLServer:
    case ProviderMySQL:
        setFieldColour(txtLoginID, glngColorEnabled);
        break;
    case ProviderOracle:
        setFieldColour(txtLoginID, glngColorEnabled);
        dataSource = false;
        break;
    default:
        gstrMsgText = QStringLiteral("The selected Database Type is not currently supported\r\n"
                                     "Please make another selection");
        vb::MsgBox(gstrMsgText, vb::vbInformation, gstrMsgTitle);
        // Clearing the selection makes cmdBuildConnection_Click refuse to go on. The return skips
        // the lines below, so the previous layout stays in view.
        cboDataProvider->setCurrentIndex(-1);
        return;
    }
    lblDataSource->setVisible(dataSource);
    txtDataSource->setVisible(dataSource);
    lblServer->setVisible(server);
    txtServer->setVisible(server);
    cmdBrowse->setVisible(browse);
    // Only MySQL offers the certificate check; for the other providers the band closes again.
    showCertificateCheck(code == ProviderMySQL);
}

// Opens or closes the band by showing the controls, resizing the client area and moving the
// buttons together. Positions are computed from the constants rather than from the current ones,
// so repeated calls with the same value do not add up.
void frmDatabase::showCertificateCheck(bool shown)
{
    for (QWidget* w : std::initializer_list<QWidget*>{chkVerifyServer, lblAuthority, txtAuthority}) w->setVisible(shown);
    const int band = shown ? kCertificateBand : 0;
    centralWidget()->setFixedSize(vb::TwipsToPixels(kClientWidth), vb::TwipsToPixels(kClientHeight + band));
    for (QPushButton* b : {cmdBuildConnection, cmdReturn})
        b->move(b->x(), vb::TwipsToPixels(kButtonTop + band));
}

void frmDatabase::cmdBrowse_Click()
{
    txtDataSource->setText(GetDirectory());
    // Gaining focus also makes eventFilter select the whole text, ready to be typed over.
    txtDataSource->setFocus();
    repaint();
}

// Returns the full path of the chosen file, or an empty string when the dialog is cancelled or
// fails. The working directory is noted first and put back on both the normal and the error path,
// so relative paths elsewhere keep their meaning.
QString frmDatabase::GetDirectory()
{
    const QString previous = QDir::currentPath();
    QString chosen;
    try {
        QFileDialog dialog(this, QStringLiteral("Open a Database"), gstrDataDir,
                           QStringLiteral("Access Files (*.mdb *.MDB);;All Files (*)"));
        dialog.setObjectName(QStringLiteral("CommonDialog1"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("mdb"));
        dialog.selectFile(QStringLiteral("ReserveDB.mdb"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    } catch (const vb::VBError& e) {
        // The directory is put back before the report, so it is already right while the error is
        // being shown.
        QDir::setCurrent(previous);
        ReportUnexpectedError(kWindowName + QStringLiteral(":GetDirectory"), e);
    }
    QDir::setCurrent(previous);
    return chosen;
}

// With a single provider the list is hidden and cannot take focus, so the data source field takes
// its place.
void frmDatabase::focusListOrDataSource()
{
    if (cboDataProvider->isVisible()) cboDataProvider->setFocus();
    else txtDataSource->setFocus();
}

void frmDatabase::cmdBuildConnection_Click()
{
    const int index = cboDataProvider->currentIndex();
    const long code = index < 0 ? 0 : cboDataProvider->itemData(index).toInt();
    if (index < 0) {
        vb::MsgBox(QStringLiteral("You must select a Provider Name"), vb::vbExclamation, gstrMsgTitle);
        cboDataProvider->setFocus();
        return;
    }
    // The required field depends on the provider: a server name for SQL Server, a data source for
    // Jet and MySQL. Each failed check puts the focus on the field to fill and leaves the globals
    // untouched.
    if (code == ProviderSQLServer && txtServer->text().isEmpty()) {
        vb::MsgBox(QStringLiteral("You must enter a SQL Server Name"), vb::vbExclamation, gstrMsgTitle);
        txtServer->setFocus();
        return;
    }
    if ((code == ProviderJet351 || code == ProviderJet40 || code == ProviderMySQL) && txtDataSource->text().isEmpty()) {
        vb::MsgBox(QStringLiteral("You must enter a Datasource"), vb::vbExclamation, gstrMsgTitle);
        txtDataSource->setFocus();
        return;
    }
    // The current string is copied before the build so that a failure can put it back. If it was
    // empty, the copy is empty too, and ReturnToCaller then makes no connection test.
    s_savedConnectionString = gstrConnectionString;
    QString dataSource = txtDataSource->text();
    ServerCertificateCheck check;
    // The check stays at its default for other providers and for an unticked box, so a path left
    // in the disabled authority field is not passed on. A path of blanks is trimmed to empty.
    if (code == ProviderMySQL && chkVerifyServer->isChecked()) {
        check.verify = true;
        check.authorityFile = txtAuthority->text().trimmed();
    }
    const long r = BuildConnectionString(code, dataSource, txtPassword->text(), txtServer->text(),
                                         txtLoginID->text(), false, check);
    if (r != 0) {
        // The saved copy is deliberately not cleared here: while it is set, leaving the window
        // first requires the old connection to open.
        gstrConnectionString = s_savedConnectionString;
        focusListOrDataSource();
        return;
    }
    // Must come before ReturnToCaller, which would otherwise open the connection again to test it.
    // The data directory and provider change only on this path, so they stay in step with the new
    // string.
    s_savedConnectionString.clear();
    gstrDataDir = dataSource;
    glngProviderID = std::int32_t(code);
    ReturnToCaller();
}

// Returns true when the window has been hidden and false when it stays open for another try.
bool frmDatabase::ReturnToCaller()
{
    try {
        // The connection is opened only when a failed build is pending, so a plain cancel costs no
        // database access.
        if (!s_savedConnectionString.isEmpty() && OpenDataConnection() != 0) {
            vb::MsgBox(QStringLiteral("You must specify a valid database location"), vb::vbExclamation);
            focusListOrDataSource();
            return false;
        }
    } catch (const vb::VBError&) {
        // Errors on the way back are passed over; the window closes.
    }
    vb::SetBusyPointer(false);
    // Tells closeEvent that the return has already run, so a later close does not repeat the
    // connection test and its message.
    m_closingFromCode = true;
    hide();
    return true;
}

// The result of ReturnToCaller is not used here, so the window goes even after the message about
// an invalid location. With Escape or the CANCEL button it would stay open.
void frmDatabase::closeEvent(QCloseEvent* event)
{
    // A close by the user or the system runs Return and closes in every case.
    if (!m_closingFromCode) ReturnToCaller();
    vb::Form::closeEvent(event);
    // Comes after the base class so that the close stands even if that handler ignored the event.
    event->accept();
}

void frmDatabase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ReturnToCaller();
        return;
    }
    vb::Form::keyPressEvent(event);
}

bool frmDatabase::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    if (field && event->type() == QEvent::FocusIn) {
        // The selection waits until the current event is finished, because the mouse click that
        // brings the focus would otherwise place the cursor and undo it. Passing the field as
        // context drops the call if the field is destroyed first.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        SetStatusMessage(this, field->statusTip());
    } else if (field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Follows the tab order set in the constructor. Returning true swallows the key, so
            // the field itself does not act on it, while focus events go on to their widget as
            // usual.
            focusNextChild();
            return true;
        }
    }
    return vb::Form::eventFilter(watched, event);
}
