// The messages topic explains every message of the program: the program's own texts are read from its sources
// (what a message box shows: the words each one begins with, and the texts of the routines that word the messages
// built elsewhere) and each must stand in the topic's source word for word.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kSources = QStringLiteral(RS_TEST_SOURCE_DIR);

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString simplified(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// The text of a C++ string literal run ("a" "b"), with its escapes read.
QString literalText(const QString& run)
{
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QString text;
    for (auto it = piece.globalMatch(run); it.hasNext();) text += it.next().captured(1);
    text.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\'"), QStringLiteral("'")).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return text;
}

const QRegularExpression& literal()
{
    static const QRegularExpression re(
        QStringLiteral("(?:QStringLiteral|QLatin1String|QString::fromUtf8)\\(\\s*((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)\\)"));
    return re;
}

enum class Extent { Statement, Argument, Block };

// Where the code that starts at `from` ends: its statement, a call's argument (at the comma or parenthesis that
// closes it) or a routine's body (at the brace that closes it).
qsizetype expressionEnd(const QString& source, qsizetype from, Extent extent)
{
    int depth = 0;
    for (qsizetype i = from; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'"') {
            for (++i; i < source.size() && source[i] != u'"'; ++i)
                if (source[i] == u'\\') ++i;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (depth == 0) return i;
            --depth;
        } else if (depth == 0 && extent != Extent::Block && (c == u';' || (extent == Extent::Argument && c == u','))) {
            return i;
        }
    }
    return source.size();
}

struct Message {
    QString file;
    QString text;
};

// The words each message box of a source begins with: the literals that open the text given to MsgBox or put into
// gstrMsgText, up to the first line break; a text that opens with a value filled in is skipped (its words are
// checked where they are made).
QList<Message> openings(const QString& file, const QString& source)
{
    QList<Message> found;
    static const QRegularExpression start(QStringLiteral("gstrMsgText\\s*=(?!=)\\s*|MsgBox\\(\\s*"));
    for (auto it = start.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool argument = m.captured().startsWith(QStringLiteral("MsgBox"));
        const qsizetype end = expressionEnd(source, m.capturedEnd(), argument ? Extent::Argument : Extent::Statement);
        const QString expression = source.mid(m.capturedEnd(), end - m.capturedEnd());
        // The run of literals joined by "+" that opens the expression.
        static const QRegularExpression plus(QStringLiteral("^\\s*\\+\\s*$"));
        QString text;
        qsizetype last = -1;
        for (auto lit = literal().globalMatch(expression); lit.hasNext();) {
            const QRegularExpressionMatch l = lit.next();
            if (last >= 0 && !plus.match(expression.mid(last, l.capturedStart() - last)).hasMatch()) break;
            text += literalText(l.captured(1));
            last = l.capturedEnd();
        }
        const QString opening = simplified(text.split(QRegularExpression(QStringLiteral("[\r\n]"))).value(0));
        if (!opening.isEmpty()) found.append({file, opening});
    }
    return found;
}

// The texts of a routine that words messages shown elsewhere: each line of its literals of three words or more
// (not SQL).
QList<Message> wordings(const QString& file, const QString& routine)
{
    const QString source = readText(kSources + QLatin1Char('/') + file);
    const QRegularExpression head(QStringLiteral("^[\\w:<> ]*\\b") + routine + QStringLiteral("\\([^)]*\\)\\s*\\{"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = head.match(source);
    EXPECT_TRUE(m.hasMatch()) << "no routine " << routine.toStdString() << " in " << file.toStdString();
    if (!m.hasMatch()) return {};
    const QString body = source.mid(m.capturedEnd(), expressionEnd(source, m.capturedEnd(), Extent::Block) - m.capturedEnd());
    QList<Message> found;
    static const QRegularExpression sql(QStringLiteral("^(SELECT|INSERT|UPDATE|DELETE|CREATE)\\b"));
    for (auto it = literal().globalMatch(body); it.hasNext();) {
        for (const QString& line : literalText(it.next().captured(1)).split(QRegularExpression(QStringLiteral("[\r\n]")))) {
            const QString text = simplified(line);
            // {Again} and \u escapes are filled in when the message is made.
            if (text.split(u' ').size() < 3 || sql.match(text).hasMatch() || text.contains(u'{') || text.contains(QStringLiteral("\\u")))
                continue;
            found.append({file + QStringLiteral(" (") + routine + u')', text});
        }
    }
    return found;
}

TEST(ShippedHelp, EveryMessageOfTheProgramIsExplainedInTheMessagesTopic)
{
    const QString topic = simplified(readText(kSources + QStringLiteral("/resources/help/messages.md")));
    ASSERT_FALSE(topic.isEmpty());

    QList<Message> messages;
    for (const char* folder : {"core", "data", "engine", "shell", "main_window", "reports", "report_layouts"}) {
        QDirIterator files(kSources + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            messages += openings(QDir(kSources).relativeFilePath(path), readText(path));
        }
    }
    // A scan that found next to nothing would pass for the wrong reason.
    ASSERT_GT(messages.size(), 60);

    // The routines that word the messages other routines show.
    const std::pair<const char*, const char*> routines[] = {
        {"core/WritableFolder.cpp", "problemText"},
        {"data/WriteFailures.cpp", "failureText"},
        {"engine/EngineState.cpp", "FieldRefusedText"},
        {"engine/Generate.cpp", "DuplicateSequenceText"},
        {"engine/Generate.cpp", "ComponentTheProjectionCannotUse"},
        {"main_window/FieldNumbers.cpp", "FieldNumberMessage"},
        {"main_window/MainMenuRollover.cpp", "componentNotice"},
    };
    for (const auto& [file, routine] : routines) messages += wordings(QLatin1String(file), QLatin1String(routine));

    for (const Message& m : messages)
        EXPECT_TRUE(topic.contains(m.text)) << m.file.toStdString() << ": \"" << m.text.toStdString()
                                            << "\" is not explained in resources/help/messages.md";

    // The four messages a user meets first or most, by name.
    for (const char* words : {"There are no matching records in the Database", "Unrecognized database format",
                              "There was a problem accessing the internet update web site.",
                              "Do you want to abandon the changes that you have made?"})
        EXPECT_TRUE(topic.contains(QLatin1String(words))) << words;
}

} // namespace
