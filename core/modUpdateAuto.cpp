// Switching the automatic update checks on and off, and the check at each start when one is due.
#include "core/core.h"
#include "core/modUpdate.h"

#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

const QString Disable = QStringLiteral("&Disable");
const QString Enable = QStringLiteral("&Enable");
const QString Caption = QStringLiteral(" Automatic Updates");

void setCaption(QAction* menuItem, const QString& caption)
{
    if (menuItem) menuItem->setText(caption);
}

// The start's due check, kept for the end of start-up (see update_check::RunDueCheckAfterStart).
QPointer<QAction> g_dueAtStart;
bool g_checkDueAtStart = false;

} // namespace

namespace update_check {

void RunDueCheckAfterStart()
{
    if (!g_checkDueAtStart) return;
    g_checkDueAtStart = false;
    // From the event loop, once start-up has returned to it: the window is on the screen and the start never
    // waited for the update host. Dropped with the main window's menu item.
    QObject* context = g_dueAtStart ? static_cast<QObject*>(g_dueAtStart.data()) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [] { vb::RunEventHandler([] { rtnCheckForUpdates(true); }); });
}

} // namespace update_check

bool rtnSetAutoUpdates(QWidget* window, QAction* menuItem)
{
    Q_UNUSED(window);
    try {
        if (!menuItem) vb::Raise(vb::errObjectNotSet);
        // The caption names what the next click does: "&Disable" while the checks are on.
        const QString caption = menuItem->text();
        const bool stored = gINI.Opt3;
        if (caption.mid(1, 1) == QLatin1String("D")) {
            menuItem->setText(Enable + Caption);
            gINI.Opt3 = false;
        } else {
            menuItem->setText(Disable + Caption);
            gINI.Opt3 = true;
        }
        // A save that failed (told by the save) leaves the setting, and the menu that shows it, as stored.
        TellNextSettingsSaveFailure();
        if (rtnSaveINIData(INISaveOption, 3) != 0) {
            gINI.Opt3 = stored;
            menuItem->setText(caption);
            return gINI.Opt3;
        }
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
            if (atStart) {
                g_checkDueAtStart = true;
                g_dueAtStart = menuItem;
            } else {
                rtnCheckForUpdates(true);
            }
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
