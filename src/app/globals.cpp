// Definitions of the global objects. Their order here is their construction order.
#include "app/globals.h"

namespace {
ShaderProgram makeAmbientOcclusionShader() {
    ShaderProgram shader;
    constructAmbientOcclusionShader(shader);
    return shader;
}
} // namespace

VideoCompressorSettings videoCompressorSettings;
ShaderProgram ambientOcclusionShader = makeAmbientOcclusionShader();
std::string levelTitle;
Profiler profiler(32, 350);
Engine gEngine;
Level gLevel;
SimState gSim;
Panels gPanels;
LoadingScreen gLoadingScreen;
LoadJob gLoadJob;
ByteString levelPath;

namespace {
const bool g_clockStarted = (startGlobalClock(), true);
}

std::string fileNameOf(const std::string &path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void queueLevel(const char *path) {
    levelPath = path;
    levelTitle = fileNameOf(path ? path : "");
}
