#pragma once
// Waiting for a window to be on screen as it draws itself, for screenshot tests on a real X display: mapped and
// exposed, and the server's picture of it matching what the window paints (a window not painted yet shows
// its background, a half-painted one part of it). A fixed pause can be too short on a loaded machine.
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace testing_support {

// The share of pixels two pictures of one size have alike.
inline double ShareAlike(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) same += p[col] == q[col];
    }
    return double(same) / (double(x.width()) * x.height());
}

// The window's client area as the X server shows it.
inline QImage OnScreenPicture(QWidget* window)
{
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// True once the server shows the window as it paints itself (a caret or a focus frame may differ), the event
// loop running meanwhile; false after the deadline.
inline bool WaitUntilOnScreen(QWidget* window, int ms = 30000)
{
    if (!QTest::qWaitForWindowExposed(window, ms)) return false;
    return QTest::qWaitFor([window] { return ShareAlike(OnScreenPicture(window), window->grab().toImage()) > 0.97; },
                           ms);
}

} // namespace testing_support
