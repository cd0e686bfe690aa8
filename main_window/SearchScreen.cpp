// The search window. The text is handed back whole: an apostrophe is an ordinary character of a name, since
// every caller matches the text in memory and never places it in a statement.
#include "main_window/SearchScreen.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/modFormControls.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"

#include "platform/forms/KeyPress.h"
#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/StatusBar.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

QString gstrSearchText;
std::int16_t gintSearchOption = 0;
QString gstrFindCriteria;

namespace {

QLabel* label(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

} // namespace

SearchScreen::SearchScreen(QWidget* parent) : vb::Form(QStringLiteral("SearchScreen"), parent)
{
    setHelpContextID(HelpSearchScreen);
    // No minimise and no maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Search Screen"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    setFont(font);

    auto* central = new QWidget(this);
    setCentralWidget(central);

    Frame1 = new QGroupBox(QStringLiteral("Search"), central);
    Frame1->setGeometry(vb::TwipsRect(120, 60, 4755, 2655));
    addControl(Frame1, QStringLiteral("Frame1"));

    Label1 = label(Frame1, QStringLiteral("Search Text:"), vb::TwipsRect(120, 300, 1335, 285));
    addControl(Label1, QStringLiteral("Label1"), 0);
    SearchText = new QLineEdit(Frame1);
    SearchText->setGeometry(vb::TwipsRect(1500, 270, 3135, 315));
    addControl(SearchText, QStringLiteral("SearchText"));
    Label1->setBuddy(SearchText);

    SearchOptionLabel = label(Frame1, QStringLiteral("Search Option:"), vb::TwipsRect(120, 720, 1335, 285));
    addControl(SearchOptionLabel, QStringLiteral("SearchOptionLabel"));
    const QIcon searchPicture(QStringLiteral(":/icons/toolbar/search.png"));
    for (int i = 0; i < 3; ++i) {
        const int top = 660 + i * 420;
        cmdOption[i] = new QPushButton(Frame1);
        cmdOption[i]->setIcon(searchPicture);
        cmdOption[i]->setGeometry(vb::TwipsRect(1500, top, 495, 375));
        addControl(cmdOption[i], QStringLiteral("cmdOption"), i);
        SearchLabel[i] = label(Frame1, QString::number(i), vb::TwipsRect(2100, top + 45, 2535, 285));
        addControl(SearchLabel[i], QStringLiteral("SearchLabel"), i);
        cmdOption[i]->setAccessibleName(SearchLabel[i]->text());
        connect(cmdOption[i], &QPushButton::clicked, this, [this, i] { cmdOption_Click(i); });
        cmdOption[i]->installEventFilter(this);
    }

    Line1 = new QFrame(Frame1);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(vb::TwipsRect(120, 1950, 4515, 30));
    addControl(Line1, QStringLiteral("Line1"));
    cmdReturn = new QPushButton(Frame1);
    cmdReturn->setIcon(QIcon(QStringLiteral(":/icons/toolbar/return.png")));
    cmdReturn->setGeometry(vb::TwipsRect(1500, 2070, 495, 375));
    cmdReturn->setAccessibleName(QStringLiteral("Cancel Search"));
    addControl(cmdReturn, QStringLiteral("cmdReturn"));
    Label2 = label(Frame1, QStringLiteral("Cancel Search"), vb::TwipsRect(2100, 2115, 2535, 285));
    addControl(Label2, QStringLiteral("Label2"));
    connect(cmdReturn, &QPushButton::clicked, this, &SearchScreen::cmdReturn_Click);
    cmdReturn->installEventFilter(this);

    SearchText->installEventFilter(this);
    vb::OnKeyPress(SearchText, [this](int& keyAscii) { HandleFieldKeyPress(keyAscii, vb::Control::of(SearchText)); });

    StatusBar1 = new vb::StatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    addControl(StatusBar1, QStringLiteral("StatusBar1"));
    StatusBar1->addPanel();

    setFixedSize(vb::TwipsToPixels(5040), vb::TwipsToPixels(3510));
    Form_Load();
}

void SearchScreen::Form_Load()
{
    move(vb::TwipsToPixels(3480), vb::TwipsToPixels(1320));
    StatusBar1->panel(1)->setWidthTwips(5040);
}

// Every show runs the Activate steps itself (ShowSearchScreen); the desktop's activation can arrive after an
// option was already clicked and must not empty the result then.
void SearchScreen::formActivate() {}

void SearchScreen::Form_Activate()
{
    gstrSearchText.clear();
    for (int i = 0; i < 3; ++i) {
        const bool offered = !SearchLabel[i]->text().isEmpty();
        SearchLabel[i]->setVisible(offered);
        cmdOption[i]->setVisible(offered);
        cmdOption[i]->setAccessibleName(SearchLabel[i]->text());
        if (offered) cmdOption[i]->setFocus();
    }
    SearchText->setFocus();
}

bool SearchScreen::eventFilter(QObject* watched, QEvent* event)
{
    QString text;
    bool show = false;
    if (event->type() == QEvent::FocusIn) {
        show = true;
        if (watched == SearchText) text = QStringLiteral("Enter search argument described under 'Search Option'");
        else if (watched == cmdReturn) text = QStringLiteral("Cancel Search");
        else text = QStringLiteral("Locate the specified record");
    } else if (event->type() == QEvent::FocusOut && watched == SearchText) {
        show = true;
    }
    // A status message pauses and yields; inside the mouse press that moved the focus it would let the
    // button's release run first, and the click would be lost. It is shown once the press is handled.
    if (show) QTimer::singleShot(0, this, [this, text] { SetStatusMessage(this, text); });
    return vb::Form::eventFilter(watched, event);
}

void SearchScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cmdReturn_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An option button does not take Return by itself outside a dialog.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isVisible() && button->isEnabled()) {
            event->accept();
            button->click();
            return;
        }
    }
    vb::Form::keyPressEvent(event);
}

void SearchScreen::cmdOption_Click(int index)
{
    gintSearchOption = static_cast<std::int16_t>(index);
    vb::DoEvents();
    QString text = SearchText->text();
    // "*" stands for any run of characters; without a wildcard of the back end the asterisks are dropped.
    text.replace(QLatin1Char('*'), gvarSQLWildcard.toString());
    gstrSearchText = text;
    vb::DoEvents();
    // Unloading it ends the modal show; the next use loads it again with its designed captions.
    m_unloading = true;
    unload();
}

void SearchScreen::cmdReturn_Click()
{
    gstrSearchText.clear();
    vb::SetBusyPointer(false);
    hide();
}

void SearchScreen::queryUnload(bool& cancel, int unloadMode)
{
    Q_UNUSED(cancel);
    // The close box searches nothing.
    if (unloadMode != 1 && isVisible()) cmdReturn_Click();
}

SearchScreen* SearchScreenForm()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* loaded = qobject_cast<SearchScreen*>(form); loaded && !loaded->unloading()) return loaded;
    return new SearchScreen;
}

void ShowSearchScreen(const QString& option0, const QString& option1, const QString& option2)
{
    SearchScreen* window = SearchScreenForm();
    window->SearchLabel[0]->setText(option0);
    window->SearchLabel[1]->setText(option1);
    window->SearchLabel[2]->setText(option2);
    // Activate runs here as well as when the desktop activates it, so the options follow their captions even
    // where the window manager does not activate a new window.
    window->Form_Activate();
    vb::ShowModal(window);
}
