#pragma once
// The About window: the program and its version, the data database's version and location, the legal notice
// with the maker's address lines, a legal warning, the licence agreement when one is installed, and the system
// information button.
#include "platform/forms/Form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmAbout : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it.
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Picture2 = nullptr; // white frame of the icon
    QLabel* Picture1 = nullptr; // the program icon
    QPlainTextEdit* txtAbout = nullptr;
    QPlainTextEdit* txtCopyright = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* cmdOkay = nullptr;
    QPushButton* cmdEULA = nullptr;
    QPushButton* cmdSystem = nullptr;

    void cmdOkay_Click();
    void cmdEULA_Click();
    void StartSysInfo();

private:
    void Form_Load();
};

// The legal-notice entry of the program's version information; "; " separates its lines.
QString LegalNotice();
// gstrVendorKey (the company text up to its first blank) and gstrVendorLines(1..5) (its trimmed ";"-parts).
// A text without a blank raises error 5, one with more than five parts error 9.
void ParseCompanyInfo(const QString& companyText);
