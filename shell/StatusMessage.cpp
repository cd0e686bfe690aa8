// Status-bar messages: one line in panel 1, the same line in the program log.
#include "shell/shell.h"
#include "core/core.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"

#include <QWidget>

void SetStatusMessage(QWidget* window, const QVariant& message)
{
    // A Null message cannot be taken as text: nothing happens for it.
    if (!message.isValid() || message.isNull()) return;
    QString text = message.toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    // One left-to-right pass: three blanks in a row keep two.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));

    auto* form = qobject_cast<vb::Form*>(window);
    auto* bar = form ? form->find<vb::StatusBar>(QStringLiteral("StatusBar1")) : nullptr;
    if (!bar || !bar->panel(1)) return;
    bar->panel(1)->setText(text.isEmpty() ? gstrDefaultStatus : text);
    bar->repaint();
    WriteLog(text);
    vb::Sleep(150);
    vb::DoEvents();
    // The old yield answered with the number of open windows.
    gintReturn = static_cast<short>(vb::Form::loadedForms().size());
}
