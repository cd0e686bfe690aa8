#include "core/core.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    Main();
    return app.exec();
}
