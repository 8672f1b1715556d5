// The global objects of the program, built in this order at start-up and destroyed in reverse.
#pragma once

#include "app/hud.h"
#include "base/dynarray.h"
#include "engine/engine.h"
#include "engine/post_process.h"
#include "engine/profiler.h"
#include "level/level.h"
#include "level/load_job.h"

#include <string>

// The video compressor chosen for capture: handler and quality, both 0 until chosen.
struct VideoCompressorSettings {
    int32_t handler = 0;
    int32_t quality = 0;
};

extern VideoCompressorSettings videoCompressorSettings;
extern ShaderProgram ambientOcclusionShader;
extern Engine gEngine;
extern Level gLevel;
extern LoadingScreen gLoadingScreen;
extern LoadJob gLoadJob;

// Queues a level as a file drop does: the path waits in shell.levelPath (the last one wins) and
// shell.levelTitle becomes its file name.
void queueLevel(const char *path);
// The part after the last '/' or '\'.
std::string fileNameOf(const std::string &path);
