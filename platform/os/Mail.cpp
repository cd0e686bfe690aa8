/*
 * Checks a message's address, turns the message into xdg-email arguments and starts that program
 * through launcher(). A true result means only that the program started.
 */
#include "platform/os/Mail.h"

#include "platform/os/Launcher.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace os {

bool isPlausibleMailAddress(const QString& address)
{
    // Anchored as a whole: "$" alone would let a trailing line break through.
    static const QRegularExpression plausible(QRegularExpression::anchoredPattern(QStringLiteral(
        "[A-Za-z0-9._%+][A-Za-z0-9._%+-]*@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+")));
    return address.size() <= 254 && plausible.match(address).hasMatch();
}

// Does not check the address; composeMail() does so before calling it.
QStringList mailComposerArguments(const MailMessage& message)
{
    QStringList arguments{QStringLiteral("--subject"), message.subject};
    if (!message.body.isEmpty()) arguments << QStringLiteral("--body") << message.body;
    if (!message.attachment.isEmpty())
        arguments << QStringLiteral("--attach") << QFileInfo(message.attachment).absoluteFilePath();
    arguments << message.address;
    return arguments;
}

bool composeMail(const MailMessage& message)
{
    if (!isPlausibleMailAddress(message.address)) return false;
    return launcher().startDetached(QStringLiteral("xdg-email"), mailComposerArguments(message));
}

} // namespace os
