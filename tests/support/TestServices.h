#pragma once
// Test stand-ins for the desktop services: scripted message-box answers with a record of what was shown,
// pauses that do not wait, a clock the test sets, and an end of the program that throws vb::ProgramEnded.
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/WaitNotice.h"

#include <QList>
#include <QString>
#include <functional>
#include <source_location>

#include <gtest/gtest.h>

namespace testing_support {

// What a stand-in recorded, read by position. A read past the end fails the test where it reads, instead of
// ending the whole test binary (which hides every later check and every other test's result).
template <typename T>
class Recorded : public QList<T> {
public:
    using QList<T>::QList;
    Recorded(QList<T> list) : QList<T>(std::move(list)) {}

    const T& operator[](qsizetype i) const { return read(i, std::source_location::current()); }
    T& operator[](qsizetype i) { return write(i, std::source_location::current()); }
    const T& at(qsizetype i, std::source_location where = std::source_location::current()) const { return read(i, where); }
    const T& first(std::source_location where = std::source_location::current()) const { return read(0, where); }
    T& first(std::source_location where = std::source_location::current()) { return write(0, where); }
    const T& last(std::source_location where = std::source_location::current()) const
    {
        return read(this->size() - 1, where);
    }
    T& last(std::source_location where = std::source_location::current()) { return write(this->size() - 1, where); }
    const T& front(std::source_location where = std::source_location::current()) const { return read(0, where); }
    const T& back(std::source_location where = std::source_location::current()) const
    {
        return read(this->size() - 1, where);
    }

private:
    bool inRange(qsizetype i, const std::source_location& where) const
    {
        if (i >= 0 && i < this->size()) return true;
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "read of entry " << i << " of a record that holds " << this->size();
        return false;
    }
    const T& read(qsizetype i, const std::source_location& where) const
    {
        if (inRange(i, where)) return QList<T>::at(i);
        static const T none{};
        return none;
    }
    T& write(qsizetype i, const std::source_location& where)
    {
        if (inRange(i, where)) return QList<T>::operator[](i);
        static T none;
        none = T{};
        return none;
    }
};

struct ShownMessage {
    QString prompt;
    int style = 0;
    QString title;
};

class ScriptedMessageBoxes : public vb::MessageBoxService {
public:
    // Answers are used in order; when they run out the box answers with its default button.
    void script(QList<int> answers) { m_answers = std::move(answers); }
    int show(const QString& prompt, int style, const QString& title) override;
    Recorded<ShownMessage> shown;
    // Called for every box before it answers (a test can look at the windows while it is "open").
    std::function<void(const ShownMessage&)> onShow;

private:
    QList<int> m_answers;
};

class InstantPauses : public vb::PauseService {
public:
    void sleep(int milliseconds) override { totalSleptMs += milliseconds; ++sleeps; }
    void doEvents() override { ++yields; }
    void repaintOnly() override { ++repaints; }
    long long totalSleptMs = 0;
    int sleeps = 0, yields = 0, repaints = 0;
};

class TestClock : public vb::ClockService {
public:
    QDateTime now() override { return current; }
    std::int64_t monotonicMs() override { return monotonic; }
    void advanceMs(std::int64_t ms) { current = current.addMSecs(ms); monotonic += ms; }
    QDateTime current = QDateTime(QDate(2012, 12, 15), QTime(9, 0, 0));
    std::int64_t monotonic = 0;
};

class TestDesktop : public vb::DesktopService {
public:
    void setBusy(bool b) override { busy = b; }
    void beep() override { ++beeps; }
    [[noreturn]] void endProgram(int exitCode) override { ++ends; throw vb::ProgramEnded{exitCode}; }
    bool busy = false;
    int beeps = 0;
    int ends = 0;
};

// File choosers answered from a script: each answer is the chosen path, the empty text cancels; when the
// answers run out the chooser is cancelled. Every request is kept.
class ScriptedFileDialogs : public vb::FileDialogService {
public:
    void script(QList<QString> answers) { m_answers = std::move(answers); }
    QString saveFileName(QWidget*, const vb::FileDialogRequest& request) override { return answer(request); }
    QString openFileName(QWidget*, const vb::FileDialogRequest& request) override { return answer(request); }
    Recorded<vb::FileDialogRequest> requests;

private:
    QString answer(const vb::FileDialogRequest& request)
    {
        requests.append(request);
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    }
    QList<QString> m_answers;
};

// Waits for something outside the program answered from a script: every call is kept; the wait is given up
// at the call numbered giveUpAt (1 for the first), never when it is 0. `onWait` runs at every call first (a
// test can let the other program go there).
class ScriptedWaits : public vb::WaitService {
public:
    bool keepWaiting(const QString& what, int waitedMs) override
    {
        waits.append(what);
        lastWaitedMs = waitedMs;
        if (onWait) onWait(int(waits.size()));
        return giveUpAt == 0 || waits.size() < giveUpAt;
    }
    QStringList waits;
    int lastWaitedMs = 0;
    qsizetype giveUpAt = 0;
    std::function<void(int call)> onWait;
};

// Installs fresh test services for the lifetime of the object and restores the desktop ones after.
class ServiceScope {
public:
    ServiceScope();
    ~ServiceScope();
    ScriptedMessageBoxes messages;
    InstantPauses pauses;
    TestClock clock;
    TestDesktop desktop;
    ScriptedFileDialogs files;
    ScriptedWaits waits;
};

} // namespace testing_support
