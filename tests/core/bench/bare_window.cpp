// The start-up benchmark's baseline: a bare Qt Widgets window of the main window's size and style, shown
// at once (tests/core/startup_bench.cpp times it beside the program).
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.resize(642, 484);
    window.show();
    return app.exec();
}
