// Support mail through the desktop's mail program.
#include "shell/shell.h"

#include "core/ProgramLog.h"
#include "core/core.h"
#include "platform/forms/Services.h"
#include "platform/os/Mail.h"
#include "platform/vb/VBError.h"

namespace {

// The mail program could not take the message. Cancelling in the mail program is no error: the message was
// handed over, and what the user does with it there is not seen here.
constexpr long mapiFailure = 32002;

// The session's signed-on mark: set by the first MapiLogon of a run, cleared by MapiLogoff.
bool g_newSession = false;

} // namespace

bool MapiLogon()
{
    // The desktop's mail program keeps its own accounts: there is no sign-on step or logon dialog that could
    // fail or be cancelled, only the once-per-run mark.
    if (g_newSession) return false;
    g_newSession = true;
    return true;
}

void MapiLogoff()
{
    g_newSession = false;
}

int SendSupportEMail(const QString& subject, const QString& note, const QString& attachmentPath, const QVariant&)
{
    if (gstrTechSupportEmail.isEmpty()) return -1;
    int result = 0;
    vb::SetBusyPointer(true);
    try {
        gintReturn = MapiLogon() ? -1 : 0;

        os::MailMessage message;
        message.address = gstrTechSupportEmail;
        message.subject = subject.isEmpty() ? QStringLiteral("Technical Support Inquiry: ") + gstrExeName
                                            : subject + QStringLiteral(" - ") + gstrExeName;
        // A mail leaves the machine: no password goes with it, whatever the text was given.
        message.subject = RemovePasswords(message.subject);
        if (!note.isEmpty()) message.body = RemovePasswords(note);
        if (!attachmentPath.isEmpty()) message.attachment = attachmentPath;

        vb::SetBusyPointer(false);
        // Refused as well when the configured address is not a plausible one.
        if (!os::composeMail(message))
            throw vb::VBError(mapiFailure, QStringLiteral("The message could not be handed to the mail program"),
                              QStringLiteral("SendSupportEMail"));
    } catch (const vb::VBError&) {
        result = -1;
        gstrMsgText = QStringLiteral("To Contact Technical Support, please send an email message to ") +
                      gstrTechSupportEmail;
        vb::MsgBox(gstrMsgText, vb::vbInformation, gstrMsgTitle);
        vb::SetBusyPointer(false);
    }
    return result;
}
