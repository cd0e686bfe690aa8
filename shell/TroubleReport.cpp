// The trouble report offered at the start after a run that ended in an unexpected error.
#include "shell/shell.h"

#include "core/ProgramLog.h"
#include "core/core.h"
#include "platform/forms/Services.h"
#include "platform/vb/VBError.h"
#include "platform/os/FileSafety.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A missing log is no error.
void deleteErrorLog()
{
    if (!gstrErrorLogFile.isEmpty()) QFile::remove(gstrErrorLogFile);
}

// The error text of a kept error log, from its "Unexpected Error in " line up to its "Terminating" line, as the
// start-up reads it from the log of a failed run. A report that could not be mailed is offered again at a later
// start, when the log of the run before holds no error any more.
QString errorTextOfLog(const QString& path)
{
    QFile file(path);
    if (!os::OpenRegularForReading(file, QIODevice::Text)) return {};
    QString text;
    bool inBlock = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        if (!inBlock && line.left(20).toUpper() == QStringLiteral("UNEXPECTED ERROR IN ")) inBlock = true;
        if (!inBlock) continue;
        if (line.left(11).toUpper() == QStringLiteral("TERMINATING")) break;
        text += line;
    }
    return text;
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
        if (gstrLastError.isEmpty()) gstrLastError = errorTextOfLog(gstrErrorLogFile);
        // The log holds no passwords; the error text is cleaned the same way before it goes into a mail.
        gstrLastError = TroubleReportBody() + RemovePasswords(gstrLastError).toUpper();
        const bool handedOver = SendSupportEMail(QStringLiteral("Unexpected Error"), gstrLastError, gstrErrorLogFile) == 0;
        gstrLastError.clear();
        // A mail the mail program did not take has been told (with the address to write to); the log stays, so
        // that the report is offered again at the next start.
        if (!handedOver) return false;

        // The mail program reads the attachment while the user works in it: the log is deleted only after OK.
        gstrMsgText = QStringLiteral("Please press 'OK' after the message has been sent successfully.");
        vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
        result = true;
        deleteErrorLog();
    } catch (const vb::VBError&) {
        return false;
    }
    return result;
}
