#pragma once
// Scratch files for the data tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "data/error.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::data::testing {

// What an operation ended in: nullopt for success, else the kind of its error.
inline std::optional<ErrorKind> kindOf(const Status& s) {
    return s ? std::nullopt : std::make_optional(s.error().kind);
}
inline constexpr std::optional<ErrorKind> kOk = std::nullopt;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() : dir_(testsystem::pathOf(testsystem::makeScratchFolder("ridgemap-data"))) {}
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] std::string path(std::string_view name) const {
        return testsystem::text(dir_ / testsystem::pathOf(name));
    }
    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

    // Names of everything in the folder, to see that no temporary file is left behind.
    [[nodiscard]] std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            names.insert(testsystem::text(e.path().filename()));
        }
        return names;
    }

  private:
    std::filesystem::path dir_;
};

inline void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(testsystem::pathOf(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(testsystem::pathOf(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes every write past the given file size fail (EFBIG) while it lives: a full disk that
// even root cannot write around, where the system has the limit.
using testsystem::FileSizeLimit;

}  // namespace ridgemap::data::testing

namespace ridgemap::data {
// Readable failures.
inline void PrintTo(const Error& e, std::ostream* os) {
    *os << "Error{" << static_cast<int>(e.kind) << ", line " << e.line << ", errno " << e.errnum
        << ": " << e.description() << '}';
}
}  // namespace ridgemap::data
