/*
 * Routes file choosing through one replaceable pointer and falls back to Qt's own dialogs; an
 * installed object is not deleted here, so it must stay alive until it is replaced.
 */
#include "platform/forms/FileDialogs.h"

#include <QFileDialog>

namespace vb {
namespace {

class DesktopFileDialogs final : public FileDialogService {
public:
    QString saveFileName(QWidget* owner, const FileDialogRequest& request) override
    {
        return QFileDialog::getSaveFileName(owner, request.title, request.initialPath, request.filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString openFileName(QWidget* owner, const FileDialogRequest& request) override
    {
        return QFileDialog::getOpenFileName(owner, request.title, request.initialPath, request.filter);
    }
};

FileDialogService* g_fileDialogs = nullptr;

} // namespace

void setFileDialogService(FileDialogService* service) { g_fileDialogs = service; }

FileDialogService& fileDialogs()
{
    // Built on the first call, even when another service is installed, and kept until the program
    // ends.
    static DesktopFileDialogs desktop;
    return g_fileDialogs ? *g_fileDialogs : desktop;
}

} // namespace vb
