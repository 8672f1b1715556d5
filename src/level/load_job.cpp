// Load job start and worker (the load driver itself is still empty).
#include "level/load_job.h"

#include "level/shell_settings.h"

LoadJob::~LoadJob() {
    if (worker.joinable()) worker.join();
}

void LoadJob::run() {}

void startLoadJob(LoadJob &job, Level &level, const char *path) {
    if (job.worker.joinable()) job.worker.join();
    job.level = &level;
    job.busy.store(1);
    shell.loadingTextTargetX.store(0.0125f);
    job.done.store(0);
    job.path = path;
    for (char &c : job.path)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    shell.letterboxTarget.store(1.0f);
    job.worker = std::thread([&job] {
        job.self->run();
        shell.loadingTextTargetX.store(-1.0f);
        shell.letterboxTarget.store(1.0f);
        job.done.store(1);
        job.busy.store(0);
    });
}
