// Another copy of the program on the same data database, as a process of its own: it opens the database
// through the data layer, changes or deletes the first row of a query through a recordset, and ends.
//   db_other_copy <connection string> update <Jet SELECT> <field> <value> [<field> <value>]...
//   db_other_copy <connection string> delete <Jet SELECT>
// Exit status 0 when the change is stored; otherwise 3, with the error's number and text on stderr.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || (args[1] == QLatin1String("update") && (args.size() - 3) % 2 != 0)) {
        std::fprintf(stderr, "usage: db_other_copy <connection string> update|delete <SELECT> [field value]...\n");
        return 2;
    }
    try {
        db::Connection cn(args[0]);
        db::Recordset rs = cn.OpenRecordset(args[2]);
        if (rs.eof()) {
            std::fprintf(stderr, "no row\n");
            return 3;
        }
        if (args[1] == QLatin1String("delete")) {
            rs.Delete();
        } else {
            for (qsizetype i = 3; i + 1 < args.size(); i += 2) rs.setValue(args[i], args[i + 1]);
            rs.Update();
        }
        rs.Close();
        cn.Close();
        return 0;
    } catch (const vb::VBError& e) {
        std::fprintf(stderr, "%ld %s\n", e.number(), e.description().toUtf8().constData());
        return 3;
    }
}
