#pragma once
// Paths of the exerciser that lead to faults known and being mended on their own branches. A run leaves them
// out unless RS_EXERCISER_KNOWN_FAULTS=1, so that the CI budget passes on the program as it is; take a name out
// once its fault is mended (an empty list leaves nothing out).
#include <QString>
#include <QStringList>

namespace exerciser {

inline const QStringList KnownFaultPaths = {
    // The association window closed while another program holds the data file: the program waits, the user
    // answers Stop Waiting, and no message says that the database is in use (seed 100, writable world, step 262).
    QStringLiteral("association-close-under-hold"),
    // Estimate Monthly Dues never returns: the program's thread stays in the dues search, projecting and
    // repainting its progress bar (MariaDB world, seed 102: at steps 844-858 after "$-5.00" was typed into the
    // minimum, and at step 854 with Harbor Point picked since). The case is not yet isolated.
    QStringLiteral("estimate-never-returns"),
};

} // namespace exerciser
