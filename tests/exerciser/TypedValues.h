#pragma once
// What people type into a program's fields, and what breaks programs: money and rate forms, blanks, the empty
// text, very long text, extreme magnitudes, other date forms, Unicode, quotes. Each value names its kind of
// trouble, so that a run can leave out the kinds whose faults are known and being mended (KnownFaults.h).
#include <QString>
#include <QList>

namespace exerciser {

struct TypedValue {
    QString text;
    // "money", "rate", "count", "year", "date", "text", "blank", "long", "extreme", "unicode", "quote"; or the
    // name of a known-fault path (KnownFaults.h) that the value leads down ("locale-reading": a form whose
    // meaning depends on the desktop setting).
    QString trouble;
};

// The whole table, in a fixed order (a seed picks from it by index).
const QList<TypedValue>& TypedValues();

} // namespace exerciser
