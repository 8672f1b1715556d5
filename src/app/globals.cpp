// Definitions of the global objects. Their order here is their construction order.
#include "app/globals.h"

#include "app/shell_settings.h"

namespace {
ShaderProgram makeAmbientOcclusionShader() {
    ShaderProgram shader;
    constructAmbientOcclusionShader(shader);
    return shader;
}
} // namespace

VideoCompressorSettings videoCompressorSettings;
ShaderProgram ambientOcclusionShader = makeAmbientOcclusionShader();
Engine gEngine;
Level gLevel;
LoadingScreen gLoadingScreen;
LoadJob gLoadJob;

namespace {
// The comma expression makes the call an initialiser, so the clock starts during static
// initialisation, once the globals above are built.
const bool g_clockStarted = (startGlobalClock(), true);
}

std::string fileNameOf(const std::string &path) {
    // Either separator counts: "maps/a.lvl" cuts at 4 and gives "a.lvl", while a path ending in a
    // separator gives an empty name.
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void queueLevel(const char *path) {
    shell.levelPath = path;
    shell.levelTitle = fileNameOf(path ? path : "");
}
