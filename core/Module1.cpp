/*
 * Sets the program-wide title and name, then opens an empty window; the QApplication must exist
 * first.
 */
#include "core/core.h"
#include "core/BuildInfo.h"

#include <QApplication>
#include <QMainWindow>

QString gstrAppDir;
QString gstrExeName;
QString gstrTitle;
QString gstrVersion;
QString gstrMsgTitle;
QString gstrMsgText;
short gintReturn = 0;

void Main()
{
    gstrTitle = QStringLiteral(RS_TITLE);
    gstrExeName = QStringLiteral(RS_EXE_NAME);
    auto* window = new QMainWindow;
    // No pointer outlives this function, so closing the window has to free it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(gstrTitle);
    window->resize(800, 600);
    window->show();
}
