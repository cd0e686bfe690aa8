#pragma once
// The old run time's error object: a number, a description and a source. Thrown by the layers below
// and caught by each routine's own handler, which deals with the numbers it knows.
#include <QString>
#include <exception>
#include <string>

namespace vb {

// Error numbers the system tests for.
enum ErrorNumber : long {
    errReturnWithoutGoSub = 3,
    errInvalidCall = 5,
    errOverflow = 6,
    errSubscriptOutOfRange = 9,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errFileNotFound = 53,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidUseOfNull = 94,
    errTableExists = 3010,
    errNoCurrentRecord = 3021,
    errInputTableNotFound = 3078,
    errItemNotFound = 3265,
    errObjectClosed = 3704,
};

class VBError : public std::exception {
public:
    VBError() = default;
    VBError(long number, QString description, QString source = {})
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(m_description.toStdString()) {}

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    long m_number = 0;
    QString m_description;
    QString m_source;
    std::string m_what;
};

// Raises the run time's own error for a number ("Overflow", "Type mismatch", ...).
[[noreturn]] void Raise(long number, const QString& description = {}, const QString& source = {});
// The run time's text for its own error numbers; empty for unknown numbers.
QString ErrorText(long number);

} // namespace vb
