#include <string_view>

#include "app/cli.hpp"
#include "app/launch.hpp"

namespace ridgemap::app {

int runProgram(int argc, char* argv[], std::ostream& out, std::ostream& err) {
    // Without arguments the window, loaded from its module only then: the command line maps no
    // Qt library, so it needs no display and starts in the time the loader needs for PROJ.
    if ((argc <= 1 || opensDataFile(argc, argv)) && windowBuilt()) return runWindow(argc, argv);
    return cli::run(argc, argv, out, err);
}

}  // namespace ridgemap::app
