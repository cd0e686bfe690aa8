// The user's input while an action yields: a handler that yields to the event loop never runs again inside
// itself, a window unloaded by code takes no more input, and what must be answered meanwhile (a message box, a
// window that interrupts the action) still is. ActionInputXvfb.* give real X input (xdotool) under Xvfb.
#include "platform/forms/ActionInput.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window with one button whose click handler is the test's action; it counts the runs and the deepest nesting.
struct ActionWindow {
    ActionWindow()
    {
        form = new vb::Form(QStringLiteral("frmAction"));
        button = new QPushButton(QStringLiteral("Act"), form);
        form->setCentralWidget(button);
        form->setGeometry(100, 100, 240, 120);
        QObject::connect(button, &QPushButton::clicked, [this] {
            ++runs;
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            if (action) action();
            --depth;
        });
        vb::setPauseService(nullptr);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    ~ActionWindow() { delete form.data(); }

    QPointer<vb::Form> form;
    QPushButton* button = nullptr;
    std::function<void()> action;
    int runs = 0, depth = 0, maxDepth = 0;
};

// The events of the next moment, the user's input among them (the action is over: a settle that ran the action
// is followed by another).
void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ActionInput, InputSentToAWindowWhileAnActionYieldsWaitsTillTheActionIsOver)
{
    for (const bool unloads : {false, true}) {
        SCOPED_TRACE(unloads ? "the action unloads its window" : "the window stays");
        ActionWindow w;
        w.action = [&w, unloads] {
            if (w.runs > 1) return;
            // A click and a key that reach the window during the yields (from a timer's handler).
            QTimer::singleShot(0, w.button, [&w] {
                QTest::mouseClick(w.button, Qt::LeftButton);
                QTest::keyClick(w.button, Qt::Key_Space);
            });
            vb::DoEvents();
            EXPECT_EQ(w.runs, 1) << "nothing ran inside the action";
            vb::DoEvents();
            if (unloads) w.form->unload();
        };
        QTest::mouseClick(w.button, Qt::LeftButton);
        EXPECT_EQ(w.runs, 1);
        settle(50);
        EXPECT_EQ(w.maxDepth, 1);
        // Given back afterwards, in order; to a window that is gone, nothing.
        EXPECT_EQ(w.runs, unloads ? 1 : 3);
    }
}

TEST(ActionInput, WhatMustBeAnsweredDuringAYieldTakesItsInput)
{
    // A message box that comes up meanwhile, and a window that exists to interrupt the action.
    for (const bool interrupting : {false, true}) {
        SCOPED_TRACE(interrupting ? "interrupting window" : "message box");
        ActionWindow w;
        bool answered = false;
        w.action = [&] {
            QTimer::singleShot(0, w.button, [&] {
                if (interrupting) {
                    QDialog progress;
                    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &progress);
                    QObject::connect(cancel, &QPushButton::clicked, [&] { answered = true; });
                    vb::SetInterruptsAction(&progress);
                    progress.show();
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    return;
                }
                QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                                QMessageBox::Yes | QMessageBox::No);
                // Clicked once the box waits for its answer; a box that took no input would be closed unanswered.
                QTimer::singleShot(50, &box, [&box] { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); });
                QTimer::singleShot(3000, &box, [&box] { box.done(QMessageBox::Cancel); });
                answered = box.exec() == QMessageBox::Yes;
            });
            vb::DoEvents();
        };
        QTest::mouseClick(w.button, Qt::LeftButton);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(vb::ActionYielding());
    }
}

TEST(ActionInput, AWindowUnloadedByCodeTakesNoMoreInput)
{
    ActionWindow w;
    w.form->unload();
    ASSERT_TRUE(w.form) << "deleted later, not at once";
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTest::keyClick(w.button, Qt::Key_Space);
    EXPECT_EQ(w.runs, 0);
}

// The X display's pointer to the middle of the widget, and a real click there.
void realClick(QWidget* widget, int clicks = 1)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QStringList args{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click")};
    if (clicks > 1) args << QStringLiteral("--repeat") << QString::number(clicks) << QStringLiteral("--delay")
                         << QStringLiteral("40");
    args << QStringLiteral("1");
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

// While the handler yields (as a status message's pause does), another real click comes (after the double-click
// time: a click of its own).
void yieldAfterARealClick(ActionWindow& w)
{
    QTest::qSleep(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    realClick(w.button);
    // The click is at the program's connection before the yields begin.
    QTest::qSleep(150);
    vb::DoEvents();
    vb::Sleep(150);
    vb::DoEvents();
}

TEST(ActionInputXvfb, AHandlerThatYieldsIsNeverRunInsideItself)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    struct Case {
        const char* name;
        bool unloads;  // the handler unloads its own window, as the Search window's options do
        bool discards; // it drops the clicks made meanwhile at its end
        int runs;      // the runs once the held input has arrived
    };
    for (const Case& c : {Case{"window stays", false, false, 2}, Case{"window unloaded", true, false, 1},
                          Case{"clicks discarded", false, true, 1}}) {
        SCOPED_TRACE(c.name);
        ActionWindow w;
        w.action = [&] {
            if (w.runs > 1) return;
            yieldAfterARealClick(w);
            if (c.unloads) w.form->unload();
            if (c.discards) vb::DiscardPendingInput();
        };
        realClick(w.button);
        settle();
        settle();
        EXPECT_EQ(w.maxDepth, 1);
        // The held click arrives once the action is over, unless its window is gone or the click was dropped.
        EXPECT_EQ(w.runs, c.runs);
        if (c.unloads) EXPECT_FALSE(w.form) << "the unloaded window is deleted";
    }
}

TEST(ActionInputXvfb, ARealDoubleClickOnAnUnloadingButtonRunsItOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ActionWindow w;
    w.action = [&w] {
        vb::DoEvents();
        vb::Sleep(200);
        vb::DoEvents();
        w.form->unload();
    };
    realClick(w.button, 2);
    settle();
    settle();
    EXPECT_EQ(w.runs, 1);
    EXPECT_FALSE(w.form);
}

} // namespace
