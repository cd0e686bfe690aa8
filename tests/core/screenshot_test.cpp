// Screenshots of the start-up windows on a real X display (run under xvfb-run by ctest; skipped elsewhere).
#include "core/CoreFixture.h"
#include "core/SplashScreen.h"
#include "support/OnScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

using testing_support::CoreFixture;

namespace {

class ScreenshotTest : public CoreFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X display";
        CoreFixture::SetUp();
        QDir().mkpath(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots"));
    }
    // The window as the X server shows it, saved under build/screenshots.
    QImage shoot(QWidget* window, const QString& name)
    {
        window->show();
        window->raise();
        EXPECT_TRUE(testing_support::WaitUntilOnScreen(window));
        const QRect frame = window->frameGeometry();
        QImage image = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        EXPECT_TRUE(image.save(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/") + name + QStringLiteral(".png")));
        return image;
    }
    static int colours(const QImage& image)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
        return int(seen.size());
    }
};

TEST_F(ScreenshotTest, SplashAndMainWindow)
{
    auto* splash = new SplashScreen;
    const QImage splashImage = shoot(splash, QStringLiteral("splash"));
    ASSERT_FALSE(splashImage.isNull());
    EXPECT_EQ(splashImage.size(), splash->frameGeometry().size());
    // The blue background picture with the white title and company line on it.
    EXPECT_GT(colours(splashImage), 50);
    const QColor centre = splashImage.pixelColor(splashImage.width() / 2, splashImage.height() / 4);
    EXPECT_GT(centre.blue(), centre.red());
    bool white = false;
    const QRect title = splash->SubTitle->geometry();
    for (int x = title.left(); x < title.right() && !white; ++x)
        for (int y = title.top(); y < title.bottom() && !white; ++y)
            white = splashImage.pixelColor(x, y).lightness() > 240;
    EXPECT_TRUE(white) << "the title is not drawn";

    // The main window loads on a data database; its pictures, one per tab, are taken by its own tests.
    splash->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
