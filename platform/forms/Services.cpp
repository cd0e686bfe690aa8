/*
 * Serves message boxes, pauses, time, the busy pointer and the program's end through four
 * replaceable services. Each accessor chooses between the installed pointer and a built-in desktop
 * object at the moment of the call, so a change of service takes effect from the next call.
 * Installed services are plain pointers that are not deleted here and must outlive their use. The
 * text and scale helpers at the end keep no state.
 */
#include "platform/forms/Services.h"
#include "platform/forms/ActionInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vb {
namespace {

class DesktopMessageBoxes final : public MessageBoxService {
public:
    int show(const QString& prompt, int style, const QString& title) override
    {
        QMessageBox box;
        box.setTextFormat(Qt::PlainText);
        box.setText(DisplayText(prompt));
        box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
        // The style packs three choices into separate bits: 0x70 the icon, 0x7 the button set, and
        // the two bits from 0x100 up the default button. Style 0x124 gives icon 0x20, button set 4
        // and default index 1, the second button.
        switch (style & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton button; int result; };
        QList<B> buttons;
        switch (style & 0x7) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: buttons = {{QMessageBox::Ok, vbOK}}; break;
        }
        for (const auto& b : buttons) box.addButton(b.button);
        const int defaultIndex = (style >> 8) & 0x3;
        // An index past the last button, such as 2 with two buttons, sets no default here and
        // leaves the choice to Qt.
        if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].button);
        // Closing the box answers as Cancel where there is one, else the last button.
        box.setEscapeButton(buttons.back().button);
        const int clicked = box.exec();
        for (const auto& b : buttons)
            if (b.button == clicked) return b.result;
        return buttons.back().result;
    }
};

class DesktopPauses final : public PauseService {
public:
    // The test also keeps a negative time from turning into a huge unsigned wait.
    void sleep(int milliseconds) override { if (milliseconds > 0) QThread::msleep(milliseconds); }
    // A yield runs inside an action: the user's input waits until the action is over (ActionInput.h).
    void doEvents() override { YieldHoldingInput(); }
    void repaintOnly() override { YieldHoldingInput(); }
};

class DesktopClock final : public ClockService {
public:
    // Elapsed time counts from the making of this object, so only differences between two readings
    // mean anything.
    DesktopClock() { m_timer.start(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    std::int64_t monotonicMs() override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

std::function<void()>& endOfProgramRoutine()
{
    static std::function<void()> routine;
    return routine;
}

void runEndOfProgramRoutine()
{
    // Taken out first: an end of the program asked for inside the routine exits at once.
    std::function<void()> routine = std::move(endOfProgramRoutine());
    // A moved-from function may still hold something, so it is emptied explicitly; otherwise a
    // nested end of the program could run the routine again.
    endOfProgramRoutine() = nullptr;
    if (!routine) return;
    // An exception from the routine stops here, so that the caller still goes on to flush and
    // exit.
    try {
        routine();
    } catch (...) {
    }
}

class DesktopDefault final : public DesktopService {
public:
    void setBusy(bool busy) override
    {
        // The pointer can be changed only with a widget application; without one the call does
        // nothing and the busy state stays as it was.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        if (busy) {
            // Qt stacks override cursors, so only the first of several busy calls pushes one. Two
            // calls with true and one with false therefore bring the normal pointer back.
            if (!m_busy) QApplication::setOverrideCursor(Qt::WaitCursor);
            m_busy = true;
        } else if (m_busy) {
            QApplication::restoreOverrideCursor();
            m_busy = false;
        }
    }
    void beep() override { QApplication::beep(); }
    [[noreturn]] void endProgram(int exitCode) override
    {
        // The routine runs before the flush, so that output it leaves in C streams is written too.
        runEndOfProgramRoutine();
        std::fflush(nullptr);
        std::exit(exitCode);
    }

private:
    bool m_busy = false;
};

MessageBoxService* g_messageBoxes = nullptr;
PauseService* g_pauses = nullptr;
ClockService* g_clock = nullptr;
DesktopService* g_desktop = nullptr;

template <typename Default, typename Service>
Service& installedOr(Service* installed)
{
    // One fallback exists for each pair of types, made at the first call even when a service is
    // installed.
    static Default fallback;
    return installed ? *installed : fallback;
}

} // namespace

void setMessageBoxService(MessageBoxService* service) { g_messageBoxes = service; }
void setPauseService(PauseService* service) { g_pauses = service; }
void setClockService(ClockService* service) { g_clock = service; }
void setDesktopService(DesktopService* service) { g_desktop = service; }
MessageBoxService& messageBoxes() { return installedOr<DesktopMessageBoxes>(g_messageBoxes); }
PauseService& pauses() { return installedOr<DesktopPauses>(g_pauses); }
ClockService& clock() { return installedOr<DesktopClock>(g_clock); }
DesktopService& desktop() { return installedOr<DesktopDefault>(g_desktop); }

int MsgBox(const QString& prompt, int style, const QString& title) { return messageBoxes().show(prompt, style, title); }
void Sleep(int milliseconds) { pauses().sleep(milliseconds); }
void DoEvents()
{
    // Whichever service yields, the program's windows take no input meanwhile.
    ActionInputGate gate;
    pauses().doEvents();
}
QDateTime Now() { return clock().now(); }
// Taken from the same clock as Now, so an installed clock governs both.
QDate Date() { return clock().now().date(); }
void Beep() { desktop().beep(); }
void SetBusyPointer(bool busy) { desktop().setBusy(busy); }
void EndProgram(int exitCode)
{
    desktop().endProgram(exitCode);
    // Every service ends the program or throws; one that returned would break the promise made to callers.
    std::abort();
}
// Replaces any routine set earlier; an empty function clears it.
void SetEndOfProgramRoutine(std::function<void()> routine) { endOfProgramRoutine() = std::move(routine); }

QString DisplayText(const QString& text)
{
    QString shown = text;
    // Pairs go first: replacing single carriage returns before them would turn one line break into
    // two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

double DesktopTextScale(double desktopPoints, double designPoints)
{
    // Written as negations so that NaN is refused along with zero and negative sizes, such as the
    // -1 Qt reports for a font sized in pixels.
    if (!(desktopPoints > 0) || !(designPoints > 0)) return 1.0;
    // Rounds down to quarter steps and never below 1: 11 points against 8 is 1.375, which becomes
    // 1.25, and 8 against 9 becomes 0.75 and is raised to 1.
    return std::max(1.0, std::floor(desktopPoints / designPoints * 4.0) / 4.0);
}

} // namespace vb
