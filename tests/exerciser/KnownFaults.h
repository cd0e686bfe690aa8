#pragma once
// Paths of the exerciser that lead to faults known and being mended on their own branches. A run leaves them
// out unless RS_EXERCISER_KNOWN_FAULTS=1, so that the CI budget passes on the program as it is; take a name out
// once its fault is mended (an empty list leaves nothing out).
#include <QString>
#include <QStringList>

namespace exerciser {

inline const QStringList KnownFaultPaths = {
};

} // namespace exerciser
