// The command line: the program reads no options of its own, but a user or a packager asking for help or the
// version gets a line, not the toolkit's complaint about a missing display.
#include "core/core.h"
#include "core/BuildInfo.h"

#include <cstdio>
#include <cstring>

int AnswerCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: %s [--help | --version]: starts %s, which prepares reserve studies for homeowner "
                        "and condominium associations.\n",
                        RS_LAUNCHER_NAME, RS_TITLE);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", RS_TITLE,
                        qPrintable(VersionText(RS_VERSION_MAJOR, RS_VERSION_MINOR, RS_VERSION_PATCH)));
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}
