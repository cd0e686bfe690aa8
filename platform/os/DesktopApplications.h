#pragma once
// The desktop's program for a kind of document, as the freedesktop tools answer: the media type of the file
// extension, and the default application that `xdg-mime query default` names for it. Documents are then opened
// with `xdg-open`, which starts that application with the document.
#include <QString>

namespace os {

// The desktop entry of the default application for files with the extension ("PDF", "txt"; letter case does
// not matter), as xdg-mime names it ("viewer.desktop"); empty when the desktop has none, the extension has no
// media type, or the tool cannot be run.
QString DefaultApplication(const QString& extension);

// The program that opens a document with the desktop's default application for it.
inline const QString DocumentOpener = QStringLiteral("xdg-open");

} // namespace os
