#pragma once
// Handing a prepared message to the desktop's mail program. The message is opened in the user's own mail
// program for review; nothing is sent until the user sends it there. The mail program is started through the
// installed launcher (so tests record the call) with an argument list, never through a shell.
#include <QString>
#include <QStringList>

namespace os {

struct MailMessage {
    QString address;
    QString subject;
    QString body;       // empty: no body
    QString attachment; // empty: no attachment
};

// A plain "local@domain.tld" address: no blanks, no leading "-", letters, digits and ._%+- before the "@", a
// dotted host name after it. Anything else could be read by the mail program as an option or a second address.
bool isPlausibleMailAddress(const QString& address);

// The arguments for xdg-email: --subject S [--body B] [--attach F] address (the attachment made absolute).
QStringList mailComposerArguments(const MailMessage& message);

// Opens the message in the desktop's mail program; false when the address is implausible or the mail program
// could not be started.
bool composeMail(const MailMessage& message);

} // namespace os
