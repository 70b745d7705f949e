// The test suite's form of a fuzz target: the target's entry point run on every kept input
// (the files and folders named on the command line, else the target's own kept inputs and
// fixtures, FUZZ_INPUTS, parted by '|'; folders read to any depth, in name order).
// Built in place of libFuzzer's driver, with the ordinary compiler, so that every input that
// once found a fault, and the fixtures the target starts from, run at each test run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> places(argv + 1, argv + argc);
    if (places.empty()) {
        const std::string kept = FUZZ_INPUTS;
        for (size_t start = 0, end; start <= kept.size(); start = end + 1) {
            end = kept.find('|', start);
            if (end == std::string::npos)
                end = kept.size();
            if (end > start)
                places.push_back(kept.substr(start, end - start));
        }
    }
    std::vector<fs::path> inputs;
    for (const std::string& place : places) {
        const fs::path where(place);
        std::error_code error;
        if (fs::is_directory(where, error)) {
            for (const auto& entry : fs::recursive_directory_iterator(where))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(where, error)) {
            inputs.push_back(where);
        } else {
            std::fprintf(stderr, "no such input: %s\n", place.c_str());
            return 1;
        }
    }
    // A corpus that went missing must not pass as a target that found nothing.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Named first, so that a crash or a failed check shows which input it was.
        std::fprintf(stderr, "%s\n", input.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
