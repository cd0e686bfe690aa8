/*
 * Creates the hidden picture controls that SetToolbars later looks up by index, loading each icon
 * from the program's resources.
 */
#include "shell/SetToolBar.h"

#include "platform/forms/Form.h"

#include <QIcon>
#include <QResource>

// The resources are linked from a static library: register them before the first picture is read.
static void ensureToolbarResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

void AddToolbarPictures(vb::Form& window, QWidget* holder)
{
    ensureToolbarResources();
    // The position is the imgPicture index used in SetToolbars' table, so entries must not be
    // moved. Indexes 16 and 20 still get a control with an empty icon, while 24 and 25 get none.
    static const char* const files[27] = {
        "new", "open", "save", "delete", "print", "preview", "movefirst", "moveprior", "movenext",
        "movelast", "search", "findnext", "return", "exit", "help", "cancel", nullptr, "cut", "copy",
        "paste", nullptr, "modify", "pdf", "text", nullptr, nullptr, "calculator",
    };
    for (int index = 0; index <= 26; ++index) {
        if (index == 24 || index == 25) continue;
        const QIcon picture = files[index]
            ? QIcon(QStringLiteral(":/icons/toolbar/%1.png").arg(QString::fromLatin1(files[index])))
            : QIcon();
        window.addPicture(QStringLiteral("imgPicture"), index, picture, holder);
    }
}
