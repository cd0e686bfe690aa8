// The trouble report offered at the start after a run that ended in an unexpected error.
#include "shell/shell.h"

#include "core/ProgramLog.h"
#include "core/core.h"
#include "platform/forms/Services.h"
#include "platform/vb/VBError.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A missing log is no error.
void deleteErrorLog()
{
    if (!gstrErrorLogFile.isEmpty()) QFile::remove(gstrErrorLogFile);
}

} // namespace

QString TroubleReportBody()
{
    const QString gap = CRLF + CRLF;
    return QStringLiteral("NOTE: THIS REPORT SHOULD ALSO BE FORWARDED TO APPROPRIATE SUPPORT ") +
           QStringLiteral("PERSONNEL") + gap + QStringLiteral("PLEASE FILL IN THE REQUESTED INFORMATION, BELOW") + gap +
           QStringLiteral("Please Enter the Priority of this problem ") +
           QStringLiteral("(High, Medium or Low): _______") + gap + QStringLiteral("Type of Request: PROBLEM") + gap +
           QStringLiteral("Problem Description: <DESCRIBE THE PROBLEM HERE>") + gap +
           QStringLiteral("Describe what you were doing when the problem occurred: ") +
           QStringLiteral("<DESCRIBE WHAT YOU WERE DOING HERE>") + gap +
           QStringLiteral("Add any additional comments here: <ADDITIONAL COMMENTS>") + gap +
           QStringLiteral("Error Message: ");
}

bool SubmitTroubleReport()
{
    bool result = false;
    if (gstrTechSupportEmail.isEmpty()) return result;
    try {
        if (gstrErrorLogFile.isEmpty() || !QFileInfo(gstrErrorLogFile).isFile()) {
            gstrLastError.clear();
            deleteErrorLog();
            return false;
        }
        gstrMsgText = QStringLiteral("An error was detected the last time this application was run.") + CRLF +
                      QStringLiteral("Would you like to submit a trouble report ") +
                      QStringLiteral("(an active internet connection is required)");
        gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton1, gstrMsgTitle));
        if (gintReturn != vb::vbYes) {
            gstrLastError.clear();
            deleteErrorLog();
            return false;
        }
        // The log holds no passwords; the error text is cleaned the same way before it goes into a mail.
        gstrLastError = TroubleReportBody() + RemovePasswords(gstrLastError).toUpper();
        SendSupportEMail(QStringLiteral("Unexpected Error"), gstrLastError, gstrErrorLogFile);

        // The mail program reads the attachment while the user works in it: the log is deleted only after OK.
        gstrMsgText = QStringLiteral("Please press 'OK' after the message has been sent successfully.");
        vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
        result = true;
        gstrLastError.clear();
        deleteErrorLog();
    } catch (const vb::VBError&) {
        return false;
    }
    return result;
}
