// An import planned in a process of its own, whole, as the window's preview holds it:
// prints how far the resident set rose while the file was read into the plan, what the plan's
// records take of that, and how many points it holds ("rise records points", in bytes).
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "session/exchange.hpp"

namespace {

// Kilobytes of a line of /proc/self/status.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

// Beyond the few characters a string keeps in itself, its text is a block of its own.
std::size_t heapOf(const std::string& s) {
    if (s.capacity() <= 15) return 0;
    return malloc_usable_size(const_cast<char*>(s.data())) + sizeof(std::size_t);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const long before = statusKb("VmRSS");
    {
        // The high-water mark from here on is the import's own.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const auto plan = ridgemap::session::planImport(argv[1], ridgemap::data::Datum::Jgd2000);
    const long peak = statusKb("VmHWM");
    if (!plan || before < 0 || peak < 0) return 1;
    std::size_t records = 0;
    for (const ridgemap::session::IncomingPoint& p : plan->points) {
        const ridgemap::data::Record& r = p.record;
        records += sizeof r;
        for (const std::string* s : {&r.name, &r.latitude, &r.longitude, &r.elevation, &r.index,
                                     &r.attribute, &r.comment}) {
            records += heapOf(*s);
        }
    }
    std::printf("%ld %zu %zu\n", (peak - before) * 1024, records, plan->points.size());
    return 0;
}
