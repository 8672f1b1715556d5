// hudgen: draws the HUD pictures and writes them, DXT-compressed, into the program's archive.
#include <cstdio>
#include <cstring>
#include <string>

#include "hudgen/artwork.h"
#include "hudgen/zip.h"

int main(int argc, char **argv) {
    // The count is tested first, so argv[1] is read only when it exists. A request for help has
    // argc == 2 and therefore prints to stdout and returns 0; a wrong count prints to stderr and
    // returns 2.
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: hudgen OUT.zip\n"
                   "Draws the help panel, its five highlight images and the loading emblem, and writes\n"
                   "them as DXT1/DXT3 DDS files with full mip chains into the zip archive OUT.zip.\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    // A failed write returns 1, distinct from the usage error's 2.
    if (!hudgen::writeBytes(argv[1], hudgen::hudArchive(), error)) {
        std::fprintf(stderr, "hudgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
