#include "platform/os/FileSafety.h"

#include <QFile>
#include <sys/stat.h>

namespace os {

bool WritableOnlyByOwner(const QString& path, QString* why)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (why) *why = QStringLiteral("'%1' cannot be examined").arg(path);
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        if (why) *why = QStringLiteral("'%1' can be changed by users other than its owner").arg(path);
        return false;
    }
    return true;
}

} // namespace os
