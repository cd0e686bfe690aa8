/*
 * Builds the About window, fills it from the program's settings and company text, and shows it
 * modally or not. The constructor creates the controls, registers each under its name, connects
 * the buttons and then calls Form_Load, so a constructed window is already filled. LegalNotice and
 * ParseCompanyInfo both read the company text; the second leaves its parts in shared variables,
 * which Form_Load reads straight afterwards and SetProgramDisplay uses too. An error while filling
 * ends that step but still leaves a usable window.
 */
#include "shell/frmAbout.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"

#include "core/core.h"

#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/vb/VBError.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A text box that shows whole lines only: its designed height, in the window's font at any scale, would show the
// last visible line cut through. What is left below the last whole line stays empty, inside the box's frame.
class WholeLinesBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base class handles the event first, so the lines are measured on a box that is being
        // shown.
        QPlainTextEdit::showEvent(event);
        fitLines();
    }
    void changeEvent(QEvent* event) override
    {
        QPlainTextEdit::changeEvent(event);
        // A hidden box can wait, since showEvent fits it when it appears.
        if (event->type() == QEvent::FontChange && isVisible()) fitLines();
    }

private:
    void fitLines()
    {
        // The first line on show as the box lays it out (its top, below the document's margin; its height).
        const QRect first = cursorRect(QTextCursor(firstVisibleBlock()));
        // The height of the whole box is used, not that of the viewport, so a bottom margin set by
        // an earlier call does not shrink the next result.
        const int room = height() - 2 * frameWidth() - first.top();
        // With no measurable line, or no room for even one, the margins stay as they are; this
        // also keeps the remainder below from dividing by zero.
        if (first.height() <= 0 || room < first.height()) return;
        // With a height of 65, a frame of 1 and a first line at 4, the room is 59; lines of 14
        // fill 56 of it, and the remaining 3 pixels become the bottom margin.
        setViewportMargins(0, 0, 0, room % first.height());
    }
};

QPlainTextEdit* infoBox(QWidget* parent, const QRect& geometry)
{
    auto* box = new WholeLinesBox(parent);
    box->setGeometry(geometry);
    // A multi-line text box with a vertical scroll bar wraps its lines at its width.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setReadOnly(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    box->setPalette(p);
    return box;
}

// Tries the MainMenu window's icon, then the application's, then a stock icon of the style. A
// MainMenu without an icon does not stop the search.
QIcon programIcon()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (form->objectName() == QLatin1String("MainMenu") && !form->windowIcon().isNull()) return form->windowIcon();
    if (!QApplication::windowIcon().isNull()) return QApplication::windowIcon();
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

} // namespace

QString LegalNotice()
{
    const QString company = CompanyText();
    // The maker is the text before the first semicolon, or the whole text if it has none: "Alpha
    // Beta; Gamma" gives "Alpha Beta".
    const QString maker = company.section(u';', 0, 0).trimmed();
    return QStringLiteral("Copyright (C) ") + maker + QStringLiteral("; All rights reserved.");
}

void ParseCompanyInfo(const QString& company)
{
    const qsizetype blank = company.indexOf(u' ');
    if (blank < 0) vb::Raise(vb::errInvalidCall);
    gstrVendorKey = company.left(blank);
    // Clearing first keeps lines of a longer, earlier text from showing up behind a shorter one.
    // Element 0 is left alone throughout, as the parts count from 1.
    for (std::size_t i = 1; i < gstrVendorLines.size(); ++i) gstrVendorLines[i].clear();
    std::size_t element = 1;
    qsizetype start = 0;
    const auto store = [&](const QString& part) {
        if (element >= gstrVendorLines.size()) vb::Raise(vb::errSubscriptOutOfRange);
        gstrVendorLines[element++] = part.trimmed();
    };
    for (;;) {
        const qsizetype semi = company.indexOf(u';', start);
        if (semi < 0) {
            // A rest of one character, or none, is not a part.
            if (start < company.size() - 1) store(company.mid(start));
            return;
        }
        // An empty part between two semicolons is stored too and takes up a line.
        store(company.mid(start, semi - start));
        start = semi + 1;
    }
}

frmAbout::frmAbout(QWidget* parent) : vb::Form(QStringLiteral("frmAbout"), parent)
{
    setHelpContextID(HelpAbout);
    // With the customise hint, the window gets only the title bar parts listed, so there is no
    // minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    setFont(font);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    setFixedSize(vb::TwipsToPixels(5685), vb::TwipsToPixels(4500));

    Picture2 = new QLabel(central);
    Picture2->setGeometry(vb::TwipsRect(120, 120, 975, 2655));
    Picture2->setAutoFillBackground(true);
    Picture2->setFrameShape(QFrame::Panel);
    Picture2->setFrameShadow(QFrame::Sunken);
    QPalette white = Picture2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture2->setPalette(white);
    addControl(Picture2, QStringLiteral("Picture2"), -1, vb::ControlKind::PictureBox);
    // The icon is a child of the white frame, so its position counts from that frame's corner and
    // not from the window's.
    Picture1 = new QLabel(Picture2);
    Picture1->setGeometry(vb::TwipsRect(240, 120, 495, 495));
    Picture1->setAlignment(Qt::AlignCenter);
    addControl(Picture1, QStringLiteral("Picture1"), -1, vb::ControlKind::PictureBox);

    txtAbout = infoBox(central, vb::TwipsRect(1200, 120, 4335, 495));
    txtAbout->setAccessibleName(QStringLiteral("Program and Database"));
    addControl(txtAbout, QStringLiteral("txtAbout"));
    txtCopyright = infoBox(central, vb::TwipsRect(1200, 720, 4335, 975));
    txtCopyright->setAccessibleName(QStringLiteral("Copyright and Address"));
    addControl(txtCopyright, QStringLiteral("txtCopyright"));

    auto* line = new QFrame(central);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(vb::TwipsRect(120, 2865, 5400, 30));
    addControl(line, QStringLiteral("Line2"));

    lblWarning = new QLabel(QStringLiteral("AboutInfo"), central);
    lblWarning->setGeometry(vb::TwipsRect(120, 3000, 3735, 1335));
    lblWarning->setWordWrap(true);
    lblWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblWarning->setTextFormat(Qt::PlainText);
    addControl(lblWarning, QStringLiteral("lblWarning"));

    cmdOkay = new QPushButton(QStringLiteral("O K"), central);
    cmdOkay->setGeometry(vb::TwipsRect(4080, 3120, 1455, 300));
    addControl(cmdOkay, QStringLiteral("cmdOkay"));
    cmdEULA = new QPushButton(QStringLiteral("VIEW EULA"), central);
    cmdEULA->setGeometry(vb::TwipsRect(4080, 3480, 1455, 300));
    // Hidden until Form_Load finds License.txt in the program's folder.
    cmdEULA->setVisible(false);
    addControl(cmdEULA, QStringLiteral("cmdEULA"));
    cmdSystem = new QPushButton(QStringLiteral("SYSTEM"), central);
    cmdSystem->setGeometry(vb::TwipsRect(4080, 3840, 1455, 300));
    addControl(cmdSystem, QStringLiteral("cmdSystem"));

    connect(cmdOkay, &QPushButton::clicked, this, &frmAbout::cmdOkay_Click);
    // Escape closes the window as "O K" does, wherever the focus is (the help window's key alike).
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &frmAbout::cmdOkay_Click);
    connect(cmdEULA, &QPushButton::clicked, this, &frmAbout::cmdEULA_Click);
    connect(cmdSystem, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Must stay last, because it writes into the controls created above.
    Form_Load();
}

void frmAbout::Form_Load()
{
    try {
        CenterForm(this);
        setWindowTitle(QStringLiteral("About ") + gstrTitle);
        Picture1->setPixmap(programIcon().pixmap(Picture1->size()));

        const QFileInfo programFile(gstrAppDir + gstrExeName);
        // If the program file is missing, filling ends here: both text boxes stay empty,
        // lblWarning keeps its designed text and cmdEULA stays hidden.
        if (!programFile.isFile()) vb::Raise(vb::errFileNotFound);
        const QString fileDate = programFile.lastModified().toString(QStringLiteral("MM/dd/yyyy"));
        txtAbout->setPlainText(gstrExeName + QStringLiteral(" - ") + gstrTitle + u'\n' +
                               QStringLiteral("Version ") + gstrVersion + QStringLiteral(" (") + fileDate +
                               QStringLiteral(")\n") + QStringLiteral("Database last updated: ") +
                               QStringLiteral("(v") + gstrDBVersion + QStringLiteral(") ") + u'\n' +
                               QStringLiteral("Database location:     ") + gstrDataDir);

        // The notice's "; " becomes a line break, giving two lines, and the two breaks added at
        // the end leave a blank line before the address.
        QString copyright = LegalNotice().replace(QStringLiteral("; "), QStringLiteral("\n")) + QStringLiteral("\n\n");
        // Shown already at this point, so the notice remains if ParseCompanyInfo raises an error
        // on the next line.
        txtCopyright->setPlainText(copyright);
        ParseCompanyInfo(CompanyText());
        // Parts the company text does not have were cleared by ParseCompanyInfo and come out as
        // empty lines.
        for (std::size_t i = 1; i <= 5; ++i) copyright += gstrVendorLines[i] + u'\n';
        txtCopyright->setPlainText(copyright);

        lblWarning->setText(QStringLiteral("Warning: This computer program is protected by copyright law ") +
                            QStringLiteral("and international treaties. ") +
                            QStringLiteral("Unauthorized reproduction or distribution of this program, ") +
                            QStringLiteral("or any portion of it, may result in severe civil ") +
                            QStringLiteral("and criminal penalties, and will be prosecuted ") +
                            QStringLiteral("to the maximum extent possible under the law."));
        if (QFileInfo::exists(gstrAppDir + QStringLiteral("License.txt"))) cmdEULA->setVisible(true);
    } catch (const vb::VBError&) {
        // The window shows what was filled so far and its designed texts for the rest.
    }
}

void frmAbout::cmdOkay_Click() { unload(); }

void frmAbout::cmdEULA_Click()
{
    // The result goes into the shared gintReturn: -1 when the licence was opened, 0 when it was
    // not.
    gintReturn = OpenWithAssociatedProgram(QStringLiteral("TXT"), gstrAppDir + QStringLiteral("License.txt"), true)
                     ? -1
                     : 0;
}

void frmAbout::StartSysInfo()
{
    // No system information program exists on this platform.
    vb::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), vb::vbInformation | vb::vbOKOnly,
               gstrTitle);
}

void ShowAbout(bool modal)
{
    // The guarded pointer turns null if the window is deleted while it is open, and deleting null
    // does nothing.
    QPointer<frmAbout> window = new frmAbout;
    if (!modal) {
        window->show();
        return;
    }
    // The destructor deletes the modal window on every way out of ShowModal, an exception
    // included. A window shown without modality has to outlive this function, so it returns before
    // this point.
    struct Release {
        QPointer<frmAbout>& window;
        ~Release() { delete window.data(); }
    } release{window};
    vb::ShowModal(window);
}
