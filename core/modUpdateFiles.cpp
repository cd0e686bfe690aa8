// The update check's fetching of single files, its field counting, version numbers and signatures.
#include "core/core.h"
#include "core/modUpdate.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/Http.h"
#include "platform/os/Launcher.h"
#include "platform/os/Signature.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace update_check {

bool IsVersionText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(text).hasMatch();
}

int CompareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Compared as digit strings without their leading zeros, so no part is too long for a number.
    auto significant = [](const QStringList& parts, qsizetype i) {
        if (i >= parts.size()) return QString();
        QString part = parts.at(i);
        qsizetype zeros = 0;
        while (zeros < part.size() && part.at(zeros) == QLatin1Char('0')) ++zeros;
        return part.mid(zeros);
    };
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const QString x = significant(left, i);
        const QString y = significant(right, i);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

QString BaseAddress()
{
    // One separator between the site and the program's folder, whether or not the setting ends with one.
    QString site = gstrWebSite2;
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site + QLatin1Char('/') + gstrExeName.toUpper() + QLatin1Char('/');
}


QByteArray InstalledPublicKey()
{
    const QSettings settings(gstrAppDir + gstrExeName + QStringLiteral(".ini"), QSettings::IniFormat);
    const QByteArray key =
        QByteArray::fromBase64(settings.value(PublicKeySetting).toString().trimmed().toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == os::Ed25519PublicKeySize ? key : QByteArray();
}

} // namespace update_check

bool InternetGetFile(const QString& address, const QString& filePath, bool deleteFirst, qint64 maxBytes)
{
    gstrMsgText = QStringLiteral("Downloading Program Updates...");
    SetStatusMessage(vb::Form::activeForm(), gstrMsgText);
    WriteLog(QStringLiteral("Downloading Program Updates...") + address);
    if (deleteFirst && QFile::exists(filePath)) QFile::remove(filePath);
    vb::Sleep(100);
    if (QFile::exists(filePath)) {
        WriteLog(QStringLiteral("modUpdates:InternetGetFile:Unable to delete files"));
        return false;
    }
    const os::HttpResult answer = update_check::FetchFile(address, filePath, maxBytes);
    // A program file is taken only from where it was asked for, never from an http host a redirection named.
    if (QFile::exists(filePath) && !os::IsTrustedTransport(answer.finalUrl)) {
        WriteLog(QStringLiteral("modUpdates:InternetGetFile:Not a trusted address: ") + answer.finalUrl.toString());
        QFile::remove(filePath);
        return false;
    }
    if (QFile::exists(filePath)) {
        gstrMsgText = QStringLiteral("Program Update Download Complete");
        SetStatusMessage(vb::Form::activeForm(), gstrMsgText);
        WriteLog(gstrMsgText);
        return true;
    }
    if (answer.notFound()) WriteLog(QStringLiteral("modUPdates:InternetGetFile:File not found: ") + address);
    else if (!answer.error.isEmpty()) WriteLog(QStringLiteral("modUpdates:InternetGetFile:") + answer.error + QStringLiteral(": ") + address);
    return false;
}

short CountFields(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty()) return 1;
    int count = 1;
    qsizetype at = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
    while (at >= 0 && count < 32767) {
        ++count;
        at = text.indexOf(delimiter, at + 1, Qt::CaseInsensitive);
    }
    return static_cast<short>(count);
}

long ShellOpen(const QString& documentOrAddress)
{
    // Above 32 means it was opened, as the old shell answered.
    return os::launcher().openDocument(documentOrAddress) ? 33 : 0;
}
