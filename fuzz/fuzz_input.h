// What the fuzz targets share: the input as a file of exactly its size, the
// call arguments drawn from its bytes, and a check that aborts, so that
// libFuzzer (or the replay main) reports the input.
#ifndef D88CUT_FUZZ_FUZZ_INPUT_H
#define D88CUT_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzing {

// A folder for the files of a run: a file system in memory where there is
// one (/dev/shm), so that no input costs a disk write; the temporary folder
// otherwise. Decided once per process.
std::filesystem::path ScratchRoot();

// Makes a folder of this process's own in ScratchRoot(), named `prefix`
// and the process ID, and works in it from now on.
void WorkInScratchFolder(const std::string& prefix);

// Writes the input to a file of this process's own in ScratchRoot().
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size);
    const char* Path() const { return path.c_str(); }

private:
    std::string path;
};

// Arguments taken from the input's last bytes backwards, so that a mutation
// of the image's tail also changes the calls made on it.
class ArgumentSource {
public:
    ArgumentSource(const std::uint8_t* bytes, std::size_t length) : data(bytes), size(length) {}
    int Byte();
    // A value from `low` to `high`, both included.
    int Range(int low, int high);
    // A buffer length: mostly small or sector-sized, sometimes past a 64 KiB
    // buffer, sometimes negative.
    int Length();

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t taken = 0;
};

void Check(bool condition, const char* what);

// A file's bytes, and a file written whole.
std::vector<std::uint8_t> ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace fuzzing

#endif
