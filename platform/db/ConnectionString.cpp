/*
 * Splits "key=value" strings into pairs, looks up single keys in them, hides password values in
 * free text and quotes a value so that it can be written into a string. Parsing and masking share
 * one routine that steps over braces and double quotes, so a ";" inside a quoted value does not
 * end it. The look-ups parse the whole string again on each call and keep no state; when a key
 * occurs twice, the first one counts.
 */
#include "platform/db/ConnectionString.h"

namespace db {

namespace {

bool endsUnquotedValue(QChar c) { return c == u';' || c == u'\r' || c == u'\n'; }

// The end of a quoted value's quoting (just after its closing character), or the end of the text when it
// is never closed. `open` is the index of the opening brace or quote.
qsizetype quotingEnd(const QString& s, qsizetype open, QString* unquoted)
{
    const QChar close = s[open] == u'{' ? u'}' : u'"';
    qsizetype j = open + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            // A doubled closing character stands for one, and the quoting goes on: {a}}b} gives
            // a}b and the index after the last brace.
            if (j + 1 < s.size() && s[j + 1] == close) {
                if (unquoted) *unquoted += close;
                j += 2;
                continue;
            }
            return j + 1;
        }
        if (unquoted) *unquoted += s[j];
        ++j;
    }
    return j;
}

qsizetype firstNonBlank(const QString& s, qsizetype from)
{
    while (from < s.size() && s[from] == u' ') ++from;
    return from;
}

} // namespace

qsizetype ConnectionValueEnd(const QString& text, qsizetype from)
{
    qsizetype j = firstNonBlank(text, from);
    // The quoting is stepped over first, so that the ";" in {a;b} does not end the value; the loop
    // below then takes what follows the closing character.
    if (j < text.size() && (text[j] == u'{' || text[j] == u'"')) j = quotingEnd(text, j, nullptr);
    while (j < text.size() && !endsUnquotedValue(text[j])) ++j;
    return j;
}

QList<ConnectionStringPair> ParseConnectionString(const QString& s)
{
    QList<ConnectionStringPair> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype eq = s.indexOf(u'=', i);
        const qsizetype semicolon = s.indexOf(u';', i);
        // In "abc;K=v" the ";" at 3 comes before the "=" at 5, so reading resumes at 4.
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) { // a piece without "=" is no pair
            if (semicolon < 0) break;
            i = semicolon + 1;
            continue;
        }
        ConnectionStringPair p;
        p.key = s.mid(i, eq - i).trimmed();
        p.valueStart = eq + 1;
        // Blanks are skipped only to find an opening quote; valueStart stays right after the "=",
        // so valueLength counts them.
        const qsizetype v = firstNonBlank(s, eq + 1);
        qsizetype end;
        if (v < n && (s[v] == u'{' || s[v] == u'"')) {
            QString unquoted;
            const qsizetype after = quotingEnd(s, v, &unquoted);
            // A brace-quoted driver name keeps its braces (DRIVER={SQL Server} is the usual form).
            p.value = s[v] == u'{' ? QLatin1Char('{') + unquoted + QLatin1Char('}') : unquoted;
            // Text between the closing character and this ";" counts in valueLength but is not
            // part of value.
            end = s.indexOf(u';', after);
        } else {
            end = s.indexOf(u';', v);
            p.value = s.mid(v, (end < 0 ? n : end) - v).trimmed();
        }
        if (end < 0) end = n;
        p.valueLength = end - p.valueStart;
        if (!p.key.isEmpty()) out.append(p);
        i = end + 1;
    }
    return out;
}

// Takes off the braces that the parser put back around a value. Doubled ones inside are single by
// then, so {a}}b} ends as a}b.
static QString unbrace(const QString& v)
{
    if (v.size() >= 2 && v.startsWith(u'{') && v.endsWith(u'}')) return v.mid(1, v.size() - 2);
    return v;
}

QString ConnectionStringValue(const QString& connectionString, const QString& key)
{
    for (const auto& p : ParseConnectionString(connectionString))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return unbrace(p.value);
    return {};
}

bool ConnectionStringFlag(const QString& connectionString, const QString& key)
{
    const QString v = ConnectionStringValue(connectionString, key).trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Tells a key with an empty value, as in "PWD=", from an absent one; ConnectionStringValue returns
// empty for both.
bool HasConnectionStringKey(const QString& connectionString, const QString& key)
{
    for (const auto& p : ParseConnectionString(connectionString))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsPasswordKey(const QString& key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           k.endsWith(QLatin1String(" Password"), Qt::CaseInsensitive);
}

QString MaskConnectionPasswords(const QString& text, const QString& replacement)
{
    QString out;
    // Text before copied is already in out. For "PWD=abc;UID=x" the value runs from 4 to 7: "PWD="
    // and the replacement go out, and copying resumes at 7.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // The next "PWD" or "Password" that starts a word and is followed by "=".
        qsizetype at = -1, keyLength = 0;
        for (const QLatin1String key : {QLatin1String("pwd"), QLatin1String("password")}) {
            for (qsizetype k = text.indexOf(key, i, Qt::CaseInsensitive); k >= 0;
                 k = text.indexOf(key, k + 1, Qt::CaseInsensitive)) {
                // "MyPwd" is a longer word and is passed over; the blank in "Database Password"
                // lets that key through.
                if (k > 0 && (text[k - 1].isLetterOrNumber() || text[k - 1] == u'_')) continue;
                qsizetype e = k + key.size();
                while (e < text.size() && (text[e] == u' ' || text[e] == u'\t')) ++e;
                if (e >= text.size() || text[e] != u'=') continue;
                // The earlier hit of the two words wins, so values are replaced in text order and
                // none is jumped over.
                if (at < 0 || k < at) {
                    at = k;
                    keyLength = e + 1 - k;
                }
                break;
            }
        }
        if (at < 0) break;
        const qsizetype from = at + keyLength;
        const qsizetype end = ConnectionValueEnd(text, from);
        out += text.mid(copied, from - copied);
        if (!text.mid(from, end - from).trimmed().isEmpty()) out += replacement;
        copied = i = end;
    }
    return out + text.mid(copied);
}

QString QuoteConnectionValue(const QString& value, bool odbc)
{
    // Outer blanks call for quoting because the parser trims unquoted values.
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
                       !value.contains(u'"') && value.trimmed() == value;
    if (plain) return value;
    QString v = value;
    // For ODBC a}b becomes {a}}b}, otherwise a"b becomes "a""b"; without the doubling the parser
    // would stop at the inner character.
    if (odbc) {
        v.replace(QLatin1Char('}'), QLatin1String("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace db
