// Program entry: parses the command line and runs the window or one of the batch commands.
#include "app/cli/export_command.h"
#include "app/cli/gallery.h"
#include "app/cli/info_command.h"
#include "app/cli/preview_renderer.h"
#include "app/cli/save_command.h"
#include "app/cli/snapshot.h"
#include "app/cli/thumbnail.h"
#include "app/globals.h"
#include "app/hud.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/shell_settings.h"
#include "capture/capture.h"
#include "engine/font.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Options are read from left to right, and the first command name found hands the rest of the line
// to its handler, whose return value is the exit code. Without a command, at most one LEVEL is
// collected and the window runs on it. The snapshot command also ends in the window path, with its
// request kept in the global gSnapshot. Settings that must outlive parsing go into shared globals
// such as captureSettings. A malformed command line gives exit code 2 with this text on stderr,
// while --help prints it on stdout and gives 0.
const char *const kUsage =
    "Usage: vantolex [--video-codec mjpeg|h264|raw] [LEVEL]\n"
    "       vantolex --info LEVEL\n"
    "       vantolex --dump LEVEL\n"
    "       vantolex --snapshot OUT.bmp|OUT.png [--frames N] [--size WxH]\n"
    "                [--camera X,Y,Z,YAW,PITCH | --view start|overview|room:N|item:N] LEVEL\n"
    "       vantolex --thumbnail IN OUT.png SIZE\n"
    "       vantolex --gallery DIR OUT.html|OUTDIR\n"
    "       vantolex --export OUT.glb [--object ID] LEVEL\n"
    "       vantolex --save OUT LEVEL\n"
    "       vantolex --help | --version\n"
    "\n"
    "Opens the viewer window on LEVEL (.phd, .tub, .tr2, .tr4 or .trc; a member of a zip\n"
    "archive is written ARCHIVE|MEMBER). Without LEVEL it opens \"Tomb Raider Levels/lair.tr4\"\n"
    "when that exists; otherwise drop a level on the window or press left Ctrl+O for the file browser.\n"
    "\n"
    "  --info LEVEL   load LEVEL without a window and print a JSON summary\n"
    "  --dump LEVEL   load LEVEL without a window and print the whole model as JSON\n"
    "  --snapshot OUT.bmp|OUT.png LEVEL\n"
    "                 open the window on LEVEL, wait until its textures are in, put the camera\n"
    "                 in place (no easing) and save the third frame after as a 32-bit BMP, or a\n"
    "                 PNG for OUT.png (other names are refused); the status line is left out;\n"
    "                 --frames N saves the Nth frame instead; --size sets the picture size,\n"
    "                 --camera places the free camera (degrees), --view puts it where the\n"
    "                 level starts it (start, behind the character), over the whole level\n"
    "                 (overview) or before one room or item (room:N, item:N, from 0). The level\n"
    "                 does not go to the recent list. Without a display it draws off-screen\n"
    "  --thumbnail IN OUT.png SIZE\n"
    "                 a SIZE x SIZE PNG of the level IN seen from the overview, no display\n"
    "                 needed (the desktop's thumbnailer); exit 1 and no OUT when IN gives no\n"
    "                 picture within 10 s\n"
    "  --gallery DIR OUT.html|OUTDIR\n"
    "                 a picture of every level in DIR and its folders (zip archives' members\n"
    "                 too) and an HTML page of them all with what --info counts; files that\n"
    "                 give no picture are listed with the reason\n"
    "  --export OUT.glb [--object ID] LEVEL\n"
    "                 load LEVEL without a window and write it as glTF 2.0 binary (GLB); with\n"
    "                 --object, the movable of object id ID with every animation it has\n"
    "  --save OUT LEVEL\n"
    "                 load LEVEL without a window and write it to OUT, byte for byte (OUT may\n"
    "                 not be LEVEL or its archive)\n"
    "  --verbose      say on stderr how the pictures are drawn (off-screen or on the display)\n"
    "  --video-codec mjpeg|h264|raw\n"
    "                 how F9/F10 recordings are compressed (default mjpeg); recordings and F11\n"
    "                 screenshots go to the working directory\n"
    "  --help         show this text\n"
    "  --version      show the version\n";

// Prints the message, then the usage text, and returns the exit code so that callers can write
// `return usageError(...)`. A null argument drops both the word and the space before it: "missing
// LEVEL after" with "--info" gives "vantolex: missing LEVEL after --info".
int usageError(const char *message, const char *argument) {
    std::fprintf(stderr, "vantolex: %s%s%s\n%s", message, argument ? " " : "", argument ? argument : "",
                 kUsage);
    return 2;
}

// Brings up platform, window and main loop in that order and takes them down in reverse; each
// early return undoes only what had succeeded by then. A null level means that none was named on
// the command line.
int runWindow(const char *level) {
    installCaptureHooks();
    captureSettings.showStatus = [](const char *text) { showMessage(text); };
    std::string error;
    if (!platformInit(error)) {
        const char *driver = std::getenv("SDL_VIDEODRIVER");
        // With the off-screen driver chosen, advice to find an X11 or Wayland display would
        // mislead, so the message differs.
        if (driver && std::strcmp(driver, "offscreen") == 0)
            std::fprintf(stderr, "vantolex: cannot draw off-screen (%s)\n", error.c_str());
        else
            std::fprintf(stderr,
                         "vantolex: cannot open a display (%s); the viewer needs an X11 or Wayland display\n",
                         error.c_str());
        return 1;
    }
    gMainWindow = createMainWindow(gEngine, gLevel);
    if (!gMainWindow) {
        platformQuit();
        return 1;
    }
    int result = runMainLoop(*gMainWindow, level);
    // The window goes before the platform it was created on, and the global is cleared so that
    // nothing can reach it afterwards.
    destroyMainWindow(gMainWindow);
    gMainWindow = nullptr;
    platformQuit();
    return result;
}

// Serves both --info and --dump, told apart by the name at argv[at]. LEVEL must be the last
// argument: for `vantolex --info a.phd b`, argc is 4 and at is 1, so at + 2 = 3 is still in range
// and "b" is reported.
int infoCommand(int argc, char **argv, int at, bool) {
    if (at + 1 >= argc) return usageError("missing LEVEL after", argv[at]);
    if (at + 2 < argc) return usageError("unexpected argument", argv[at + 2]);
    return runInfoCommand(argv[at + 1], std::strcmp(argv[at], "--dump") == 0);
}

int snapshotCommand(int argc, char **argv, int at, bool verbose) {
    std::string error;
    if (!parseSnapshotArguments(argc, argv, at, gSnapshot, error)) return usageError(error.c_str(), nullptr);
    // Has to come before runWindow, whose platformInit starts the video driver. --verbose counts
    // on either side of --snapshot: before it, main passes it in; after it, the snapshot parser
    // stores it.
    chooseOffscreenWithoutDisplay(verbose || gSnapshot.verbose);
    // The pointer stays valid for the whole run because the string belongs to the global
    // gSnapshot.
    return runWindow(gSnapshot.level.c_str());
}

int thumbnailCommand(int argc, char **argv, int at, bool verbose) {
    int result = runThumbnailCommand(argc, argv, at, verbose);
    // Exit code 2 stands for a wrong command line, as in usageError, so the usage text follows on
    // stderr.
    if (result == 2) std::fputs(kUsage, stderr);
    return result;
}

int galleryCommand(int argc, char **argv, int at, bool verbose) {
    int result = runGalleryCommand(argc, argv, at, verbose);
    if (result == 2) std::fputs(kUsage, stderr);
    return result;
}

int exportCommand(int argc, char **argv, int at, bool) { return runExportCommand(argc, argv, at); }

int saveCommand(int argc, char **argv, int at, bool) {
    if (at + 2 >= argc) return usageError("missing OUT LEVEL after", argv[at]);
    if (at + 3 < argc) return usageError("unexpected argument", argv[at + 3]);
    // runSaveCommand would return 2 for an empty OUT without printing anything, so the message is
    // given here.
    if (*argv[at + 1] == '\0') return usageError("OUT is an empty path", nullptr);
    return runSaveCommand(argv[at + 1], argv[at + 2]);
}

// The commands that do one thing and end: each takes the rest of the command line from its own
// name at argv[at] on, and returns the exit code.
struct Command {
    const char *name;
    // `verbose` tells only of a --verbose that stood before the command's name; whatever follows
    // the name is left to the handler.
    int (*run)(int argc, char **argv, int at, bool verbose);
};
const Command kCommands[] = {
    {"--info", infoCommand},           {"--dump", infoCommand},       {"--snapshot", snapshotCommand},
    {"--thumbnail", thumbnailCommand}, {"--gallery", galleryCommand}, {"--export", exportCommand},
    {"--save", saveCommand},
};
} // namespace

int main(int argc, char **argv) {
    const char *level = nullptr;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("vantolex %s\nfont: %s (asked for \"Verdana\")\n", VANTOLEX_VERSION,
                        defaultFontFace().c_str());
            std::printf("%s\n", hudArchiveReport().c_str());
            return 0;
        }
        if (std::strcmp(a, "--verbose") == 0) {
            verbose = true;
            continue;
        }
        // The handler gets the index of its own name, and main looks at no later argument. A
        // --video-codec before the command has already taken effect by then.
        for (const Command &command : kCommands)
            if (std::strcmp(a, command.name) == 0) return command.run(argc, argv, i, verbose);
        if (std::strcmp(a, "--video-codec") == 0) {
            if (i + 1 >= argc) return usageError("missing CODEC after", a);
            if (!parseVideoCodec(argv[i + 1], captureSettings.codec))
                return usageError("unknown video codec (mjpeg, h264 or raw):", argv[i + 1]);
            // Steps over the codec's name, which would otherwise be taken for LEVEL on the next
            // turn.
            ++i;
            continue;
        }
        // After "--" a single LEVEL may follow, even one that begins with a dash, such as `--
        // -odd.phd`. With nothing after it, a LEVEL given earlier stands.
        if (std::strcmp(a, "--") == 0) {
            if (i + 1 < argc) {
                if (level || i + 2 < argc) return usageError("more than one LEVEL given", nullptr);
                level = argv[i + 1];
            }
            break;
        }
        // Known options have been handled above, so anything else with a leading dash is refused.
        // A lone "-" passes as a LEVEL.
        if (a[0] == '-' && a[1] != '\0') return usageError("unknown option", a);
        if (level) return usageError("more than one LEVEL given", nullptr);
        if (*a == '\0') return usageError("LEVEL is an empty path", nullptr);
        level = a;
    }
    return runWindow(level);
}
