#pragma once
// The versions of the data-access components this program runs on: the toolkit's database layer and the
// database libraries under it, as loaded at run time.
#include <QString>

namespace os {

// "6.4.2 (SQLite 3.40.1)": the toolkit's version first (that is what a required version is compared with, by
// its beginning), then the database library of the file databases. Empty only when nothing is known.
QString DataAccessComponentsVersion();

} // namespace os
