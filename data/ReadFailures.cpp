// Reads of the data database that fail for a reason outside the program: the server went away, another program
// holds the file, the file is damaged. Every action that reads goes through the same two steps: before it, a
// lost server connection is opened again (or the user is told that the server is still away); after a read that
// failed so, the user is told what happened and what to do, and the window stays as it was.
#include "data/data.h"

#include "core/core.h"

#include "platform/db/BusyWait.h"
#include "platform/db/Errors.h"
#include "platform/forms/Services.h"
#include "platform/forms/WaitNotice.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The message told during the current action: an action that meets the same failure in several of its reads
// tells it once. Forgotten when the next action begins, or once the program is back at its event loop.
QString& toldThisAction()
{
    static QString told;
    return told;
}

bool isDamage(const vb::VBError& e)
{
    return e.number() == db::errProviderFailure &&
           e.description().contains(QLatin1String("damaged"), Qt::CaseInsensitive);
}

QString lostServerMessage()
{
    return QStringLiteral("The connection to the database server was lost, so the records could not be read.") + CRLF +
           QStringLiteral("Try again once the server is available (the connection is opened again then).");
}

void tell(const QString& message, const vb::VBError& e)
{
    WriteLog(QStringLiteral("Not read: ") + e.description());
    if (toldThisAction() == message) return;
    toldThisAction() = message;
    vb::SetBusyPointer(false);
    gstrMsgText = message;
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { toldThisAction().clear(); });
}

} // namespace

QString ReadFailureMessage(const vb::VBError& e)
{
    if (gcnData && gcnData.isConnectionLost()) return lostServerMessage();
    if (e.number() == db::errTableInUse || e.number() == db::errFileInUse)
        return QStringLiteral("The database is in use by another program, so the records could not be read.") + CRLF +
               QStringLiteral("Try again in a moment.");
    if (isDamage(e))
        return QStringLiteral("The database file is damaged, so the records could not be read.") + CRLF +
               QStringLiteral("Restore the database from a backup copy, or choose another one in Configure Database.");
    if (e.number() == db::errProviderFailure)
        return QStringLiteral("The database could not be read (") + e.description() + QStringLiteral(").") + CRLF +
               QStringLiteral("Try again in a moment.");
    return {};
}

bool IsDamagedDatabase(const vb::VBError& e) { return isDamage(e); }

bool TellReadFailure(const vb::VBError& e)
{
    const QString message = ReadFailureMessage(e);
    if (message.isEmpty()) return false;
    tell(message, e);
    return true;
}

void ReportReadError(const QString& location)
{
    try {
        throw;
    } catch (const vb::VBError& e) {
        if (!TellReadFailure(e)) ReportUnexpectedError(location, e);
    } catch (const vb::ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(location);
    }
}

bool DataConnectionReady()
{
    toldThisAction().clear();
    if (!gcnData) return true;
    try {
        ReopenLostDataConnection();
        return true;
    } catch (const vb::VBError& e) {
        tell(lostServerMessage(), e);
        return false;
    }
}

void ShowDatabaseWaits()
{
    db::SetStatementWaitHandler([](const QString& file, int waitedMs) {
        return vb::KeepWaiting(QStringLiteral("The database ") + file +
                                   QStringLiteral(" is in use by another program; this program waits for it."),
                               waitedMs);
    });
}
