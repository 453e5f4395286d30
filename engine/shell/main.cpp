#include "engine/core/engine.h"
#include "engine/shell/program.h"
#include "engine/base/forbidden.h"

// The Engine is built before the program proper runs and destroyed at exit. The game
// takes no command-line arguments.
int main() {
    static Engine engine;
    return ProgramMain(engine);
}
