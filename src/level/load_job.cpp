// Load job start and worker body.
#include "level/load_job.h"

#include <atomic>

#include "io/files.h"
#include "level/level.h"

LoadJob::~LoadJob() {
    if (worker.joinable()) worker.join();
}

void LoadJob::run() {
    LoadOutcome result = runFormatCheck(*level, openPath);
    outcome = result;
    level->walkMode.store(1.0f);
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
