#pragma once
// The desktop's program for a kind of document: the default application of the file extension's media type,
// as the desktop records it (mimeapps.list in the configuration and data folders, then the applications'
// mimeinfo.cache), and the command line of its desktop entry (the Exec key) as a program and an argument list.
// Nothing here goes through a shell: the Exec line is split by its own quoting rules.
#include <QString>
#include <QStringList>

namespace os {

struct OpenCommand {
    QString program;        // the Exec line's program, as written there (a name or a path)
    QStringList arguments;  // its arguments, field codes (%f, %u, ...) still in place
    QString desktopFile;    // the desktop entry it came from

    bool isEmpty() const { return program.isEmpty(); }
};

// The default application's command for files with the extension ("PDF", "txt"; letter case does not matter);
// empty when the desktop records none.
OpenCommand DefaultOpenCommand(const QString& extension);

// The arguments for opening the document: every file or address field code becomes the document (as one
// argument, or inside the argument it stands in), %% a "%", the other field codes are dropped; without a file
// field code the document is added at the end.
QStringList ArgumentsForDocument(const OpenCommand& command, const QString& document);

// The Exec value split into its words (quoting and escapes of the desktop entry format).
QStringList SplitExecLine(const QString& exec);

} // namespace os
