// The shipped field rules of the main window: the seed script loads into a control database, its rows are
// usable by the loader and validation, and each name occurs once per tab.
#include "ControlDbFixture.h"
#include "support/TestServices.h"

#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"
#include "shell/shell.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Statements of a seed script: ";"-terminated outside quoted literals, "--" comments dropped.
QStringList statementsOf(const QString& script)
{
    QStringList statements;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar ch = script[i];
        if (!quoted && ch == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') ++i;
            continue;
        }
        if (ch == '\'') quoted = !quoted;
        if (!quoted && ch == ';') {
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

QString seedScript()
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/control/40_FormFieldsDisabled.sql"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(FormFieldsSeed, LoadsWithOneRowPerFieldAndTabAndRowsTheServicesAccept)
{
    testing_support::ServiceScope services;
    testing_support::ControlDb control;
    const QStringList statements = statementsOf(seedScript());
    ASSERT_GT(statements.size(), 1);
    for (const QString& sql : statements) ASSERT_NO_THROW(gdbControl.Execute(sql)) << sql.toStdString();

    db::Recordset rs = gdbControl.OpenRecordset(
        "SELECT FormName, FieldName, TabNumber, DisableOn, FieldSize, Description FROM FormFieldsDisabled");
    QSet<QString> seen;
    QSet<int> tabs;
    int rows = 0;
    for (; !rs.eof(); rs.MoveNext()) {
        ++rows;
        const QString key = rs.value("FormName").toString() + "/" + rs.value("TabNumber").toString() + "/"
            + rs.value("FieldName").toString();
        EXPECT_FALSE(seen.contains(key)) << "twice: " << key.toStdString();
        seen.insert(key);
        EXPECT_EQ(rs.value("FormName").toString(), "MainMenu");
        if (rs.value("FieldName").toString() == "<FORM>") continue; // the window's own row, on every tab
        tabs.insert(rs.value("TabNumber").toInt());
        if (!rs.isNull("FieldSize")) {
            EXPECT_FALSE(rs.isNull("Description")) << key.toStdString();
        }
    }
    EXPECT_EQ(tabs, (QSet<int>{0, 1, 2, 3}));

    // The loader takes every row, without a skipped one.
    vb::Form mainMenu(QStringLiteral("MainMenu"));
    LoadFieldsDisabled(mainMenu);
    EXPECT_EQ(gintFieldCount, rows);
    EXPECT_FALSE(control.log().contains("skipped"));
}
