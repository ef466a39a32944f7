#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <system_error>

#include "app/launch.hpp"
#include "app/system.hpp"

int main(int argc, char* argv[]) {
    return ridgemap::app::runProgram(argc, argv, std::cout, std::cerr);
}

namespace ridgemap::app {

namespace {

std::string reason() {
    const char* said = ::dlerror();
    return said != nullptr ? said : "the dynamic loader gave no reason";
}

}  // namespace

std::filesystem::path ownExecutable() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

EntryPoint* loadEntryPoint(const std::filesystem::path& file, const char* name,
                           std::string& error) {
    // Every symbol bound now, so a module that does not fit this system fails here, with the
    // loader's reason, and not halfway through a session.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error = reason();
        return nullptr;
    }
    void* entry = ::dlsym(module, name);
    if (entry == nullptr) {
        error = reason();
        return nullptr;
    }
    return reinterpret_cast<EntryPoint*>(entry);
}

void windowStarting() {}

void reportStartFailure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace ridgemap::app
