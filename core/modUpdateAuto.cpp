// Switching the automatic update checks on and off, and the check at each start when one is due.
#include "core/core.h"

#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

const QString Disable = QStringLiteral("&Disable");
const QString Enable = QStringLiteral("&Enable");
const QString Caption = QStringLiteral(" Automatic Updates");

void setCaption(QAction* menuItem, const QString& caption)
{
    if (menuItem) menuItem->setText(caption);
}

// How long after the main window is shown the start's check begins, and how often it looks again while start-up
// still has a window of its own open.
constexpr int StartCheckDelayMs = 1500;

bool startUpFinished()
{
    if (QApplication::activeModalWidget()) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("MainMenu") && w->isVisible();
    });
}

// The start's check runs from the event loop once the main window is on the screen: the start never waits for
// the update host. It is dropped with the menu item (its window unloaded).
void checkWhenShown(QPointer<QAction> menuItem)
{
    QTimer::singleShot(StartCheckDelayMs, menuItem.data(), [menuItem] {
        if (!menuItem) return;
        if (!startUpFinished()) return checkWhenShown(menuItem);
        vb::RunEventHandler([] { rtnCheckForUpdates(true); });
    });
}

} // namespace

bool rtnSetAutoUpdates(QWidget* window, QAction* menuItem)
{
    Q_UNUSED(window);
    try {
        if (!menuItem) vb::Raise(vb::errObjectNotSet);
        // The caption names what the next click does: "&Disable" while the checks are on.
        if (menuItem->text().mid(1, 1) == QLatin1String("D")) {
            menuItem->setText(Enable + Caption);
            gINI.Opt3 = false;
        } else {
            menuItem->setText(Disable + Caption);
            gINI.Opt3 = true;
        }
        rtnSaveINIData(INISaveOption, 3);
        if (gINI.Opt3) rtnCheckForAutoUpdates(menuItem);
        return gINI.Opt3;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("modUpdates:rtnSetAutoUpdates"), e);
    }
}

bool rtnCheckForAutoUpdates(QAction* menuItem, bool atStart)
{
    try {
        if (!gINI.Opt3) {
            setCaption(menuItem, Enable + Caption);
            return false;
        }
        setCaption(menuItem, Disable + Caption);
        const QDate today = vb::Date();
        const QDate last = gINI.LastDate.date();
        // Calendar dates, without the time of day; a date never set counts as long ago.
        if (!last.isValid() || last.addDays(gINI.Interval) <= today) {
            // Counted as done before it runs, so a failed or declined check waits for the next interval.
            gINI.LastDate = QDateTime(today, QTime(0, 0));
            rtnSaveINIData(INISaveUpdateCheck, 0);
            if (atStart && menuItem)
                checkWhenShown(menuItem);
            else
                rtnCheckForUpdates(true);
        }
        return true;
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errItemNotFound)
            ReportUnexpectedError(QStringLiteral("modUpdates:rtnCheckForAutoUpdates"), e);
        if (menuItem) menuItem->setVisible(false);
        try {
            gINI.Opt3 = false;
            rtnSaveINIData(INISaveOption, 3);
        } catch (const vb::VBError&) {
        }
        return false;
    }
}
