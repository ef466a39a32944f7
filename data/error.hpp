#pragma once
// What went wrong with a file, for every file operation of the program, or with a position
// PROJ was to convert: the kind, the line where one applies, the system's error number and a
// Japanese description. The window turns it into its one fixed message per command; the command
// line and the tests show the detail.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ridgemap::data {

enum class ErrorKind {
    CannotOpen,      // the file could not be opened for a reason none of the kinds below names
    NotFound,        // no such file, or a folder on its path is missing
    Permission,      // the user may not read or write it (or its folder)
    IsFolder,        // a folder where a file was wanted
    NotAFile,        // a device, pipe or other special file where a file was wanted
    TooLarge,        // larger than any file of its kind can be
    UnreadableLine,  // a line the reading rules cannot take apart
    PastTable,       // a record line past the last entry of the point table
    TooManyLines,    // a settings file of more than ten lines
    NotANumber,      // a text that must be a number is not one
    NotEncodable,    // a text holds a character the Japanese code page cannot hold
    NotADataFile,    // a file name of neither data-file kind
    BadFormat,       // an exchange file that is not what it says it is (XML, CSV, ...)
    DiskFull,        // no room left on the device, or the file-size limit reached
    WriteFailed,     // any other failed write, sync, close or rename
    Changed,         // the file changed on disk since it was read
    Busy,            // another writer holds the data file's lock and kept it past the wait
    NotDataContent,  // a file of a data-file name whose bytes are no data file (a GPX, a text)
    SameFile,        // a command would write over the very file it reads
    AlreadyExists,   // a file is already there where one is to be made, and is not replaced
    NoGeodesyData,   // PROJ's database (proj.db) is missing or lacks an operation we need
    CannotConvert,   // a position that cannot be converted to another datum or projected
};

struct Error {
    Error() = default;
    explicit Error(ErrorKind kind, long line = 0, int errnum = 0, std::string detail = {})
        : kind(kind), line(line), errnum(errnum), detail(std::move(detail)) {}

    ErrorKind kind = ErrorKind::CannotOpen;
    long line = 0;       // 1-based line (or item) where one applies, else 0
    int errnum = 0;      // errno where the system said why, else 0 (on Windows, see win32.hpp)
    std::string detail;  // Japanese, where the kind alone does not say it: why a line is bad

    // One Japanese line: "3行目: 読めない行です（空白が足りません）", "ディスクの空きがありません
    // (ENOSPC)".
    [[nodiscard]] std::string description() const;

    friend bool operator==(const Error&, const Error&) = default;
};

// The kind a failed system call's errno stands for; other errors give fallback.
[[nodiscard]] ErrorKind kindOfErrno(int errnum, ErrorKind fallback);
// How description() names a system error: its symbol ("ENOENT"), the same in every locale and
// what a search finds. One source per platform (error_posix.cpp, error_windows.cpp).
[[nodiscard]] std::string systemErrorName(int errnum);
// An error from a failed system call's errno.
[[nodiscard]] Error systemError(int errnum, ErrorKind fallback);

// A value or the error that kept it from being made.
template <class T>
class [[nodiscard]] Result {
  public:
    // Implicit, so that a function returns its value or its error as it is.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] T& value() & { return std::get<0>(v_); }
    [[nodiscard]] const T& value() const& { return std::get<0>(v_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(v_)); }
    [[nodiscard]] const Error& error() const { return std::get<1>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

  private:
    std::variant<T, Error> v_;
};

// Success, or the error of an operation that gives nothing back.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // implicit, as Result's are

    [[nodiscard]] bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const { return *error_; }

  private:
    std::optional<Error> error_;
};

}  // namespace ridgemap::data
