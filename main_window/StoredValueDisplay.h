#pragma once
// Puts the stored values of a tab's current record into its fields, whole (a field's maximum length limits
// typing only). A value the field cannot show (a date that is no date, a number outside its column's range)
// leaves the field empty, numbers with "out of range" in grey in it, and the display goes on; once the command
// that displays the record has written its own status text, the status bar names the field and the record.
#include "platform/db/Recordset.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLineEdit;
class QWidget;

namespace main_window {

// How messages name a field: the caption of its label without the colon and the access key, else its
// accessible name, else its object name.
QString FieldCaption(const QWidget* field);

class StoredValueDisplay {
public:
    // The tab's name and record position name the record in the status text. Takes the "out of range"
    // marks of the previous display off the window's fields.
    StoredValueDisplay(QWidget* window, std::int16_t tab);
    ~StoredValueDisplay();
    StoredValueDisplay(const StoredValueDisplay&) = delete;
    StoredValueDisplay& operator=(const StoredValueDisplay&) = delete;

    // The column's value as stored, or formatted with the pattern. Null, a column the row lacks and a value
    // the provider cannot give leave the field empty.
    void put(QLineEdit* field, const db::Recordset& rs, const QString& column, const QString& pattern = {});
    // Money, read exactly, in "$#,##0.00;($#,##0.00)".
    void putMoney(QLineEdit* field, const db::Recordset& rs, const QString& column);

    // The fields that could not show their values, by caption.
    const QStringList& unshown() const { return m_unshown; }

private:
    void refuse(QLineEdit* field, bool outOfRange);

    QPointer<QWidget> m_window;
    std::int16_t m_tab;
    QStringList m_unshown;
};

} // namespace main_window
