// Verification of the data database at every opening: the tables the program reads must be there.
#include "data/data.h"

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

void VerifyDatabase()
{
    static const char* const tables[] = {"Associations", "ReserveParameters", "ReserveStudy", "ExpenseItems",
                                         "IncomeItems", "INIFile", "Units", "Types"};
    const db::Catalog catalog = gcnData.catalog();
    for (const char* table : tables) {
        // A file that is no reserve database is refused like a missing table, so the user can choose again.
        if (!catalog.hasTable(QString::fromLatin1(table)))
            db::RaiseDb(db::errInputTableNotFound,
                        QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it "
                                       "exists and that its name is spelled correctly.")
                            .arg(QString::fromLatin1(table)));
    }
}
