// Runs the fuzz target over files or folders of inputs, for builds without libFuzzer and to
// replay a finding: fuzz_xm_replay INPUT_OR_FOLDER...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Declared here and defined by the fuzz target linked into the same program, which aborts on a
// broken invariant, so a finding shows up as a crash during replay.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int replay_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return 1;
    }
    // An empty file still runs the target, with a size of 0.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s INPUT_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    int failures = 0, replayed = 0;
    for (int i = 1; i < argc; i++) {
        std::error_code error;
        std::filesystem::path arg(argv[i]);
        // With the error code, a path that cannot be checked counts as no folder; it is then
        // opened as a file and, if unreadable, counted as a failure.
        if (std::filesystem::is_directory(arg, error)) {
            // If the folder cannot be opened, the walk yields no entries.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error)) {
                if (!entry.is_regular_file()) continue;
                failures += replay_file(entry.path());
                replayed++;
            }
        } else {
            failures += replay_file(arg);
            replayed++;
        }
    }
    printf("replayed %d inputs, %d unreadable\n", replayed, failures);
    // An empty folder replays nothing and so also exits with 1.
    return failures == 0 && replayed > 0 ? 0 : 1;
}
