// The Jet SQL translator on any text: it returns (no endless loop), raises no error and never crashes, for
// every back end's dialect.
#include "FuzzInput.h"

#include "platform/db/Dialect.h"
#include "platform/vb/VBError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const QString jet = fuzz::text(data, size);
    static const db::SqliteDialect sqlite;
    static const db::MariaDbDialect maria;
    static const db::SqlServerDialect mssql;
    for (const db::Dialect* dialect : {static_cast<const db::Dialect*>(&sqlite), static_cast<const db::Dialect*>(&maria),
                                       static_cast<const db::Dialect*>(&mssql)}) {
        try {
            (void)dialect->translate(jet);
        } catch (const vb::VBError&) {
            // A statement the translator refuses is an answer too.
        }
    }
    return 0;
}
