// The standard frame of every window and the small window services around it.
#include "shell/shell.h"
#include "core/core.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

// Gives a window its standard frame: InitializeForm sizes, titles and places it, sets up its
// status bar and adjusts its help and web menu items from shared program settings, which must be
// filled before the call. Parts are found by name through named(), and the helpers built on it
// skip what a window lacks, so one routine serves windows with different controls. Sizes are
// reckoned in twips and turned into pixels when they reach Qt. The other functions are separate
// services for windows and their controls. The bookmarks are shared, and each InitializeForm call
// empties them.
std::array<QVariant, RecordCountSlotCount> gvarBookmark;

namespace {

struct Size {
    int width, height;
};

// Controls and menu items are reached by name; a window that lacks one is not touched there.
QObject* named(QWidget* window, const QString& name, int index = -1)
{
    // Only a vb::Form can be searched by name, so any other widget gives null. A negative index
    // asks for a plain control; 0 and up picks one of several controls with the same name, as
    // SetProgramDisplay does.
    auto* form = qobject_cast<vb::Form*>(window);
    if (!form) return nullptr;
    return (index < 0 ? form->control(name) : form->control(name, index)).object();
}

// A menu item is an action; a whole menu is reached through the action that shows it in its menu bar.
QAction* menuItem(QWidget* window, const char* name)
{
    QObject* o = named(window, QString::fromLatin1(name));
    if (auto* a = qobject_cast<QAction*>(o)) return a;
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction();
    return nullptr;
}

void setItemVisible(QWidget* window, const char* name, bool visible)
{
    if (QAction* a = menuItem(window, name)) a->setVisible(visible);
}

void setItemCaption(QWidget* window, const char* name, const QString& caption)
{
    if (QAction* a = menuItem(window, name)) a->setText(caption);
}

QWidget* control(QWidget* window, const char* name)
{
    // The cast turns an object that is no widget into null as well, so callers have one test for
    // both cases.
    return qobject_cast<QWidget*>(named(window, QString::fromLatin1(name)));
}

int twips(int pixels) { return vb::PixelsToTwips(pixels); }
int pixels(int twips) { return vb::TwipsToPixels(twips); }

} // namespace

void InitializeForm(QWidget* window, short sizePreset)
{
    if (!window) return;
    vb::SetBusyPointer(true);

    // The window's own size stands for its outer size: the frame belongs to the window manager here.
    const int W0 = twips(window->width());
    const int H0 = twips(window->height());
    // Without a matching preset the target stays the present size, and every difference worked out
    // from it below is zero.
    Size target{W0, H0};
    switch (sizePreset) {
    case FormSize1: target = {9630, 7260}; break;
    case FormSize2: target = {12030, 9060}; break;
    case FormSize3: target = {15390, 11580}; break;
    default: break;
    }
    const int W = target.width, H = target.height;

    // The splash window's pieces keep their distance from the bottom and right edges.
    if (QWidget* company = control(window, "CompanyName"))
        company->move(company->x(), pixels(H - (H0 - twips(company->y()))));
    // A piece grows by as much as the window does: from 9000 twips to the 9630 of FormSize1, a
    // SubTitle of 4000 twips becomes 9630 - (9000 - 4000) = 4630.
    if (QWidget* subTitle = control(window, "SubTitle"))
        subTitle->resize(pixels(W - (W0 - twips(subTitle->width()))), subTitle->height());
    if (QWidget* background = control(window, "imgBackground"))
        background->setGeometry(background->x(), background->y(), pixels(W), pixels(H - 405));

    // The caption names the screen; before any screen has a name (the splash window) the program title alone,
    // which assistive technology and the desktop's window list announce.
    window->setWindowTitle(gstrMsgTitle.isEmpty() ? gstrTitle : gstrTitle + QStringLiteral(" - ") + gstrMsgTitle);
    // The new size must be set before CenterForm runs, because centring starts from the frame's
    // measurements.
    window->resize(pixels(W), pixels(H));
    // This left position lasts in debug mode, where the top becomes 1110 twips; otherwise
    // CenterForm replaces both coordinates, provided there is a screen.
    window->move(pixels(-30), window->y());
    if (gblnDebugMode) window->move(window->x(), pixels(1110));
    else CenterForm(window);

    if (auto* bar = qobject_cast<vb::StatusBar*>(named(window, QStringLiteral("StatusBar1")))) {
        bar->setHeightTwips(375);
        QFont font = bar->font();
        font.setBold(false);
        font.setPointSize(8);
        bar->setFont(font);
        while (bar->panelCount() <= 4) bar->addPanel();
        struct Panel {
            int style;
            int width;
        };
        // The text panel takes what the four fixed ones leave: at W = 9630 it gets 6240, the
        // others add up to 2980, and 410 twips of the width stay free.
        const Panel panels[5] = {{vb::StatusPanel::sbrText, W - 3390},
                                 {vb::StatusPanel::sbrNum, 530},
                                 {vb::StatusPanel::sbrCaps, 570},
                                 {vb::StatusPanel::sbrDate, 1000},
                                 {vb::StatusPanel::sbrTime, 880}};
        for (int i = 0; i < 5; ++i) {
            // Panels are counted from 1, the table from 0.
            bar->panel(i + 1)->setStyle(panels[i].style);
            bar->panel(i + 1)->setWidthTwips(panels[i].width);
        }
        bar->panel(1)->setText(gstrDefaultStatus);
    }

    // mnuIndex and mnuSearchHelp are hidden without a help file but not shown again with one, so
    // there they keep the state the window gave them.
    if (!gstrHelpFile.isEmpty() && QFileInfo::exists(gstrHelpFile)) {
        setItemCaption(window, "mnuContents", QStringLiteral("&Contents..."));
        setItemVisible(window, "mnuContents", true);
        setItemVisible(window, "mnuD30", true);
    } else {
        for (const char* item : {"mnuContents", "mnuIndex", "mnuSearchHelp", "mnuD30"}) setItemVisible(window, item, false);
    }
    if (gstrWebSite1.isEmpty() || gstrWebName1.isEmpty()) {
        setItemVisible(window, "mnuWeb1", false);
    } else {
        setItemCaption(window, "mnuWeb1", gstrWebName1 + QStringLiteral(" on the Web"));
        setItemVisible(window, "mnuWeb1", true);
    }
    setItemCaption(window, "mnuWeb2", gstrWebName2 + QStringLiteral(" on the Web"));
    setItemVisible(window, "mnuWeb2", true);
    setItemVisible(window, "mnuD31", true);

    for (QVariant& bookmark : gvarBookmark) bookmark = QVariant();
    WriteLog(QStringLiteral("Form Loaded: ") + window->objectName());
}

// Centres on the full screen area, desktop panels included. At 15 twips a pixel, a frame 800
// pixels wide on a screen of 1920 gives (28800 - 12000) / 2 = 8400 twips, or 560 pixels from the
// left edge.
void CenterForm(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QRect frame = window->frameGeometry();
    const float left = (static_cast<float>(twips(area.width())) - static_cast<float>(twips(frame.width()))) / 2.0f;
    const float top = (static_cast<float>(twips(area.height())) - static_cast<float>(twips(frame.height()))) / 2.0f;
    // The screen's own origin is added because a second screen does not start at 0 in desktop
    // coordinates.
    window->move(area.x() + pixels(static_cast<int>(left)), area.y() + pixels(static_cast<int>(top)));
}

void UnloadAllForms()
{
    // The loop walks its own copy of the list, last entry first, so its indexes hold even if
    // unloading changes the set of loaded forms.
    const QList<vb::Form*> windows = vb::Form::loadedForms();
    for (auto i = windows.size() - 1; i >= 0; --i) {
        try {
            windows[i]->unload();
        } catch (const vb::ProgramEnded&) {
            // The end of the program has to pass through. Other failures are dropped, so one
            // window that fails to unload does not keep the rest open.
            throw;
        } catch (...) {
        }
    }
}

bool IsFormLoaded(const QString& name)
{
    for (const vb::Form* form : vb::Form::loadedForms())
        if (form->objectName() == name) return true;
    return false;
}

void SetProgressBarColor(QProgressBar* progressBar, std::uint32_t colour)
{
    QPalette palette = progressBar->palette();
    // Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue
    // 255. The top byte is ignored.
    palette.setColor(QPalette::Highlight, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    progressBar->setPalette(palette);
}

void SetProgramDisplay(QWidget* window)
{
    if (auto* name = qobject_cast<QLabel*>(named(window, QStringLiteral("ProgramDisplay"), 0))) {
        // The vendor key is the one ParseCompanyInfo stores, so that must have run before this
        // text can show it.
        name->setText(gstrVendorKey + QStringLiteral(" - ") + gstrTitle);
        name->setAlignment(Qt::AlignCenter);
    }
    if (auto* version = qobject_cast<QLabel*>(named(window, QStringLiteral("ProgramDisplay"), 1))) {
        version->setText(gstrVersion + QStringLiteral(" (") + gstrExeDate + QStringLiteral(") - ") + gstrDBVersion);
        version->setAlignment(Qt::AlignCenter);
    }
}
