#include "core/CoreFixture.h"
#include "core/SplashScreen.h"
#include "shell/shell.h"

#include "platform/forms/StatusBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

using testing_support::CoreFixture;

namespace {

TEST(StartupValues, VersionText)
{
    EXPECT_EQ(VersionText(1, 3, 14), QStringLiteral("1.03.0014"));
    EXPECT_EQ(VersionText(1, 0, 0), QStringLiteral("1.00.0000"));
    EXPECT_EQ(VersionText(12, 100, 12345), QStringLiteral("12.100.12345"));
}

TEST(StartupValues, CompanyTextSplitsIntoVendorKeyAndLines)
{
    ParseCompanyName(QStringLiteral("A B;  x;y"));
    EXPECT_EQ(gstrVendorKey, QStringLiteral("A"));
    EXPECT_EQ(gstrVendorLines[0], QString());
    EXPECT_EQ(gstrVendorLines[1], QStringLiteral("A B"));
    EXPECT_EQ(gstrVendorLines[2], QStringLiteral("x"));
    EXPECT_EQ(gstrVendorLines[3], QStringLiteral("y"));
    EXPECT_EQ(gstrVendorLines[4], QString());

    // A text ending in ";" gives no empty last line; more than five parts stop at the fifth.
    ParseCompanyName(QStringLiteral("Orvix Software;1;2;3;4;5;6;"));
    EXPECT_EQ(gstrVendorKey, QStringLiteral("Orvix"));
    EXPECT_EQ(gstrVendorLines[1], QStringLiteral("Orvix Software"));
    EXPECT_EQ(gstrVendorLines[5], QStringLiteral("4"));

    ParseCompanyName(QStringLiteral("Orvix;"));
    EXPECT_EQ(gstrVendorKey, QStringLiteral("Orvix;"));
    EXPECT_EQ(gstrVendorLines[1], QStringLiteral("Orvix"));
    EXPECT_EQ(gstrVendorLines[2], QString());

    // The build's own text begins with the brand word.
    InitCommonValues();
    EXPECT_EQ(gstrVendorKey, QStringLiteral("Orvix"));
}

class StartupWindowsTest : public CoreFixture {};

TEST_F(StartupWindowsTest, SplashWindow)
{
    gstrMsgTitle.clear();
    auto* splash = new SplashScreen;
    EXPECT_EQ(splash->size(), QSize(642, 484));
    EXPECT_EQ(splash->windowTitle(), QStringLiteral("Reserve Study"));
    EXPECT_EQ(splash->SubTitle->text(), QStringLiteral("Reserve Study "));
    // The company line keeps the blanks around each part and shows " *" for every ";".
    QString company = CompanyText();
    EXPECT_EQ(splash->CompanyName->text(), company.replace(QLatin1Char(';'), QStringLiteral(" *")));
    EXPECT_TRUE(splash->CompanyName->text().startsWith(QStringLiteral("Orvix ")));
    // The company line keeps its distance from the bottom edge as the window grows.
    EXPECT_EQ(splash->CompanyName->y(), vb::TwipsToPixels(6480 + 7260 - 6720));
    EXPECT_EQ(splash->imgBackground->size(), QSize(642, vb::TwipsToPixels(7260 - 405)));
    EXPECT_TRUE(splash->StatusBar1->isHidden());
    EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Form Loaded: SplashScreen: ")));
    splash->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window's members that other parts rely on are tested with the window, on a data database.

} // namespace
