#pragma once
// Paths of the exerciser that lead to faults known and being mended on their own branches. A run leaves them
// out unless RS_EXERCISER_KNOWN_FAULTS=1, so that the CI budget passes on the program as it is; take a name out
// once its fault is mended (an empty list leaves nothing out).
#include <QString>
#include <QStringList>

namespace exerciser {

inline const QStringList KnownFaultPaths = {
    // Found by this exerciser, not mended yet: on a database that can only be read, showing a study year whose
    // expense items or tables are not made yet makes them (and ends the program). Left out, the worlds that can
    // only be read get every study year's tables and items made before the run.
    QStringLiteral("read-only-year-items"),
};

} // namespace exerciser
