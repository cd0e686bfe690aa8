#include "core/core.h"
#include "platform/forms/DesktopScale.h"
#include "platform/forms/Services.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // --help and --version are answered before the toolkit looks for a display.
    if (const int status = AnswerCommandLine(argc, argv); status >= 0) return status;
    // The windows are designed around MS Sans Serif 8.25; the main window, the largest, at 9630 x 7260 twips.
    const auto app = vb::MakeScaledApplication(argc, argv, QStringLiteral("Fusion"), 8.25,
                                               QSize(vb::TwipsToPixels(9630), vb::TwipsToPixels(7260)));
    Main();
    // The event loop ends only when every window has closed; that end, too, closes everything first.
    vb::EndProgram(app->exec());
}
