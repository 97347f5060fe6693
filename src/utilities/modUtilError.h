#pragma once
// The utilities program's error reporter: the report it appends to the shared TYError.Log, the
// message it shows before the program ends, and the reader of the log's last lines that the
// diagnostics use. Install() makes it the reporter of every traced procedure of the process.

#include <QString>
#include <cstdint>

namespace modUtilError {

// Makes the utilities' report (BuildReport, FatalError below) the one of every trapped error of
// the process; the report names the default printer.
void Install();

// Logs the report, shows the fatal message and shuts the utilities down. An error that tells a
// disk that cannot be reached (`diskGone`, its description) is no programming error: the message
// tells the disk's words instead (DiskGoneMessage). An end that a signal began shows nothing (see
// modError::KeepReport).
[[noreturn]] void FatalError(const QString& report, const QString& diskGone = {});

// The report's text, each line ended by CR LF.
QString BuildReport(int32_t number, const QString& description, const QString& source);
// The message shown before the program ends, the report at its foot.
QString FatalMessage(const QString& report);
// The message shown before the program ends where the error was a disk that cannot be reached:
// the error's description, in the disk's words, and that the utilities end.
QString DiskGoneMessage(const QString& description);
QString FatalTitle();

// The last lines of TYError.Log (all of them when there are no more), each ended by CR LF;
// length gets the text's length, or 0 when the log cannot be read.
QString ReadErrorLogTail(int32_t linesWanted, int32_t& length);

}  // namespace modUtilError
