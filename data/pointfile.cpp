#include "data/pointfile.hpp"

#include <filesystem>
#include <system_error>

#include "data/fileio.hpp"
#include "data/filelock.hpp"

namespace ridgemap::data {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The old bytes, a line end where their last line has none, then bytes, as a whole new file in
// place of the old: the copy goes in pieces, so a large file costs no more memory than a piece.
Status appendWhole(const std::string& path, const FileLock& lock, std::string_view bytes) {
    auto in = InputFile::open(path);
    if (!in) return in.error();
    // Under the lock the path names the locked file, unless a program that takes no lock has
    // replaced it; its file is not to be copied blind.
    if (in->device() != lock.device() || in->inode() != lock.inode()) {
        return Error{ErrorKind::Changed};
    }
    auto out = AtomicFile::create(path);
    if (!out) return out.error();
    std::string piece(std::size_t{1} << 20, '\0');
    char last = '\n';
    while (true) {
        const auto n = in->read(piece.data(), piece.size());
        if (!n) return n.error();
        if (*n == 0) break;
        last = piece[*n - 1];
        if (const Status s = out->write(std::string_view(piece).substr(0, *n)); !s) return s;
    }
    if (last != '\n' && last != '\r') {
        if (const Status s = out->write(kLineEnd); !s) return s;
    }
    if (const Status s = out->write(bytes); !s) return s;
    if (!lock.heldOn(path)) return Error{ErrorKind::Changed};
    return out->commit();
}

}  // namespace

FileKind fileKind(std::string_view path) {
    constexpr auto npos = std::string_view::npos;
    if (path.find(".MND") != npos || path.find(".mnd") != npos) return FileKind::Mnd;
    if (path.find(".DAT") != npos || path.find(".dat") != npos) return FileKind::Dat;
    return FileKind::None;
}

std::string_view headerLine(FileKind kind) {
    switch (kind) {
        case FileKind::Mnd:
            return "MeshSize=-1";
        case FileKind::Dat:
            return "-1";
        case FileKind::None:
            break;
    }
    return {};
}

Status createDataFile(const std::string& path, ExistingFile existing) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::None) return Error{ErrorKind::NotADataFile};
    std::string bytes(headerLine(kind));
    bytes += kLineEnd;
    if (existing == ExistingFile::Refuse) {
        // Looked at first, so a file another writer holds is named as there, not as busy; the
        // write itself only ever makes a file where none is.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            return Error{ErrorKind::AlreadyExists};
        }
        return writeUnderLock(
            path, [](const FileLock&) -> Status { return Error{ErrorKind::AlreadyExists}; }, bytes);
    }
    return writeUnderLock(
        path,
        [&](const FileLock& lock) -> Status {
            auto file = AtomicFile::create(path);
            if (!file) return file.error();
            if (const Status s = file->write(bytes); !s) return s;
            if (!lock.heldOn(path)) return Error{ErrorKind::Changed};
            return file->commit();
        },
        bytes);
}

AppendResult appendRecord(const std::string& path, const Record& record) {
    const Layout layout = layoutRecord(record);
    if (layout.problem) return {AppendStatus::Refused, layout.problem, std::nullopt};
    const Status s = writeUnderLock(
        path, [&](const FileLock&) { return detail::appendToFile(path, layout.bytes, kLineEnd); },
        layout.bytes);
    if (!s) return {AppendStatus::WriteFailed, std::nullopt, s.error()};
    return {AppendStatus::Appended, std::nullopt, std::nullopt};
}

AppendManyResult appendRecords(const std::string& path, const std::vector<Record>& records,
                               MissingFile missing) {
    std::string bytes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Layout layout = layoutRecord(records[i]);
        if (layout.problem) return {AppendStatus::Refused, i, layout.problem, std::nullopt};
        bytes += layout.bytes;
    }
    if (const Status s = appendLines(path, bytes, missing); !s) {
        return {AppendStatus::WriteFailed, 0, std::nullopt, s.error()};
    }
    return {AppendStatus::Appended, 0, std::nullopt, std::nullopt};
}

Status appendLines(const std::string& path, std::string_view lines, MissingFile missing) {
    if (lines.empty()) return {};
    return writeUnderLock(
        path, [&](const FileLock& lock) { return appendWhole(path, lock, lines); },
        missing == MissingFile::Create ? std::optional<std::string_view>(lines) : std::nullopt);
}

}  // namespace ridgemap::data
