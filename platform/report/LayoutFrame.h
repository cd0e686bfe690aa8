#pragma once
// What the files of a layout's pagination share: the running state of one layout (its rows, sections and
// totals) while the Paginator lays it out. Not for use outside platform/report.
#include "platform/report/LayoutEngine.h"
#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <cmath>

namespace report {

namespace layout {

// A summary field's running value over the rows it covers.
struct Accumulator {
    Section* section = nullptr;
    Control* control = nullptr;
    int column = -1;  // -1: count rows
    QString boundTo;  // the column name `column` was resolved for
    int group = -1;   // index of the group header whose group it covers; -1: the whole report
    long count = 0;
    vb::Currency exact;
    double sum = 0;
    bool isExact = true;
    bool isMoney = true; // every value summed was money: the total is money too

    void reset() { count = 0; exact = {}; sum = 0; isExact = true; isMoney = true; }
    QVariant total() const
    {
        if (control->summaryFunction == SummaryFunction::Count) return QVariant::fromValue<qlonglong>(count);
        if (isExact && isMoney && count > 0) return QVariant::fromValue(exact);
        return isExact ? exact.toDouble() : sum;
    }
    void add(const QVariant& v)
    {
        if (column < 0) { ++count; return; }
        if (!v.isValid() || v.isNull()) return;
        ++count;
        if (control->summaryFunction == SummaryFunction::Count) return;
        if (v.metaType() == QMetaType::fromType<vb::Currency>()) {
            const vb::Currency c = v.value<vb::Currency>();
            sum += c.toDouble();
            if (isExact) {
                try {
                    exact += c;
                } catch (const vb::VBError&) {
                    isExact = false; // beyond the money range: the sum of doubles goes on
                }
            }
            return;
        }
        isMoney = false;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return;
        sum += d;
        // Money arrives rounded to four places: summed as money it stays exact over any number of rows.
        if (isExact) {
            const double scaled = d * 10000.0;
            if (std::fabs(scaled) < 9e14 && std::fabs(scaled - std::nearbyint(scaled)) < 1e-6)
                exact += vb::Currency::fromTicks(std::int64_t(std::nearbyint(scaled)));
            else
                isExact = false;
        }
    }
};

// The index of a field's bound column in the rows; 3265 when the query has no such column.
int columnOf(const db::Recordset& rows, const Control& c, const QString& layout);

} // namespace layout

struct Paginator::Frame {
    Frame(Report& r, double left) : report(r), x(left) {}
    Report& report;
    double x = 0;
    Section* reportHeader = nullptr;
    Section* reportFooter = nullptr;
    Section* pageHeader = nullptr;
    Section* pageFooter = nullptr;
    Section* detail = nullptr;
    std::vector<Section*> headers;  // outer first
    std::vector<Section*> footers;  // as stored: inner first
    std::vector<int> groupColumns;  // per header: column index, -1 without column
    std::vector<Section*> activeRepeats;
    std::vector<layout::Accumulator> summaries;
    db::Recordset rows;
    bool hasData = false;
    std::map<const Control*, std::pair<QString, int>> boundColumns; // column name and its index

    Section* footerOf(int header) const
    {
        const int j = int(headers.size()) - 1 - header;
        return j >= 0 && j < int(footers.size()) ? footers[j] : nullptr;
    }
    bool onRow() const { return hasData && !rows.eof() && !rows.bof(); }

    // A field of the current row. From the totals of a row up to the detail's own fields no hook runs and
    // the row stays where it is: there each column is read once for all who ask.
    const QVariant& value(int column)
    {
        if (!rowValuesOn) return scratch = read(column);
        if (size_t(column) >= rowValues.size()) {
            rowValues.resize(size_t(column) + 1);
            haveRowValue.resize(size_t(column) + 1);
        }
        if (!haveRowValue[size_t(column)]) {
            rowValues[size_t(column)] = read(column);
            haveRowValue[size_t(column)] = true;
        }
        return rowValues[size_t(column)];
    }
    // A money column's value as money: formatted from its exact value, where a double's 15 significant
    // digits lose the cents from 10^11 on. Amounts beyond the money range stay as read.
    QVariant read(int column)
    {
        QVariant v = rows.value(column);
        if (size_t(column) < money.size() && money[size_t(column)] && v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (std::fabs(d) < 9.2e14) return QVariant::fromValue(vb::Currency::fromDouble(d));
        }
        return v;
    }
    std::vector<bool> money; // per column
    void keepRowValues(bool on)
    {
        rowValuesOn = on;
        if (!on) std::fill(haveRowValue.begin(), haveRowValue.end(), false);
    }
    std::vector<QVariant> rowValues;
    std::vector<bool> haveRowValue;
    bool rowValuesOn = false;
    QVariant scratch; // the value just read, outside that stretch
};

} // namespace report
