#include "core/core.h"
#include "platform/forms/Services.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    Main();
    // The event loop ends only when every window has closed; that end, too, closes everything first.
    vb::EndProgram(app.exec());
}
