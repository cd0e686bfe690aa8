// The preview window: modal and maximised as asked, page navigation, zoom and fit width; its screenshot
// is taken on a real X display (ctest runs that test under xvfb-run; elsewhere it is skipped).
#include "ReportFixture.h"

#include "platform/report/PreviewWindow.h"
#include "platform/vb/VBError.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

// With 100 items the report comes to three pages, which the navigation tests rely on; tests that
// only need some preview pass a database of 3 items and assert no page count. The Tag set here
// comes back as the window title in the first test.
std::unique_ptr<ItemsReport> threePages(const ItemsDatabase& db)
{
    auto r = std::make_unique<ItemsReport>();
    r->dataControl().setConnection(db.connection);
    r->dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    r->Tag = "Items Report";
    return r;
}

// Finds a button by its exact accessible name, so the tests also pin down the names that assistive
// technology reads. Null when no button has that name.
QToolButton* button(QWidget* w, const QString& name)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->accessibleName() == name) return b;
    return nullptr;
}

} // namespace

TEST(ReportPreview, ModalMaximisedWindowNavigatesPagesAndZooms)
{
    ItemsDatabase db(100);
    auto r = threePages(db);
    r->WindowState = 2;
    bool checked = false;
    // Show(true) blocks until the window closes, so the checks are queued first and run inside its
    // modal loop. A failed ASSERT leaves just this lambda, which is why "checked" is tested after
    // Show returns.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w->windowTitle(), "Items Report");
        EXPECT_EQ(w->pageCount(), 3);
        EXPECT_EQ(w->currentPage(), 1);
        EXPECT_FALSE(button(w, "Previous Page")->isEnabled());
        button(w, "Next Page")->click();
        EXPECT_EQ(w->currentPage(), 2);
        button(w, "Last Page")->click();
        EXPECT_EQ(w->currentPage(), 3);
        EXPECT_FALSE(button(w, "Next Page")->isEnabled());
        w->findChild<QSpinBox*>()->setValue(1);
        EXPECT_EQ(w->currentPage(), 1);
        // Fit width: the sheet fills the view's width; 100 % is the true size at the screen's resolution.
        w->setZoom(1.0);
        // The scale is in pixels per twip, 1440 twips to the inch: at 96 dpi it is 96 / 1440,
        // about 0.067.
        EXPECT_NEAR(w->effectiveScale(), w->logicalDpiX() / 1440.0, 1e-9);
        // Zoom 0 stands for fit width, not for a scale of nothing; the effective scale then
        // follows from the view's size.
        w->setZoom(0);
        EXPECT_GT(w->effectiveScale(), 0);
        EXPECT_EQ(w->findChild<QComboBox*>()->currentText(), "Fit Width");
        checked = true;
        // Closing the window ends the modal loop and lets Show(true) return.
        button(w, "Close")->click();
    });
    r->Show(true);
    EXPECT_TRUE(checked);
}

TEST(ReportPreview, PageKeysTurnPagesFromThePageAreaAndCtrlPPrints)
{
    ItemsDatabase db(100);
    auto r = threePages(db);
    bool checked = false;
    QString printAnswer;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        // Keyboard focus exists only in the active window, and a test platform may have no window
        // manager to activate it.
        QApplication::setActiveWindow(w);
        // The page area has the focus: the keys it would scroll with turn the pages instead.
        auto* area = w->findChild<QScrollArea*>();
        area->setFocus();
        struct Step {
            int key;
            Qt::KeyboardModifiers modifiers;
            int page;
        };
        // The steps build on each other from page 1. The third Page Down stays on page 3, the last
        // one, and Ctrl makes no difference to Home and End.
        for (const Step& s : {Step{Qt::Key_PageDown, {}, 2}, Step{Qt::Key_PageDown, {}, 3},
                              Step{Qt::Key_PageDown, {}, 3}, Step{Qt::Key_PageUp, {}, 2}, Step{Qt::Key_Home, {}, 1},
                              Step{Qt::Key_End, {}, 3}, Step{Qt::Key_Home, Qt::ControlModifier, 1},
                              Step{Qt::Key_End, Qt::ControlModifier, 3}}) {
            // Keys go to whatever widget has the focus at that moment, as from a real keyboard, so
            // focus lost after a page turn would show.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(s.key), s.modifiers);
            EXPECT_EQ(w->currentPage(), s.page) << "after key " << s.key;
        }
        // The zoom list takes the page keys too, and keeps its zoom.
        auto* zoom = w->findChild<QComboBox*>();
        zoom->setFocus();
        // Home would normally select a combo box's first entry. The steps above ended on page 3,
        // so reaching page 1 with the text unchanged shows that the key went to the pages.
        QTest::keyClick(zoom, Qt::Key_Home);
        EXPECT_EQ(w->currentPage(), 1);
        EXPECT_EQ(zoom->currentText(), "Fit Width");
        // Ctrl+P goes to printing: the printer dialog, or the message that there is no printer.
        QTimer::singleShot(0, [&] {
            // Runs inside the modal loop of whatever Ctrl+P opens, so it has to be queued before
            // the key is sent.
            QWidget* modal = QApplication::activeModalWidget();
            if (qobject_cast<QPrintDialog*>(modal)) printAnswer = "print dialog";
            else if (auto* box = qobject_cast<QMessageBox*>(modal)) printAnswer = box->text();
            // Rejecting the dialog lets the key click below return. The preview itself is left
            // alone: if nothing opened, it is still the active modal window and printAnswer stays
            // empty.
            if (modal && modal != w) qobject_cast<QDialog*>(modal)->reject();
        });
        QTest::keyClick(area, Qt::Key_P, Qt::ControlModifier);
        checked = true;
        w->accept();
    });
    r->Show(true);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(printAnswer == "print dialog" || printAnswer.contains("printer")) << printAnswer.toStdString();
}

TEST(ReportPreview, TheZoomListIsNamedByItsCaption)
{
    ItemsDatabase db(3);
    auto r = threePages(db);
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        auto* zoom = w->findChild<QComboBox*>();
        EXPECT_EQ(zoom->accessibleName(), "Zoom");
        // Assistive technology here names a list by the label that the list's relations point to.
        const auto labels = QAccessible::queryAccessibleInterface(zoom)->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << "a caption labels the zoom list";
        // The colon tells the caption's own text apart from the list's accessible name, "Zoom".
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Zoom:");
        w->accept();
    });
    r->Show(true);
}

TEST(ReportPreview, AModelessPreviewIsRefusedWhileAModalWindowIsUp)
{
    ItemsDatabase db(3);
    auto r = threePages(db);
    QDialog modal;
    long number = 0;
    QTimer::singleShot(0, [&] {
        // The error is caught within the timer's call, since an exception must not pass through
        // Qt's event loop. Without an error, number stays 0 and the test fails.
        try {
            r->Show(false);
        } catch (const vb::VBError& e) {
            number = e.number();
        }
        // Outside the try block, so that exec() returns whether or not Show threw.
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(number, 401);
}

TEST(ReportPreviewScreenshot, FirstPageAtFitWidth)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X display";
    ItemsDatabase db(100);
    auto r = threePages(db);
    r->WindowState = 2;
    QString saved;
    // Half a second instead of 0 leaves time for the window to be mapped and maximised on the real
    // display.
    QTimer::singleShot(500, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->setZoom(0);
        // Lets the layout and repaint that follow the zoom change happen before the picture is
        // taken.
        QApplication::processEvents();
        const QRect frame = w->frameGeometry();
        // Window id 0 grabs from the screen itself, so the picture includes the frame that the
        // window manager draws.
        const QImage shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        saved = outputFolder() + "/preview.png";
        EXPECT_TRUE(shot.save(saved));
        w->accept();
    });
    r->Show(true);
    EXPECT_FALSE(saved.isEmpty());
}
