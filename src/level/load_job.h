// The load job: one worker thread per load runs the format check and the load driver.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct Level;

struct LoadJob {
    LoadJob *self = this;  // handed to the worker
    std::thread worker;
    std::string path;  // upper-cased copy of the requested path
    std::atomic<uint8_t> done{0};
    std::atomic<uint8_t> busy{0};
    Level *level = nullptr;

    virtual ~LoadJob();
    virtual void run();  // the load driver
};

// Starts a worker on `path` (the caller has already set loadingName and reset the level).
// The caller must not start a job while `busy` is set: two loads never run at once.
void startLoadJob(LoadJob &job, Level &level, const char *path);
