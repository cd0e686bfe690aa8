#pragma once
// Inside the program log: what the start-up and the tests need beyond core.h.
#include "core/core.h"

#include <QString>
#include <QTime>

// A time of day as the log writes it (the system's long time format, without time zone).
QString LogTimeText(const QTime& time);
// The text with the values of PWD= and Password= keys removed.
QString RemovePasswords(const QString& text);
// From now on nothing more is written: the fatal report has closed the files for the last time.
void SealProgramLog();
// Forgets the open log and the run's log state, as a new start of the program would.
void StartNewLogRun();
// A run that ends by a fatal signal leaves the report of an unexpected error in the log, as the fatal-error
// report does, so that the next start offers the trouble report. Installed once by the start-up.
void RecordFatalSignals();
// The log the signal's report goes to (made ready whenever the log is opened); disarmed, nothing is written.
void ArmSignalRecord(const QString& logPath);
void DisarmSignalRecord();
