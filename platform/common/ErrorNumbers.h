#pragma once
// The numbers of the errors that both programs raise and test for, by name. Every layer raises
// and compares these names, never the bare numbers.

#include <cstdint>

namespace ErrNo {
constexpr int32_t InvalidCall = 5;             // bad argument, or no image data
constexpr int32_t Overflow = 6;                // value outside its type's range
constexpr int32_t OutOfMemory = 7;             // memory could not be had
constexpr int32_t SubscriptOutOfRange = 9;     // an index outside its array
constexpr int32_t DivisionByZero = 11;         // a division by zero
constexpr int32_t TypeMismatch = 13;           // a value that cannot be read as the type asked for
constexpr int32_t FileDiskFull = 61;           // "Disk full" (a file's copy found no room)
constexpr int32_t FileAccess = 75;             // "Path/File access error"
constexpr int32_t ObjectNotSet = 91;           // an object used before it exists
constexpr int32_t InvalidUseOfNull = 94;       // a Null where a value is needed
constexpr int32_t ControlArrayElement = 340;   // a control array element that does not exist
constexpr int32_t ObjectUnloaded = 364;        // a window used after it was unloaded
constexpr int32_t InvalidPropertyValue = 380;  // a property given a value it refuses
constexpr int32_t InvalidPicture = 481;        // a picture file that does not read as one
constexpr int32_t NoCurrentRecord = 3021;      // "No current record."
constexpr int32_t FileNotFound = 3024;         // database file missing
constexpr int32_t DiskFull = 3026;             // "Not enough space on disk."
constexpr int32_t DiskError =
    3043;  // "Disk or network error.": the disk answered a read or write with an error
constexpr int32_t FileInUse = 3045;      // database opened by another user or process
constexpr int32_t CannotOpen = 3051;     // no permission to open the file as asked (read-only)
constexpr int32_t ItemNotFound = 3265;   // no field or index of that name
constexpr int32_t NotADatabase = 3343;   // wrong key, or the file is not (or no longer) a database
constexpr int32_t ObjectInvalid = 3420;  // a cursor or database used after it was closed
constexpr int32_t CancelError = 32755;   // a common dialog was cancelled
}  // namespace ErrNo
