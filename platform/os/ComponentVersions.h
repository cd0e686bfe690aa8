#pragma once
// The versions of the data-access components this program runs on: the toolkit's database layer and the
// database libraries under it, as loaded at run time.
#include <QString>

namespace os {

// "6.4.2 (SQLite 3.40.1, unixODBC 2.3)": the toolkit's version first (that is what a required version is
// compared with, by its beginning), then the libraries that could be found. Empty only when nothing is known.
QString DataAccessComponentsVersion();

} // namespace os
