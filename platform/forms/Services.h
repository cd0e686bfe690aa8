#pragma once
// The desktop services the system calls through the old run time: message boxes, pauses and yields,
// the clock, the busy pointer, the beep and the end of the program. Each is an interface with a desktop
// implementation installed by default; tests install their own (scripted answers, 0 ms pauses, a fixed clock,
// a caught end of the program).
#include <QRect>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace vb {

// Message-box styles: buttons, icons and default button, combined with |.
enum MsgBoxStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
    vbApplicationModal = 0, vbSystemModal = 4096,
};
// Message-box answers.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the prompt as plain text with the style's buttons and icon; returns the answer.
    virtual int show(const QString& prompt, int style, const QString& title) = 0;
};

class PauseService {
public:
    virtual ~PauseService() = default;
    virtual void sleep(int milliseconds) = 0;
    // Lets pending window events run once; the user's input waits until the action is over.
    virtual void doEvents() = 0;
    // Lets the windows repaint, no user input in (used while a computation owns the data).
    virtual void repaintOnly() = 0;
};

class ClockService {
public:
    virtual ~ClockService() = default;
    virtual QDateTime now() = 0;
    // Milliseconds from a fixed start that never goes back (for measuring intervals).
    virtual std::int64_t monotonicMs() = 0;
};

class DesktopService {
public:
    virtual ~DesktopService() = default;
    virtual void setBusy(bool busy) = 0;
    virtual void beep() = 0;
    // Ends the program. The desktop form never returns; a test's form throws ProgramEnded.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

// Thrown by a test's DesktopService::endProgram so that a test can see the end of the program.
struct ProgramEnded {
    int exitCode = 0;
};

// The installed services. Passing nullptr restores the desktop implementation. Not owned.
void setMessageBoxService(MessageBoxService* service);
void setPauseService(PauseService* service);
void setClockService(ClockService* service);
void setDesktopService(DesktopService* service);
MessageBoxService& messageBoxes();
PauseService& pauses();
ClockService& clock();
DesktopService& desktop();

// The old run time's spellings.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});
void Sleep(int milliseconds);
void DoEvents();
QDateTime Now();
QDate Date();
void Beep();
void SetBusyPointer(bool busy);
[[noreturn]] void EndProgram(int exitCode = 0);
// What the desktop end of the program does first, before the process exits with its status: the system closes
// its databases and its log there, while the toolkit is still whole (once exit has begun, the destructors of
// program-wide connections would call into a toolkit that is already gone). Runs once; its failures are ignored.
void SetEndOfProgramRoutine(std::function<void()> routine);

// A message's text as it is shown and exposed to assistive technology: line breaks only ("\r\n" and a lone
// "\r" become "\n").
QString DisplayText(const QString& text);

// The factor by which windows designed around a font of designPoints are scaled on a desktop whose text is
// desktopPoints large: their ratio, in whole quarters and never below 1, so that an ordinary desktop font keeps
// the designed layout and a larger one gets the windows (their text and their geometry) larger alike.
double DesktopTextScale(double desktopPoints, double designPoints = 8.25);

// Twips: 15 to a pixel at 96 dpi.
constexpr int TwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) { return (twips + (twips >= 0 ? 7 : -7)) / TwipsPerPixel; }
constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }
// A control's rectangle given in twips, in pixels.
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace vb
