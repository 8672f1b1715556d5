// Runs a fuzz target's corpus once, input by input, without libFuzzer: the sanitizer build links
// the targets against this main so that `make test` replays the corpora with the compiler and the
// libraries it has already built. `make fuzz` still fuzzes with libFuzzer (scripts/fuzz).
//   fuzz_NAME_replay FOLDER_OR_FILE...
// Fails, naming the input, on a sanitizer report (the runtime ends the process) or when the
// process has grown past 1 GiB, the limit the libFuzzer runs use.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr long kLimitKiB = 1024L * 1024;

std::vector<std::filesystem::path> inputsOf(const char *argument) {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path path(argument);
    if (std::filesystem::is_directory(path)) {
        for (const auto &entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(path);
    }
    return inputs;
}

} // namespace

int main(int argc, char **argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto &input : inputsOf(argv[i])) {
            std::ifstream file(input, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
            std::fprintf(stderr, "replaying %s\n", input.c_str());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            if (usage.ru_maxrss > kLimitKiB) {
                std::fprintf(stderr, "%s took the process to %ld MiB\n", input.c_str(),
                             usage.ru_maxrss / 1024);
                return 1;
            }
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
