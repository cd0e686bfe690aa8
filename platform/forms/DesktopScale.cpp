#include "platform/forms/DesktopScale.h"

#include "platform/forms/Services.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <vector>

namespace vb {

namespace {

constexpr char kScaleFactor[] = "QT_SCALE_FACTOR";

// A copy of the program's arguments for an application object, which keeps the count and the list it is given
// for its lifetime and takes its own arguments out of them.
struct Arguments {
    Arguments(int argc, char** argv) : count(argc), list(argv, argv + argc) { list.push_back(nullptr); }
    int count;
    std::vector<char*> list;
};

std::unique_ptr<QApplication> makeApplication(int argc, char** argv, const QString& style)
{
    // Each application object is given a copy of its own, kept until the program ends.
    static std::vector<std::unique_ptr<Arguments>> kept;
    kept.push_back(std::make_unique<Arguments>(argc, argv));
    QApplication::setStyle(style);
    return std::make_unique<QApplication>(kept.back()->count, kept.back()->list.data());
}

} // namespace

std::unique_ptr<QApplication> MakeScaledApplication(int argc, char** argv, const QString& style, double designPoints,
                                                    QSize designSize)
{
    std::unique_ptr<QApplication> app = makeApplication(argc, argv, style);
    if (qEnvironmentVariableIsSet(kScaleFactor)) return app;
    const double desktopPoints = QGuiApplication::font().pointSizeF();
    double factor = DesktopTextScale(desktopPoints, designPoints);
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && !designSize.isEmpty()) {
        const QSize room = screen->availableGeometry().size();
        const double fits = std::min(double(room.width()) / designSize.width(), double(room.height()) / designSize.height());
        factor = std::max(1.0, std::min(factor, std::floor(fits * 4.0) / 4.0));
    }
    if (factor <= 1.0) return app;
    // The factor is read when an application object starts: this one makes way for one started with it.
    app.reset();
    qputenv(kScaleFactor, QByteArray::number(factor, 'f', 2));
    app = makeApplication(argc, argv, style);
    qunsetenv(kScaleFactor);
    QFont font = QApplication::font();
    font.setPointSizeF(desktopPoints / factor);
    QApplication::setFont(font);
    return app;
}

} // namespace vb
