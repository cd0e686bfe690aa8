// The preview window: modal and maximised as asked, page navigation, zoom and fit width; its screenshot
// is taken on a real X display (ctest runs that test under xvfb-run; elsewhere it is skipped).
#include "ReportFixture.h"

#include "platform/report/PreviewWindow.h"
#include "platform/vb/VBError.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

std::unique_ptr<ItemsReport> threePages(const ItemsDatabase& db)
{
    auto r = std::make_unique<ItemsReport>();
    r->dataControl().setConnection(db.connection);
    r->dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    r->Tag = "Items Report";
    return r;
}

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
        EXPECT_NEAR(w->effectiveScale(), w->logicalDpiX() / 1440.0, 1e-9);
        w->setZoom(0);
        EXPECT_GT(w->effectiveScale(), 0);
        EXPECT_EQ(w->findChild<QComboBox*>()->currentText(), "Fit Width");
        checked = true;
        button(w, "Close")->click();
    });
    r->Show(true);
    EXPECT_TRUE(checked);
}

TEST(ReportPreview, AModelessPreviewIsRefusedWhileAModalWindowIsUp)
{
    ItemsDatabase db(3);
    auto r = threePages(db);
    QDialog modal;
    long number = 0;
    QTimer::singleShot(0, [&] {
        try {
            r->Show(false);
        } catch (const vb::VBError& e) {
            number = e.number();
        }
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
    QTimer::singleShot(500, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->setZoom(0);
        QApplication::processEvents();
        const QRect frame = w->frameGeometry();
        const QImage shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        saved = outputFolder() + "/preview.png";
        EXPECT_TRUE(shot.save(saved));
        w->accept();
    });
    r->Show(true);
    EXPECT_FALSE(saved.isEmpty());
}
