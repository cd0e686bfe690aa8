// Build tool: generates a shipped database file from seed SQL scripts, run in the order given, through the
// program's own data layer (so the file's password protection is the layer's). With a password file, it
// protects the database with a password made for this build and writes it, with any further installation
// settings, into that file (readable by its owner only). The password is never printed.
//
//   seed_database --output <file> [--define NAME=VALUE]... [--password-file <file> [--password-key G/K]
//                 [--setting G/K=VALUE]...] <script.sql>...
//
// Scripts are Jet SQL, statements ended by ";", "--" comments. Outside quoted literals, @NAME@ is replaced by
// the value of --define NAME=...; an unknown @NAME@ is an error.
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/vb/VBError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Builds a database by cutting each SQL script into statements, running them all through one
// connection in one transaction, and then putting the finished file in place of the output. main
// parses the options and hands them to run, which works on a ".part" file until scripts, commit
// and settings file have all succeeded. splitScript keeps each statement's starting line so that a
// database error can be reported against the script. Failures travel as exceptions up to main,
// with run deleting the partial file on the way.
struct Statement {
    QString text;
    int line = 0;  // where it starts in its script
};

// Thrown by the helpers and by run for errors this tool words itself; main prints the message and
// exits with 1.
struct Failure {
    QString message;
};

// Splits a script into statements, dropping comments and replacing @NAME@ outside literals.
QList<Statement> splitScript(const QString& script, const QString& fileName, const QMap<QString, QString>& defines)
{
    // The ^ ties the match to the start of the view passed in, so only a placeholder beginning
    // exactly at the current @ counts, not one further on.
    static const QRegularExpression placeholder(QStringLiteral("^@([A-Za-z_][A-Za-z0-9_]*)@"));
    QList<Statement> statements;
    Statement current;
    int line = 1;
    QChar quote;  // inside '...', "..." or [...] when set
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar ch = script[i];
        if (ch == QLatin1Char('\n'))
            ++line;
        // Quoted text is copied untouched, so ";", "--" and @NAME@ have no effect in it. A doubled
        // quote needs no special case: in 'it''s' the second quote closes the literal and the
        // third opens it again, and the text comes out the same.
        if (!quote.isNull()) {
            current.text += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            // Stops before the newline, so the main loop still counts the line and keeps the
            // newline as a separator between the words on either side of the comment.
            while (i + 1 < script.size() && script[i + 1] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (ch == QLatin1Char('@')) {
            const auto match = placeholder.match(QStringView(script).mid(i));
            if (match.hasMatch()) {
                const QString name = match.captured(1);
                // A define with an empty value is accepted; only a missing name is an error.
                if (!defines.contains(name))
                    throw Failure{QStringLiteral("%1:%2: no value given for @%3@").arg(fileName).arg(line).arg(name)};
                if (current.text.trimmed().isEmpty())
                    current.line = line;
                // The value goes in as it is and is not scanned again, so a ";", a quote or
                // another @NAME@ inside it neither ends the statement nor gets replaced.
                current.text += defines.value(name);
                // The loop's own ++i takes the last character: for @DB@ the match is 4 long, i
                // moves by 3 here and by 1 there. An @ that starts no placeholder falls through
                // and is copied as ordinary text.
                i += match.capturedLength() - 1;
                continue;
            }
        }
        if (ch == QLatin1Char(';')) {
            // Stray semicolons and stretches holding only comments or blanks produce no statement.
            if (!current.text.trimmed().isEmpty())
                statements.append({current.text.trimmed(), current.line});
            current = Statement{};
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
            quote = ch;
        else if (ch == QLatin1Char('['))
            quote = QLatin1Char(']');
        // The line is recorded at the first visible character, so blank lines and comments before
        // a statement don't shift the reported position.
        if (current.text.trimmed().isEmpty() && !ch.isSpace())
            current.line = line;
        current.text += ch;
    }
    if (!quote.isNull())
        throw Failure{QStringLiteral("%1: unterminated %2 at the end of the script").arg(fileName, quote)};
    // The last statement may leave out its ";".
    if (!current.text.trimmed().isEmpty())
        statements.append({current.text.trimmed(), current.line});
    return statements;
}

QString makePassword()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    // sizeof counts the terminating zero, hence the - 1; bounded excludes its limit, so the index
    // runs from 0 to 61. Letters and digits alone need no quoting when run puts the password into
    // the connection string.
    for (int i = 0; i < 8; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return password;
}

// A value as an INI-file text that reads back unchanged (quoted, so "," and ";" stay literal).
QString iniValue(const QString& value)
{
    QString escaped = value;
    // Backslashes must be doubled first; in the other order, the ones added before quotes would be
    // doubled too. For example, a\b"c becomes a\\b\"c.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Writes "group/key=value" settings as an INI file. Every user of the installation reads it (the control
// database's password in it is part of the installation, as every copy of the program needs it): 0644.
void writeSettings(const QString& file, const QList<QPair<QString, QString>>& settings)
{
    QMap<QString, QList<QPair<QString, QString>>> groups;
    for (const auto& [path, value] : settings) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        // Exactly one slash is allowed, with text on both sides: Database/Password splits at index
        // 8, while /Password, Database/ and A/B/C are refused.
        if (slash <= 0 || slash == path.size() - 1 || path.indexOf(QLatin1Char('/'), slash + 1) >= 0)
            throw Failure{QStringLiteral("setting %1: expected group/key").arg(path)};
        // Collecting by group gives each section a single header even when its settings are
        // scattered over the command line. Sections come out sorted by name, keys in the order
        // given.
        groups[path.left(slash)].append({path.mid(slash + 1), value});
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // before that leaves an existing settings file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther))
        throw Failure{QStringLiteral("%1: %2").arg(file, out.errorString())};
    QTextStream text(&out);
    text << "; Installation settings of the program beside this file. Generated by the build.\n";
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        text << "\n[" << group.key() << "]\n";
        for (const auto& [key, value] : group.value())
            text << key << '=' << iniValue(value) << '\n';
    }
    // The stream has its own buffer; without the flush, commit could finish a file that lacks its
    // last lines.
    text.flush();
    if (!out.commit())
        throw Failure{QStringLiteral("%1: %2").arg(file, out.errorString())};
}

QPair<QString, QString> splitAssignment(const QString& text, const char* what)
{
    // Splits at the first "=", so A=b=c gives A and b=c, and the value may be empty. A missing "="
    // or an empty name is refused.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw Failure{QStringLiteral("%1 %2: expected NAME=VALUE").arg(QLatin1String(what), text)};
    return {text.left(eq), text.mid(eq + 1)};
}

void run(const QCommandLineParser& args)
{
    const QString output = args.value(QStringLiteral("output"));
    const QString passwordFile = args.value(QStringLiteral("password-file"));
    const QStringList scripts = args.positionalArguments();
    if (output.isEmpty() || scripts.isEmpty())
        throw Failure{QStringLiteral("an --output file and at least one script are needed")};
    // The path goes unquoted into the connection string, where a ";" would end the Data Source
    // part.
    if (output.contains(QLatin1Char(';')))
        throw Failure{QStringLiteral("%1: a database path may not hold ';'").arg(output)};
    if (passwordFile.isEmpty() && !args.values(QStringLiteral("setting")).isEmpty())
        throw Failure{QStringLiteral("--setting needs a --password-file to go into")};

    QMap<QString, QString> defines;
    for (const QString& define : args.values(QStringLiteral("define"))) {
        const auto [name, value] = splitAssignment(define, "define");
        // When a name is defined twice, the later value wins.
        defines.insert(name, value);
    }

    // An empty password stands for an unprotected database from here on, and the connection string
    // below then leaves out the password part.
    const QString password = passwordFile.isEmpty() ? QString() : makePassword();
    const QString partial = output + QStringLiteral(".part");
    // Clears what an interrupted earlier run may have left under this name before the database is
    // created there.
    QFile::remove(partial);
    db::Connection::CreateDatabase(partial, password);
    try {
        db::Connection connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + partial +
                                  (password.isEmpty() ? QString()
                                                      : QStringLiteral(";JET OLEDB:Database Password=") + password));
        {
            // The inner scope ends the transaction object before the connection is closed. One
            // transaction spans all scripts, so later scripts build on the earlier ones and the
            // commit comes only after the last.
            db::Transaction transaction(connection);
            for (const QString& script : scripts) {
                QFile file(script);
                if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                    throw Failure{QStringLiteral("%1: %2").arg(script, file.errorString())};
                const QString name = QFileInfo(script).fileName();
                // A script is split completely before its first statement runs, so an unknown
                // placeholder or an unterminated literal stops it before any of its statements
                // execute.
                for (const Statement& statement : splitScript(QString::fromUtf8(file.readAll()), name, defines)) {
                    try {
                        connection.Execute(statement.text);
                    } catch (const vb::VBError& e) {
                        // Turns the database error into one that names the script and the line
                        // where the statement starts, which may lie above the faulty part of a
                        // long statement.
                        throw Failure{QStringLiteral("%1:%2: error %3: %4")
                                          .arg(name).arg(statement.line).arg(e.number()).arg(e.description())};
                    }
                }
            }
            transaction.commit();
        }
        connection.Close();

        if (!passwordFile.isEmpty()) {
            QList<QPair<QString, QString>> settings;
            settings.append({args.value(QStringLiteral("password-key")), password});
            for (const QString& setting : args.values(QStringLiteral("setting")))
                settings.append(splitAssignment(setting, "setting"));
            // Done before the old output is touched, so a malformed setting or an unwritable
            // settings file leaves the existing database in place.
            writeSettings(passwordFile, settings);
        }
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QFile::remove(output);
        if (!QFile::rename(partial, output))
            throw Failure{QStringLiteral("%1: cannot replace it").arg(output)};
    } catch (...) {
        // The connection, declared inside the try block, is already destroyed here. The bare throw
        // keeps the exception's type, which main needs to choose its message.
        QFile::remove(partial);
        throw;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Generates a database file from seed SQL scripts."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("output"), QStringLiteral("The database file to generate."), QStringLiteral("file")},
        {QStringLiteral("define"), QStringLiteral("Replaces @NAME@ in the scripts."), QStringLiteral("NAME=VALUE")},
        {QStringLiteral("password-file"), QStringLiteral("Protect the database; write its password here."),
         QStringLiteral("file")},
        {QStringLiteral("password-key"), QStringLiteral("Group/key of the password in that file."),
         QStringLiteral("group/key"), QStringLiteral("Database/Password")},
        {QStringLiteral("setting"), QStringLiteral("A further setting for the password file."),
         QStringLiteral("group/key=value")},
    });
    args.addPositionalArgument(QStringLiteral("scripts"), QStringLiteral("Seed SQL scripts, run in this order."));
    // Handles --help and unknown options itself by printing a message and ending the program, so
    // run sees only options declared above.
    args.process(app);
    try {
        run(args);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "seed_database: %s\n", qPrintable(failure.message));
        // The non-zero exit code lets the calling build step notice the failure.
        return 1;
    } catch (const vb::VBError& e) {
        // Errors from script statements arrive as Failure, so this covers the data layer's other
        // steps, such as creating or opening the database.
        std::fprintf(stderr, "seed_database: error %ld: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
