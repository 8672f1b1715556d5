// The one way for the main thread into the level's tables while a load may run on the worker:
// claim them, then look at levelReady, and let go at the end of the scope.
#pragma once

#include "level/level.h"

// Holds renderInProgress for its scope when the level was ready at the claim. resetLevel (the
// loader's first step) waits for every holder to let go, so tables read or written under a
// ready guard are neither freed nor refilled until the guard ends. Guards nest (the renderer
// calls the simulation, which takes its own).
//
//   LevelReadGuard tables(level);
//   if (!tables) return; // a load is emptying or refilling the tables: leave them alone
//
// Never call resetLevel on the thread that holds a guard: it would wait for itself.
class [[nodiscard]] LevelReadGuard {
  public:
    explicit LevelReadGuard(Level &level) : level_(level) {
        // The claim is made before levelReady is read, not after: a loader that cleared
        // levelReady between our test and our claim would see no reader and free the tables
        // under us. Claimed first, either we see levelReady at 0 or the loader sees us and waits.
        level_.renderInProgress.fetch_add(1);
        held_ = level_.levelReady.load() != 0;
        // Not ready: the loader owns the tables; let it go on at once instead of at scope end.
        if (!held_) level_.renderInProgress.fetch_sub(1);
    }
    ~LevelReadGuard() {
        if (held_) level_.renderInProgress.fetch_sub(1);
    }
    LevelReadGuard(const LevelReadGuard &) = delete;
    LevelReadGuard &operator=(const LevelReadGuard &) = delete;

    // The tables may be read (and, by the edit mode, changed) until the guard ends.
    bool ready() const { return held_; }
    explicit operator bool() const { return held_; }
    Level &level() const { return level_; }

  private:
    Level &level_;
    bool held_ = false;
};
