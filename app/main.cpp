#include <iostream>

#include "app/cli.hpp"
#include "app/launch.hpp"

int main(int argc, char* argv[]) {
    // Without arguments the window, loaded from its module only then: the command line maps no
    // Qt library, so it needs no display and starts in the time the loader needs for PROJ.
    if (argc <= 1 && ridgemap::app::windowBuilt()) return ridgemap::app::runWindow(argc, argv);
    return ridgemap::cli::run(argc, argv, std::cout, std::cerr);
}
