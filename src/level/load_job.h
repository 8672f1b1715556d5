// The load job: one worker thread per load runs the format check and the load driver, and
// meets the main loop only through its done and busy flags, its progress reports and the
// Level's own flags.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "base/dynarray.h"
#include "level/load_driver.h"
#include "level/load_progress.h"

struct Level;

struct LoadJob {
    LoadJob *self = this; // handed to the worker
    std::thread worker;
    ByteString path;              // upper-cased copy: the extension tests
    ByteString openPath;          // as given: Linux paths are case-sensitive, so this one is opened
    std::atomic<uint8_t> done{0}; // set by the worker at its end, cleared by the main loop
    std::atomic<uint8_t> busy{0}; // set when a load starts, cleared by the worker at its end
    Level *level = nullptr;
    LoadOutcome outcome;   // of the last load; read it only once done is set
    LoadProgress progress; // the running load's status texts, for the shell to show

    LoadJob() = default;
    LoadJob(const LoadJob &) = delete;
    LoadJob &operator=(const LoadJob &) = delete;
    virtual ~LoadJob();
    // The worker body: format check, load driver, then the shell flags of a finished load.
    virtual void run();
};

// When set, every worker calls it first (tests hold a load there to see what happens while it
// runs).
extern void (*loadWorkerHook)();

// Starts a worker on `path` (the caller has already set loadingName and reset the level).
// Two loads never run at once: while `busy` is set nothing is started and false comes back;
// the caller keeps the path and asks again once the worker has finished.
bool startLoadJob(LoadJob &job, Level &level, const char *path);
