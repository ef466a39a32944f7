#include "data/pointfile.hpp"

#include <array>
#include <optional>
#include <utility>

#include "core/numtext.hpp"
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
        if (nameTaken(path)) return Error{ErrorKind::AlreadyExists};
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

namespace {

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool isHeader(std::string_view line) {
    const std::size_t end = line.find_last_not_of(' ');
    const std::string_view text = line.substr(0, end == std::string_view::npos ? 0 : end + 1);
    return text == headerLine(FileKind::Mnd) || text == headerLine(FileKind::Dat);
}

}  // namespace

std::optional<Error> notADataFile(std::string_view head) {
    head = head.substr(0, kDataFileHead);
    std::string_view rest = head;
    std::string_view line;
    long number = 0;
    if (const std::size_t nul = head.find('\0'); nul != std::string_view::npos) {
        std::string_view before = head.substr(0, nul);
        while (detail::nextLine(before, line)) ++number;
        // A NUL just after a line end stands on the next line.
        if (nul == 0 || head[nul - 1] == '\n' || head[nul - 1] == '\r') ++number;
        return Error{ErrorKind::NotDataContent, number, 0, "NUL バイトがあります"};
    }
    // An editor's byte-order mark before the first line hides no header from the reading rules.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    number = 0;
    while (detail::nextLine(rest, line)) {
        ++number;
        if (onlyBlanks(line)) continue;
        if (isHeader(line) || line.front() == ';' || line.front() == '[') return std::nullopt;
        const auto tokens = splitRecordLine(line);
        if (tokens && core::isNumeric(tokens->latitude) && core::isNumeric(tokens->longitude)) {
            return std::nullopt;
        }
        return Error{ErrorKind::NotDataContent, number, 0,
                     "見出し、コメント、セクション、緯度と経度が数値のデータのどれでもありません"};
    }
    return std::nullopt;
}

Status checkDataFile(const std::string& path) {
    if (fileKind(path) == FileKind::None) return Error{ErrorKind::NotADataFile};
    auto file = InputFile::open(path);
    if (!file) {
        if (file.error().kind == ErrorKind::NotFound) return {};
        return file.error();
    }
    std::string head(kDataFileHead, '\0');
    std::size_t used = 0;
    while (used < head.size()) {
        const auto n = file->read(head.data() + used, head.size() - used);
        if (!n) return n.error();
        if (*n == 0) break;
        used += *n;
    }
    head.resize(used);
    if (auto why = notADataFile(head)) return *why;
    return {};
}

}  // namespace ridgemap::data
