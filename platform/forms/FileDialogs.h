#pragma once
// The file choosers of the old common dialog: a service like the message boxes, so that tests answer them with
// a scripted path. The desktop implementation shows Qt's file dialog.
#include <QString>

class QWidget;

namespace vb {

struct FileDialogRequest {
    QString title;
    QString initialPath; // a folder, or a folder and a proposed file name
    QString filter;      // Qt's form: "XML files (*.xml);;All files (*)"
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen path, or the empty text when the user cancelled. The desktop dialog does not ask before an
    // existing file is replaced: the caller asks, with its own words and a message box the tests can answer.
    virtual QString saveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    // The chosen existing file, or the empty text when the user cancelled.
    virtual QString openFileName(QWidget* owner, const FileDialogRequest& request) = 0;
};

// The installed service. Passing nullptr restores the desktop implementation. Not owned.
void setFileDialogService(FileDialogService* service);
FileDialogService& fileDialogs();

} // namespace vb
