// One picture of the main window per tab (under Xvfb through ctest, offscreen otherwise), saved under
// build/screenshots/main_window/<platform>/ and checked to show a drawn window.
#include "main_window/MainWindowFixture.h"

#include "main_window/MainMenu.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#ifndef RS_TEST_BUILD_DIR
#define RS_TEST_BUILD_DIR "."
#endif

using namespace main_window_test;

namespace {

using ScreenshotTest = MainWindowTest;

// Dark pixels (text and lines) and the number of colours of the picture.
void measure(const QImage& image, int& dark, int& colours)
{
    QSet<QRgb> seen;
    dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            seen.insert(pixel);
            if (qGray(pixel) < 96) ++dark;
        }
    colours = int(seen.size());
}

TEST_F(ScreenshotTest, EachTabIsDrawn)
{
    MainMenu& w = loadAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString folder = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/main_window/") + QGuiApplication::platformName();
    ASSERT_TRUE(QDir().mkpath(folder));
    const char* const names[4] = {"0-reserve-summary", "1-reserve-detail", "2-expense-items", "3-dues-calculator"};
    for (int tab = 0; tab < 4; ++tab) {
        w.SSTab1->setCurrentIndex(tab);
        ASSERT_EQ(w.SSTab1->currentIndex(), tab);
        // The window paints itself into the picture: nothing on screen to wait for.
        const QImage image = w.grab().toImage();
        const QString file = folder + QLatin1Char('/') + QString::fromLatin1(names[tab]) + QStringLiteral(".png");
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        int dark = 0, colours = 0;
        measure(image, dark, colours);
        EXPECT_GT(colours, 8) << names[tab];
        EXPECT_GT(dark, 2000) << names[tab];
        // The designed size of the window, in whole pixels (9630 x 7260 twips).
        EXPECT_EQ(w.width(), 642);
        EXPECT_EQ(w.height(), 484);
    }
}

} // namespace
