#include "platform/forms/DesktopScale.h"

#include "platform/forms/Services.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <vector>

namespace vb {

namespace {

constexpr char kScaleFactor[] = "QT_SCALE_FACTOR";

double& desktopPoints()
{
    static double points = 0;
    return points;
}

} // namespace

double ScaleForDesktopFont(int argc, char** argv, double designPoints, QSize designSize)
{
    if (qEnvironmentVariableIsSet(kScaleFactor)) return 1.0;
    double factor = 1.0;
    {
        // The toolkit takes its own arguments out of the list it is given: the program's list stays whole.
        std::vector<char*> arguments(argv, argv + argc);
        arguments.push_back(nullptr);
        int count = argc;
        QGuiApplication probe(count, arguments.data());
        desktopPoints() = QGuiApplication::font().pointSizeF();
        factor = DesktopTextScale(desktopPoints(), designPoints);
        if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && !designSize.isEmpty()) {
            const QSize room = screen->availableGeometry().size();
            const double fits = std::min(double(room.width()) / designSize.width(),
                                         double(room.height()) / designSize.height());
            factor = std::max(1.0, std::min(factor, std::floor(fits * 4.0) / 4.0));
        }
    }
    if (factor > 1.0) qputenv(kScaleFactor, QByteArray::number(factor, 'f', 2));
    return factor;
}

void KeepDesktopTextSize(double factor)
{
    if (factor <= 1.0) return;
    qunsetenv(kScaleFactor);
    QFont font = QApplication::font();
    font.setPointSizeF(desktopPoints() / factor);
    QApplication::setFont(font);
}

} // namespace vb
