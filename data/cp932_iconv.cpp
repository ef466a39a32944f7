// The CP932 converter on Linux: glibc's iconv under the name "CP932", the Windows code page with
// its NEC and IBM extensions.
#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "data/cp932_system.hpp"

namespace ridgemap::data::detail {
namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    // Back to the initial state, so one converter serves every call on its thread.
    void reset() const {
        if (ok()) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    [[nodiscard]] bool ok() const { return cd_ != failed(); }
    [[nodiscard]] iconv_t get() const { return cd_; }

  private:
    static iconv_t failed() { return reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }
    iconv_t cd_;
};

// Converts as much of the input as iconv takes into out, growing out when it runs short.
// Returns 0 when all of it was taken, else iconv's errno with in left at the bad sequence.
int convert(iconv_t cd, std::string_view& in, std::string& out, std::size_t& used) {
    // iconv never writes through its input pointer; the interface is merely old.
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    while (true) {
        char* op = out.data() + used;
        std::size_t ol = out.size() - used;
        const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
        const int error = r == static_cast<std::size_t>(-1) ? errno : 0;
        used = out.size() - ol;
        in = std::string_view(ip, il);
        if (error != E2BIG) return error;
        out.resize(out.size() * 2 + 16);
    }
}

// Opening a converter costs more than converting a record: one per direction and thread, kept.
const Converter& encoder() {
    thread_local const Converter cd("CP932", "UTF-8");
    cd.reset();
    return cd;
}
const Converter& decoder() {
    thread_local const Converter cd("UTF-8", "CP932");
    cd.reset();
    return cd;
}

}  // namespace

bool cp932ConverterAvailable() {
    return decoder().ok();
}

std::optional<std::string> converterEncode(std::string_view utf8) {
    const Converter& cd = encoder();
    if (!cd.ok()) return std::nullopt;
    std::string out(utf8.size(),
                    '\0');  // a character never takes more bytes in CP932 than in UTF-8
    std::size_t used = 0;
    std::string_view in = utf8;
    if (convert(cd.get(), in, out, used) != 0) return std::nullopt;
    out.resize(used);
    return out;
}

bool converterDecode(std::string_view& in, std::string& out, std::size_t& used) {
    const Converter& cd = decoder();
    return cd.ok() && convert(cd.get(), in, out, used) == 0;
}

}  // namespace ridgemap::data::detail
