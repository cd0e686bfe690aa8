/*
 * Sets up a throwaway control database in a temporary folder and points the program-wide globals
 * at it, so code that uses gdbControl or writes the log works on files that go away with the
 * fixture. The constructor does all of that; a test then calls createFieldTable before either
 * insert helper, and log reads back what was written. Because the state is global, two instances
 * alive at once would replace each other's folder and connection.
 */
#pragma once
// A scratch control database (a real SQLite file) as gdbControl, and a program folder for the log.
#include "core/ProgramLog.h"
#include "core/core.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QTemporaryDir>

namespace testing_support {

struct ControlDb {
    QTemporaryDir folder;

    ControlDb()
    {
        // The trailing slash is needed because paths are made by plain concatenation, as for the
        // CFG file below.
        gstrAppDir = folder.path() + QStringLiteral("/");
        gstrExeName = QStringLiteral("ReserveStudy");
        StartNewLogRun();
        const QString file = gstrAppDir + QStringLiteral("ReserveStudy.CFG");
        db::Connection::CreateDatabase(file);
        gdbControl = db::Connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    }
    ~ControlDb()
    {
        // Members are destroyed after this body, so the connection lets go of the database file
        // before QTemporaryDir removes the folder.
        gdbControl.Close();
        gdbControl = db::Connection();
        StartNewLogRun();
    }

    // FormFieldsDisabled with or without its optional columns; the required ones may hold Null here.
    void createFieldTable(bool optionalColumns = true)
    {
        gdbControl.Execute(QStringLiteral("CREATE TABLE FormFieldsDisabled (FormName TEXT(64), FieldName TEXT(64), "
                                          "TabNumber INTEGER2, DisableOn INTEGER2, FieldSize INTEGER2, "
                                          "FieldSequence DOUBLE, Description TEXT(255)")
                           + (optionalColumns ? QStringLiteral(", HelpContextID LONG, ToolTipText TEXT(255))")
                                              : QStringLiteral(")")));
    }

    // Needs the table with its optional columns, since the statement names both. Omitted arguments
    // still go in as empty QVariants, so nine values meet nine placeholders.
    void addRow(const QString& form, const QVariant& field, const QVariant& tab, const QVariant& disableOn,
                const QVariant& size = {}, const QVariant& sequence = {}, const QVariant& description = {},
                const QVariant& help = {}, const QVariant& tip = {})
    {
        gdbControl.Execute(QStringLiteral("INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, "
                                          "FieldSize, FieldSequence, Description, HelpContextID, ToolTipText) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {form, field, tab, disableOn, size, sequence, description, help, tip});
    }

    // Names none of the optional columns, so it works with either form of the table; FieldSequence
    // and Description stay Null.
    void addRowWithoutOptional(const QString& form, const QVariant& field, const QVariant& tab,
                               const QVariant& disableOn, const QVariant& size = {})
    {
        gdbControl.Execute(QStringLiteral("INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, "
                                          "FieldSize) VALUES (?, ?, ?, ?, ?)"),
                           {form, field, tab, disableOn, size});
    }

    QString log() const
    {
        // A log that cannot be opened reads as an empty string, the same as an empty log.
        QFile file(LogFilePath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }
};

} // namespace testing_support
