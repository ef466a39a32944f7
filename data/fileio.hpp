#pragma once
// File access for every file the program reads and writes: reading that never blocks on a pipe
// or a device, and writing a file whole or not at all. Paths are UTF-8 on every system. One
// source per system (fileio_posix.cpp, fileio_windows.cpp) beside what they share (fileio.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/error.hpp"

namespace ridgemap::data {

// Data and settings files are read whole; anything larger than this cannot be one of them.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// A regular file open for reading. A FIFO, device or socket is refused (NotAFile) without
// waiting for a writer or for data: it is opened without blocking and looked at first. A folder
// is IsFolder.
class InputFile {
  public:
    [[nodiscard]] static Result<InputFile> open(const std::string& path);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Up to size bytes into buffer; 0 at the end of the file.
    [[nodiscard]] Result<std::size_t> read(char* buffer, std::size_t size);
    // The size when it was opened: a hint, since the file may grow while it is read.
    [[nodiscard]] std::uint64_t size() const { return size_; }
    // The file's identity, to tell whether two names are one file.
    [[nodiscard]] std::uint64_t device() const { return device_; }
    [[nodiscard]] std::uint64_t inode() const { return inode_; }

  private:
    InputFile(std::intptr_t handle, std::uint64_t size, std::uint64_t device, std::uint64_t inode)
        : handle_(handle), size_(size), device_(device), inode_(inode) {}
    std::intptr_t handle_ = -1;  // the system's descriptor or handle
    std::uint64_t size_ = 0, device_ = 0, inode_ = 0;
};

// The whole file, or why it cannot be had: it cannot be opened or read, is a folder or no
// regular file, or is larger than maxBytes.
[[nodiscard]] Result<std::string> readWholeFile(const std::string& path,
                                                std::size_t maxBytes = kMaxFileBytes);

// A file written beside its target and put in its place whole: a temporary file in the same
// folder, written in as many pieces as the caller likes, then synced, renamed over the target
// and the folder synced, so the target holds its old bytes or the new ones, never a part.
// Destroyed without commit, it removes its temporary file and the target stays as it was. An
// existing target the user may not write is refused (Permission) when the file is made and keeps
// its bytes; one that is replaced keeps its permissions, and its owner and group where the user
// may give them. A symbolic link stays a link: the file it points to is replaced.
//
// Temporary files are hidden and named after their target with its dots turned into
// underscores, so none is ever of a data-file kind by its name: ".KITA_MND.ridgemap-812-0.tmp".
class AtomicFile {
  public:
    [[nodiscard]] static Result<AtomicFile> create(const std::string& path);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // The next bytes of the new file. After a failure every later call fails the same way.
    [[nodiscard]] Status write(std::string_view bytes);
    // Puts the new file in place of the target. Once it returned, the writer is spent.
    [[nodiscard]] Status commit();
    // Puts the new file in place only where no file has the target's name, never replacing one
    // that appeared since create: false, the temporary file gone and nothing else changed, when
    // a file is there. Spends the writer like commit.
    [[nodiscard]] Result<bool> commitNew();
    // The target the file replaces, links resolved.
    [[nodiscard]] const std::string& target() const { return target_; }

  private:
    AtomicFile() = default;
    void abandon();
    // Syncs and closes the temporary file; 0 or the system's code of what failed.
    int finish();

    std::intptr_t handle_ = -1;  // the temporary file's descriptor or handle
    std::string target_, temp_;
    bool exists_ = false;  // whether the target was there to take the mode and owner of
    unsigned mode_ = 0, uid_ = 0, gid_ = 0;  // Windows keeps the target's attributes in mode_
    std::optional<Error> failed_;
};

// Writes bytes over the file at path through an AtomicFile.
[[nodiscard]] Status replaceFile(const std::string& path, std::string_view bytes);

// Makes the file at path of bytes through an AtomicFile's commitNew: true when it was made, false
// when a file is already there (and nothing was written).
[[nodiscard]] Result<bool> createNewFile(const std::string& path, std::string_view bytes);

// Whether both names lead to one file, as a second name, a hard link or a symbolic link does:
// the same device and inode. False when either names nothing.
[[nodiscard]] bool sameFile(const std::string& a, const std::string& b);

// Removes the temporary files an AtomicFile of this target left when its process was killed.
// Only for a caller that knows no other writer of the target is at work (one that holds the
// data file's lock): a temporary file of a writer still writing would go too.
void removeStaleTemporaries(const std::string& path);

// Whether a file name is one of AtomicFile's temporary files.
[[nodiscard]] bool isTemporaryName(std::string_view fileName);

// Whether the existing file at path may be replaced by this user: Permission when it is made
// read-only (even for root and administrators, who could write it), or when the system's checks
// say so; otherwise the errors of looking at it.
[[nodiscard]] Status checkWritable(const std::string& path);

// Whether anything is at path, and whether that is a regular file (no folder, device or pipe).
[[nodiscard]] bool pathExists(const std::string& path);
[[nodiscard]] bool isRegularFile(const std::string& path);
// Whether the name is taken: pathExists, or a symbolic link that leads nowhere is there.
[[nodiscard]] bool nameTaken(const std::string& path);

// The file's size as a reader may size its buffers by: 0 when it cannot be had.
[[nodiscard]] std::uint64_t sizeHint(const std::string& path);

namespace detail {

// Appends bytes in one checked write, creating a missing file. When the write fails the file
// is cut back to its old length (a file created for it is removed). When the file does not
// end in a line end, lineEnd is written first so the bytes start a line of their own. A FIFO,
// device or socket is refused (NotAFile) without blocking.
[[nodiscard]] Status appendToFile(const std::string& path, std::string_view bytes,
                                  std::string_view lineEnd);

// Cuts the next line off text: CR LF, LF and a lone CR each end a line, and a last line
// without a line end still counts. False when text is used up.
bool nextLine(std::string_view& text, std::string_view& line);

// ".KITA_MND.ridgemap-": what every temporary file of a target of this base name begins with.
[[nodiscard]] std::string temporaryPrefix(std::string_view base);
// What follows the prefix: the writer's process number and its count of temporary files.
[[nodiscard]] std::string temporarySuffix(unsigned long process);

}  // namespace detail
}  // namespace ridgemap::data
