// Fuzzes the archive scanner and loadFile: the input is a zip archive, scanned in memory for
// a few member names and, for some inputs, loaded from a file through an "archive|member" path.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    DynArray<uint8_t> archive(0, 2048, 1);
    archive.setCount((int32_t)size);
    if (size) std::memcpy(archive.data(), data, size);

    static const char *kMembers[] = {"SPIRAL2.DDS", "HELP\\PANEL.DDS", "A", ""};
    for (const char *member : kMembers) {
        Stream s(archive);
        DynArray<uint8_t> out(0, 64, 1);
        readArchiveMember(s, ByteString(member), out);
    }

    // The path functions on the input taken as text.
    ByteString text((const char *)data, (int32_t)(size < 256 ? size : 256));
    int32_t fields = fieldCount(text, '|');
    for (int32_t i = 0; i <= fields && i < 8; ++i)
        field(text, i, '|');

    if (size && (data[size - 1] & 1)) {
        static std::string path = "/tmp/vx_fuzz_zip_" + std::to_string(getpid()) + ".zip";
        FILE *f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
            DynArray<uint8_t> out(0, 64, 1);
            loadFile((path + "|spiral2.dds").c_str(), out);
            loadFile((path + "||a").c_str(), out);
        }
    }
    return 0;
}
