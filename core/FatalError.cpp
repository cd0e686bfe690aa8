// The fatal-error report: tells the user, logs the report, closes everything, offers the log and ends the
// program. The next start finds the report in the log.
#include "core/ProgramLog.h"
#include "core/ControlSettings.h"
#include "core/core.h"
#include "main_window/main_window.h"
#include "shell/shell.h"

#include "platform/db/Connection.h"
#include "platform/forms/Services.h"
#include "platform/os/Launcher.h"
#include "platform/os/SingleInstance.h"

#include <exception>
#include <new>

namespace {

const QString CRLF = QStringLiteral("\r\n");

std::function<void()>& dataConnectionCloser()
{
    static std::function<void()> closer;
    return closer;
}

bool g_reporting = false;

// Every later step of the report is tried once; a failure does not stop the report.
template <typename Step>
void attempt(Step&& step)
{
    try {
        step();
    } catch (const vb::ProgramEnded&) {
        throw;
    } catch (...) {
    }
}

// Provider error numbers are 32-bit codes with the high bit set (0x80040E14): they show as the negative
// numbers they are, whichever way the error object holds them.
QString signedNumber(long number)
{
    if (number > 0x7FFFFFFFL && number <= 0xFFFFFFFFL)
        number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

vb::VBError currentError()
{
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
    } catch (const vb::VBError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return vb::VBError(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        return vb::VBError(51, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return vb::VBError(51, QStringLiteral("Internal error"));
    }
    return vb::VBError(0, QString());
}

} // namespace

void SetDataConnectionCloser(std::function<void()> closer) { dataConnectionCloser() = std::move(closer); }

void ReportUnexpectedError(const QString& location) { ReportUnexpectedError(location, currentError()); }

void ReportUnexpectedError(const QString& location, const vb::VBError& error)
{
    // A failure inside the report's own steps ends the program where it stands.
    if (g_reporting) vb::EndProgram(1);
    g_reporting = true;
    struct Reset {
        ~Reset() { g_reporting = false; }
    } reset;

    vb::SetBusyPointer(false);
    // The run time's own text where it has one; otherwise the text the error carries.
    QString text = vb::ErrorText(error.number());
    if (text.trimmed().isEmpty()) text = error.description();
    gstrMsgText = QStringLiteral("Unexpected Error in ") + location + CRLF + QStringLiteral("Error: ") +
                  signedNumber(error.number()) + QStringLiteral(";  ") + text + CRLF + QStringLiteral("Terminating ") +
                  gstrTitle + CRLF + QStringLiteral("Record this error information and contact Tech Support") + CRLF +
                  CRLF + QStringLiteral("Press 'OK' to display the Error Log before terminating, or ") +
                  QStringLiteral("press 'CANCEL' to terminate the application without viewing ") +
                  QStringLiteral("the log.");
    const int answer = vb::MsgBox(gstrMsgText, vb::vbOKCancel | vb::vbCritical | vb::vbDefaultButton2, gstrMsgTitle);

    attempt([] { WriteLog(gstrMsgText); });
    attempt([] { CloseAllDatabases(); });
    // Nothing more goes into the log: its last entry must stay the report.
    SealProgramLog();
    attempt([] {
        if (dataConnectionCloser()) dataConnectionCloser()();
    });
    if (answer == vb::vbOK) {
        attempt([] {
            gstrMsgText = QStringLiteral("Opening Error Log for viewing.") + CRLF +
                          QStringLiteral("Be sure to print the log for future reference.");
            vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
        });
        attempt([] { os::launcher().viewTextFile(LogFilePath()); });
    }
    attempt([] { UnloadAllForms(); });
    vb::EndProgram(1);
}

void CloseForEndOfProgram()
{
    // The program-wide recordsets and connections go while everything they return memory to is still
    // there; exit() then destroys only empty ones, in whatever order it runs its destructors.
    attempt([] { ReleaseProgramRecordsets(); });
    attempt([] { CloseAllDatabases(); });
    attempt([] {
        if (dataConnectionCloser()) dataConnectionCloser()();
    });
    attempt([] {
        gdbControl = db::Connection();
        gcnControl = db::Connection();
    });
    attempt([] { os::ReleaseInstance(); });
}

void TerminatedByUser(short reason)
{
    try {
        CloseAllDatabases();
        vb::SetBusyPointer(false);
    } catch (const vb::ProgramEnded&) {
        throw;
    } catch (...) {
    }
    if (reason != TerminateProgram)
        ReportUnexpectedError(QStringLiteral("TerminatedByUser"),
                              vb::VBError(vb::errInvalidCall, vb::ErrorText(vb::errInvalidCall)));
    gstrMsgText = QStringLiteral("Program") + QStringLiteral(" terminated by user");
    vb::Beep();
    vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
    vb::EndProgram(0);
}
