#pragma once
// Commits a QSaveFile only when every byte reached the disk: the toolkit's commit does not report a failure of
// the last flush (a full disk), so a short file would replace the old one and count as written.
#include <QSaveFile>

namespace os {

inline bool CommitWhole(QSaveFile& file)
{
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace os
