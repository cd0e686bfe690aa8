/*
 * Blanks are counted from one end and cut in a single slice, so a text of blanks alone comes out
 * empty.
 */
#include "platform/vb/Strings.h"

namespace vb {

QString LTrim(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ') ++start;
    return text.mid(start);
}

QString RTrim(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.left(end);
}

QString Trim(const QString& text) { return LTrim(RTrim(text)); }

} // namespace vb
