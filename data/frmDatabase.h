#pragma once
// The Configure Database window: the user chooses the kind of data database and says where it is; Make
// Connection builds the connection string, opens the data database with it and closes the window.
// Its result is program-wide state only: gstrConnectionString, gstrDataDir, glngProviderID and gcnData.
#include "platform/forms/Form.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

// A window of the program like every other (vb::Form), so that the window set-up reaches its menus by name.
// It is shown application-modal (ShowConfigureDatabase) and closes by hiding.
class frmDatabase : public vb::Form {
    Q_OBJECT
public:
    explicit frmDatabase(QWidget* parent = nullptr);

    // Fills the window from the control database's providers and the current connection.
    void LoadFields();
    // The Browse dialog: the chosen file, or empty text when it was cancelled.
    QString GetDirectory();

    // Window state that outlives each showing: the provider code of the last selection and the connection
    // string as it was before the last Make Connection attempt (empty after a successful one).
    static short lastProviderCode();
    static QString savedConnectionString();
    // Back to the state of a fresh program run.
    static void resetWindowState();

    QLabel* lblDataProvider = nullptr;
    QComboBox* cboDataProvider = nullptr;
    QLabel* lblDataSource = nullptr;
    QLineEdit* txtDataSource = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLabel* lblLoginID = nullptr;   // Label1(2)
    QLineEdit* txtLoginID = nullptr;
    QLabel* lblPassword = nullptr;  // Label1(3)
    QLineEdit* txtPassword = nullptr;
    QLabel* lblServer = nullptr;
    QLineEdit* txtServer = nullptr;
    // A MySQL server's certificate check (shown for that provider only, in a band the window grows by).
    QCheckBox* chkVerifyServer = nullptr;
    QLabel* lblAuthority = nullptr;
    QLineEdit* txtAuthority = nullptr;
    QPushButton* cmdBuildConnection = nullptr;
    QPushButton* cmdReturn = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuReturn = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuIndex = nullptr;
    QAction* mnuSearchHelp = nullptr;
    QAction* mnuD30 = nullptr;
    QAction* mnuWeb1 = nullptr;
    QAction* mnuWeb2 = nullptr;
    QAction* mnuD31 = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void cboDataProvider_Click();
    void cmdBrowse_Click();
    void cmdBuildConnection_Click();
    // The Return command; false when the previous connection could not be reopened and the window stays.
    bool ReturnToCaller();
    void focusListOrDataSource();
    void selectEntry(int index);
    void setFieldColour(QLineEdit* field, unsigned colour);
    void showCertificateCheck(bool shown);

    bool m_closingFromCode = false;
};
