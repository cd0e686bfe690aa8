// Writes that fail for a reason outside the program: another user changed or deleted the row, the server
// went away, the disk is full, the database can only be read or is held by another program. The user is
// told what happened and what to do, and the edit stays; nothing of this ends the program.
#include "data/data.h"

#include "core/core.h"

#include "platform/db/Errors.h"

#include <optional>

namespace {

struct FailureText {
    QString what;     // what happened
    QString saveHint; // what the user can do with the edit
    QString deleteHint;
    // What the user can do about a request that rebuilds the projection's tables: "{Again}" stands for the
    // request as a sentence begins with it, "{again}" for it inside a sentence.
    QString retryHint;
};

std::optional<FailureText> failureText(const vb::VBError& e, bool dataConnection = true)
{
    if (dataConnection && gcnData && gcnData.isConnectionLost())
        return FailureText{QStringLiteral("The connection to the database server was lost"),
                           QStringLiteral("Save again once the server is available (the connection is opened again "
                                          "then), or Cancel the changes."),
                           QStringLiteral("Delete it again once the server is available."),
                           QStringLiteral("{Again} once the server is available (the connection is opened again then).")};
    switch (e.number()) {
    case db::errUpdateConflict:
        return FailureText{QStringLiteral("Another user changed or deleted this record after it was shown here"),
                           QStringLiteral("Cancel shows the record as it is stored now; then make your changes again."),
                           QStringLiteral("The record is shown as it is stored now."),
                           QStringLiteral("{Again}.")};
    case db::errDiskFull:
        return FailureText{QStringLiteral("The disk that holds the database is full"),
                           QStringLiteral("Free some space on it and save again, or Cancel the changes."),
                           QStringLiteral("Free some space on it and delete the record again."),
                           QStringLiteral("Free some space on it and {again}.")};
    case db::errReadOnly:
        return FailureText{QStringLiteral("The database can only be read"),
                           QStringLiteral("Cancel the changes; they can be saved once the database may be written."),
                           QStringLiteral("It can be deleted once the database may be written."),
                           QStringLiteral("{Again} once the database may be written.")};
    case db::errTableInUse:
        return FailureText{QStringLiteral("The database is in use by another program"),
                           QStringLiteral("Save again in a moment, or Cancel the changes."),
                           QStringLiteral("Delete it again in a moment."),
                           QStringLiteral("{Again} in a moment.")};
    case db::errProviderFailure:
        return FailureText{QStringLiteral("The database could not be written (") + e.description() + QStringLiteral(")"),
                           QStringLiteral("Save again, or Cancel the changes."),
                           QStringLiteral("Delete it again later."),
                           QStringLiteral("{Again} later.")};
    default: return std::nullopt;
    }
}

} // namespace

QString WriteFailureMessage(const vb::VBError& e, WriteKind kind)
{
    const std::optional<FailureText> t = failureText(e, kind != WriteKind::Settings);
    if (!t) return {};
    const QString crLf = QStringLiteral("\r\n");
    const auto retry = [&t](const QString& again) {
        QString hint = t->retryHint;
        QString inner = again;
        inner[0] = inner[0].toLower();
        return hint.replace(QStringLiteral("{Again}"), again).replace(QStringLiteral("{again}"), inner);
    };
    switch (kind) {
    case WriteKind::Delete: return t->what + QStringLiteral(", so the record was not deleted.") + crLf + t->deleteHint;
    case WriteKind::ReportData:
        return t->what + QStringLiteral(", so the report data could not be prepared and no report was made.") + crLf +
               retry(QStringLiteral("Ask for the report again"));
    case WriteKind::DuesEstimate:
        return t->what + QStringLiteral(", so the monthly dues could not be estimated.") + crLf +
               retry(QStringLiteral("Estimate them again"));
    case WriteKind::YearItems:
        return t->what + QStringLiteral(", so the expense items of the study year could not be made and none are shown.") +
               crLf + retry(QStringLiteral("Show the Expense Items tab again"));
    case WriteKind::Settings: {
        // The settings live in the control database: the message says so where it speaks of the database,
        // naming its file once.
        const auto settingsFile = [](QString text, const QString& name) {
            return text.replace(QStringLiteral("The database"), QStringLiteral("The settings file") + name)
                .replace(QStringLiteral("the database"), QStringLiteral("the settings file") + name);
        };
        return settingsFile(t->what, QStringLiteral(" '") + gstrControlDBFile + QLatin1Char('\'')) +
               QStringLiteral(", so the setting was not saved and stays as it was.") + crLf +
               settingsFile(retry(QStringLiteral("Change the setting again")), QString());
    }
    case WriteKind::Save: break;
    }
    return t->what + QStringLiteral(", so your changes were not saved.") + crLf + t->saveHint;
}

bool IsOutsideWriteFailure(const vb::VBError& e) { return failureText(e).has_value(); }

void ReopenLostDataConnection()
{
    // A server that restarted since the last statement dropped the connection without a word: asked first.
    if (!gcnData || gcnData.Ping()) return;
    WriteLog(QStringLiteral("Opening the data connection again after it was lost"));
    gcnData.Open(gcnData.ConnectionString());
    // The projection's tables are private to the connection: the server dropped them with the lost one.
    gblnRegenerate = true;
    // A rollover that the lost connection cut off left its working tables.
    FinishCutOffPerYearTables(gcnData);
}

void RollBackDataTransactions(int level)
{
    if (!gcnData) return;
    try {
        while (gcnData.TransactionLevel() > level) {
            const int before = gcnData.TransactionLevel();
            try {
                gcnData.RollbackTrans();
            } catch (const vb::VBError&) {
                // The back end may have undone the work itself already (a full disk, a lost server).
            }
            if (gcnData.TransactionLevel() >= before) break;
        }
    } catch (const vb::VBError&) {
    }
}
