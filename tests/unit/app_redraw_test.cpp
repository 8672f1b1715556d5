// Which frames are drawn: a frame that would repeat the picture on screen is skipped, and
// anything that can change the picture brings drawing back.
#include "app/globals.h"
#include "app/main_window.h"
#include "app/redraw.h"
#include "app/shell_settings.h"
#include "base/camera.h"
#include "render/render_level.h"

#include <gtest/gtest.h>

namespace {
struct Frame {
    int state;  // stands for the signature: equal numbers, equal bytes
    int events; // running event count
    bool busy;  // something moving on its own
    bool drawn; // expected
    const char *why;
};

// Only the state goes into the signature. Events and movement stay separate inputs, so a row can
// force a draw while the signature is equal.
RedrawInputs inputsOf(const Frame &f) {
    RedrawInputs in;
    in.signature.add(f.state);
    in.eventsHandled = static_cast<uint64_t>(f.events);
    // A non-null text means busy and names the reason; null means that nothing moves.
    in.moving = f.busy ? "something" : nullptr;
    return in;
}
} // namespace

TEST(Redraw, DrawsOnlyWhatCanDifferFromThePictureOnScreen) {
    // The rows form one running sequence, so their order matters. An event or a busy spell draws
    // one frame more than it lasts: the event count goes from 0 to 1 in the sixth row, the seventh
    // row still draws with the same count, and the eighth is skipped.
    const Frame frames[] = {
        {0, 0, false, true, "the first frame"},
        {0, 0, false, false, "nothing changed"},
        {0, 0, false, false, "still nothing"},
        {1, 0, false, true, "state changed (a value eased, a toggle flipped)"},
        {1, 0, false, false, "the eased value came to rest"},
        {1, 1, false, true, "an event arrived"},
        {1, 1, false, true, "the frame after an event: what it changed late in its frame shows now"},
        {1, 1, false, false, "quiet again"},
        {1, 1, true, true, "a load runs"},
        {1, 1, true, true, "and keeps running"},
        {1, 1, false, true, "the frame after it ended"},
        {1, 1, false, false, "at rest"},
    };
    // The gate remembers the previous frame, so one gate serves all the rows; a new one has
    // nothing on screen yet and must draw.
    RedrawGate gate;
    int i = 0;
    for (const Frame &f : frames) {
        EXPECT_EQ(decideDrawing(gate, inputsOf(f)), f.drawn) << "frame " << i << ": " << f.why;
        EXPECT_EQ(gate.drawing, f.drawn);
        ++i;
    }
}

TEST(Redraw, AnUnchangedPictureIsStillRefreshedOnceInAWhile) {
    RedrawGate gate;
    const Frame still{0, 0, false, false, ""};
    // This first draw starts the refresh count and is left out of the total below.
    EXPECT_TRUE(decideDrawing(gate, inputsOf(still)));
    // Ten refresh periods without a change must give exactly ten draws, so the picture is neither
    // left stale nor drawn more often than needed.
    int drawn = 0, frames = 10 * RedrawGate::kRefreshFrames;
    for (int i = 0; i < frames; ++i)
        drawn += decideDrawing(gate, inputsOf(still)) ? 1 : 0;
    EXPECT_EQ(drawn, 10);
}

// Brings every eased value to rest, as many frames of waiting would.
void settle() {
    // The camera and the shell settings are global and may hold values from another test, so each
    // test that needs stillness calls this first. Copying the targets makes every pair exactly
    // equal, which easing alone need not do.
    Camera &c = gEngine.camera;
    c.position = c.targetPosition;
    c.pitch = c.targetPitch;
    c.yaw = c.targetYaw;
    shell.messageX = shell.messageTargetX;
    shell.loadingTextX = shell.loadingTextTargetX.load();
    shell.helpFade = shell.helpFadeTarget;
    shell.letterbox = shell.letterboxTarget.load();
}

TEST(Redraw, EveryEasedValueOutOfRestMovesTheFrame) {
    static MainWindow mainWindow;
    settle();
    EXPECT_EQ(whatMoves(mainWindow), nullptr) << "a settled scene is still";
    struct Case {
        const char *what;
        float *value;
        float offset;
    };
    // Each row moves the current value and leaves its target, which is what starts an ease. The
    // pitch offset of -0.001 shows that even a tiny distance still counts as moving.
    const Case cases[] = {
        {"camera eases", &gEngine.camera.yaw, 30.0f},
        {"camera eases", &gEngine.camera.pitch, -0.001f},
        {"camera eases", &gEngine.camera.position.z, 2000.0f},
        {"letterbox eases", &shell.letterbox, -0.2f},
        {"message slides", &shell.messageX, 0.5f},
        {"loading text slides", &shell.loadingTextX, -1.0f},
        {"help panel fades", &shell.helpFade, 0.5f},
    };
    for (const Case &c : cases) {
        // The value is kept so that it can be put back exactly: easing may stop near the target,
        // and the next row must start from a settled scene.
        const float rest = *c.value;
        *c.value += c.offset;
        // The result is a null pointer at rest, so it is replaced by a text before the string
        // comparison, here and below.
        const char *moving = whatMoves(mainWindow);
        EXPECT_STREQ(moving ? moving : "still", c.what);
        // The loop's own steps bring it to rest: then the scene is still again.
        int steps = 0;
        // The limit turns an ease that never arrives into a failed check instead of a hang. Such
        // an ease would also keep the loop drawing for good, since movement makes every frame
        // busy.
        while (whatMoves(mainWindow) && steps < 10000) {
            Camera &cam = gEngine.camera;
            easeCamera(cam, kCameraEasing);
            shell.letterbox = ease(shell.letterbox, shell.letterboxTarget.load());
            shell.messageX = ease(shell.messageX, shell.messageTargetX);
            shell.loadingTextX = ease(shell.loadingTextX, shell.loadingTextTargetX.load());
            shell.helpFade = ease(shell.helpFade, shell.helpFadeTarget);
            ++steps;
        }
        EXPECT_LT(steps, 10000) << c.what << ": easing comes to rest";
        *c.value = rest;
    }
    EXPECT_EQ(whatMoves(mainWindow), nullptr);
}

TEST(Redraw, SignatureFollowsWhatTheLoopDraws) {
    // It is static because the changes below are lambdas without captures, stored as plain
    // function pointers, and could not reach an ordinary local.
    static MainWindow mainWindow;
    settle();
    gLevel.levelReady.store(1); // the tables are read only while the level is ready
    RedrawInputs before, after;
    // Gathering twice from the same state must give equal signatures; a stray or uninitialised
    // byte would make every frame look new and no frame would be skipped.
    gatherRedrawInputs(mainWindow, before);
    gatherRedrawInputs(mainWindow, after);
    EXPECT_TRUE(before.signature == after.signature) << "the same state gives the same bytes";
    EXPECT_STREQ(after.moving ? after.moving : "still", "still");

    // Each change a frame can bring without an event of its own.
    struct Change {
        const char *what;
        void (*apply)();
        void (*undo)();
    };
    // Each change is compared with the same earlier signature, so its undo has to take it back
    // before the next one is applied; otherwise a later row could pass because of an earlier
    // change.
    const Change changes[] = {
        {"camera eases", [] { gEngine.camera.pitch += 1; }, [] { gEngine.camera.pitch -= 1; }},
        {"message slides", [] { shell.messageX += 0.5f; }, [] { shell.messageX -= 0.5f; }},
        {"message goes", [] { shell.messageTimer.store(0); }, [] { shell.messageTimer.store(120); }},
        {"help panel fades", [] { shell.helpFade += 0.5f; }, [] { shell.helpFade -= 0.5f; }},
        {"letterbox eases", [] { shell.letterbox -= 0.1f; }, [] { shell.letterbox += 0.1f; }},
        {"texture animation steps", [] { ++mainWindow.sim.animatedTextureSteps; },
         [] { --mainWindow.sim.animatedTextureSteps; }},
        {"a load empties the level", [] { gLevel.levelReady.store(0); }, [] { gLevel.levelReady.store(1); }},
        {"atlas page uploaded", [] { ++mainWindow.renderer.atlas.pagesUploaded; },
         [] { --mainWindow.renderer.atlas.pagesUploaded; }},
        {"walk mode", [] { mainWindow.sim.walkMode = 0; }, [] { mainWindow.sim.walkMode = 1; }},
        // Whole tables: whatever animation, the character or the edit mode change in an item.
        {"an item is placed", [] { gLevel.items.append(Item{}); }, [] { gLevel.items.removeLast(); }},
        {"an item animates", [] { ++gLevel.items[0].currentFrame; }, [] { --gLevel.items[0].currentFrame; }},
        {"an item moves", [] { gLevel.items[0].position.x += 1; }, [] { gLevel.items[0].position.x -= 1; }},
        {"a movable's drawn bounds", [] { gLevel.movables[0].boundsMax.y += 1; },
         [] { gLevel.movables[0].boundsMax.y -= 1; }},
    };
    // Several rows index entry 0 of these tables, so one movable and one item are added first. The
    // signature covers the tables, which is why the reference is gathered again afterwards.
    gLevel.movables.append(Movable{});
    gLevel.items.append(Item{});
    gatherRedrawInputs(mainWindow, before);
    for (const Change &c : changes) {
        c.apply();
        // The same object is filled over and over, so gathering has to replace the old signature
        // and reason and not add to them.
        gatherRedrawInputs(mainWindow, after);
        EXPECT_FALSE(before.signature == after.signature) << c.what;
        c.undo();
    }
    // The tables belong to the global level, so they are emptied here for the tests that follow.
    gLevel.items.clear();
    gLevel.movables.clear();
    settle(); // an undone float need not land where it was
    // A new reference is needed because the tables are empty now and the floats have been settled
    // again.
    gatherRedrawInputs(mainWindow, before);
    // A countdown that goes on while the message shows does not count by itself.
    shell.messageTimer.store(shell.messageTimer.load() > 0 ? 57 : 0);
    // Only whether the message is running goes into the signature: 120 and 57 frames left look the
    // same, while 120 and 0 do not.
    gatherRedrawInputs(mainWindow, after);
    EXPECT_TRUE(before.signature == after.signature);

    // What moves on its own makes the frame busy.
    shell.keys.held['W'] = 0x80;
    gatherRedrawInputs(mainWindow, after);
    EXPECT_STREQ(after.moving, "input held") << "a held key";
    // Only one reason is reported at a time, so each cause is cleared before the next is set.
    shell.keys.held['W'] = 0;
    gLoadJob.busy.store(1);
    gatherRedrawInputs(mainWindow, after);
    EXPECT_STREQ(after.moving, "load");
    gLoadJob.busy.store(0);
    gEngine.profilerOverlay = 1;
    gatherRedrawInputs(mainWindow, after);
    EXPECT_STREQ(after.moving, "profiler graph");
    gEngine.profilerOverlay = 0;
    // The active list borrows the head of the free list, so both point at the same particles until
    // the pointer is cleared below; nothing may step the particles in between.
    mainWindow.sim.particles.activeList = mainWindow.sim.particles.freeList; // one living particle
    gatherRedrawInputs(mainWindow, after);
    EXPECT_STREQ(after.moving, "particles");
    mainWindow.sim.particles.activeList = nullptr;
    gatherRedrawInputs(mainWindow, after);
    // With every cause cleared the reason must be null again, so none is carried over from the
    // earlier gathers.
    EXPECT_EQ(after.moving, nullptr);
    // The level is global, so it is marked as not ready again before other tests run.
    gLevel.levelReady.store(0);
}
