// The program's application object at the desktop's text scale. A binary of its own: each case makes and ends
// application objects itself, as the program's start does.
#include "platform/forms/DesktopScale.h"

#include <QFont>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    double designPoints;
    const char* userFactor; // the user's own QT_SCALE_FACTOR, or none
    double ratio;           // the scale the windows get
    double fontPoints;      // the application font then
};

TEST(ApplicationScale, FactorOnlyForLargerDesktopTextAndTheArgumentsStayWhole)
{
    // The offscreen desktop's font is 9 points on an 800 x 800 screen.
    const Case cases[] = {
        {"design font as large as the desktop's", 9.0, nullptr, 1.0, 9.0},
        {"design font smaller: a larger start, messages at the desktop's size", 4.0, nullptr, 2.25, 4.0},
        {"a factor of the user's own stands", 4.0, "1.5", 1.5, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.userFactor) qputenv("QT_SCALE_FACTOR", c.userFactor);
        else qunsetenv("QT_SCALE_FACTOR");
        char program[] = "ReserveStudy", platformOption[] = "-platform", platform[] = "offscreen", own[] = "own";
        char* argv[] = {program, platformOption, platform, own, nullptr};
        {
            const auto app = vb::MakeScaledApplication(4, argv, QStringLiteral("Fusion"), c.designPoints, QSize(300, 200));
            ASSERT_TRUE(app);
            EXPECT_DOUBLE_EQ(app->devicePixelRatio(), c.ratio);
            EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), c.fontPoints);
            EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
            EXPECT_EQ(QCoreApplication::arguments(), QStringList({QStringLiteral("ReserveStudy"), QStringLiteral("own")}));
            // Programs started from here get no factor of the program's making.
            EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray(c.userFactor ? c.userFactor : ""));
        }
        EXPECT_STREQ(argv[1], "-platform");
        EXPECT_STREQ(argv[3], "own");
    }
    qunsetenv("QT_SCALE_FACTOR");
}

} // namespace
