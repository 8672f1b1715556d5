// Load job start and worker body.
#include "level/load_job.h"

#include <atomic>

#include "io/files.h"
#include "level/level.h"
#include "level/load_progress.h"
#include "level/loaders.h"

LoadJob::~LoadJob() {
    if (worker.joinable()) worker.join();
}

void (*loadWorkerHook)() = nullptr;

void LoadJob::run() {
    if (loadWorkerHook) loadWorkerHook();
    LoadOutcome result;
    // The edge of the worker: an exception leaving here would end the whole program (and the
    // main loop's join would never return). The driver refuses a load that runs out of memory;
    // anything it did not catch refuses the level the same way.
    try {
        result = runFormatCheck(*level, openPath);
    } catch (...) {
        resetLevel(*level);
        level->loadInProgress.store(0);
        result = LoadOutcome{};
        result.recognised = true;
        result.message = kOutOfMemory;
        reportProgress(level->progress, kOutOfMemory);
    }
    outcome = result;
    done.store(1);
    busy.store(0);
}

bool startLoadJob(LoadJob &job, Level &level, const char *path) {
    if (job.busy.load()) return false;
    // The previous worker has cleared busy as its last act; collect its thread.
    if (job.worker.joinable()) job.worker.join();
    job.level = &level;
    job.busy.store(1);
    job.done.store(0);
    level.progress = &job.progress;
    job.openPath = path ? path : "";
    job.path = toUpper(job.openPath);
    job.worker = std::thread([&job] { job.self->run(); });
    return true;
}
