// Any bytes as a CSV to import: what the record check lets in goes into a data file, out to GPX
// and back in with the same names and records, and export passes nothing of it over.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cross_format.hpp"
#include "fuzz_check.hpp"

using namespace ridgemap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto broken = fuzz::crossFormatBroken(fuzz::asText(data, size))) {
        std::fprintf(stderr, "%s\n", broken->c_str());
        fuzz::propertyFailed("CSV -> data file -> GPX -> back", __FILE__, __LINE__);
    }
    return 0;
}
