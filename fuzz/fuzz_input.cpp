/*
 * Turns one fuzz input into a file on disk and a sequence of numbers, and reads and writes whole
 * files. The input file and the working folder carry the process ID in their names, so parallel
 * processes do not collide. A failed write aborts through the shared check, while a failed open
 * for reading just yields no bytes.
 */
#include "fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzzing {

std::filesystem::path ScratchRoot() {
    static const std::filesystem::path root = [] {
        std::error_code ignored;
        const std::filesystem::path memory = "/dev/shm";
        // The error_code overload makes a missing folder false instead of an exception.
        if (std::filesystem::is_directory(memory, ignored) && ::access(memory.c_str(), W_OK) == 0) {
            return memory;
        }
        return std::filesystem::temp_directory_path();
    }();
    return root;
}

void WorkInScratchFolder(const std::string& prefix) {
    const std::filesystem::path dir = ScratchRoot() / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
}

InputFile::InputFile(const std::uint8_t* data, std::size_t size)
    : path((ScratchRoot() / ("d88fuzz-" + std::to_string(::getpid()) + ".d88")).string()) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "the input file can be created");
    Check(size == 0 || std::fwrite(data, 1, size, file) == size, "the input file is written");
    // Closing flushes buffered bytes, so a full disk may show only here.
    Check(std::fclose(file) == 0, "the input file is closed");
}

int ArgumentSource::Byte() {
    if (size == 0) {
        return 0;
    }
    // With size 4 the indexes run 3, 2, 1, 0, then 3 again, so the bytes never run out.
    const std::uint8_t value = data[size - 1 - taken % size];
    ++taken;
    return value;
}

int ArgumentSource::Range(int low, int high) {
    const auto span = static_cast<unsigned>(high - low) + 1u;
    const unsigned value = static_cast<unsigned>(Byte()) << 8 | static_cast<unsigned>(Byte());
    // For -1 to 2 the span is 4, and a drawn 4615 leaves 3, giving 2.
    return low + static_cast<int>(value % span);
}

int ArgumentSource::Length() {
    // The first byte picks the case; case 1 gives 128, 256, 512 or 1024. An empty input yields 0.
    switch (Byte() % 5) {
    case 0: return Byte();
    case 1: return 128 << (Byte() % 4);
    case 2: return Range(0, 70000);
    case 3: return 65536 + Byte();
    default: return -Byte();
    }
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Callers cannot tell a missing file from an empty one.
    if (file == nullptr) {
        return bytes;
    }
    // Unbuffered, into a block of our own: each read goes straight to it.
    std::setvbuf(file, nullptr, _IONBF, 0);
    static std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

void WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "a file of the target can be created");
    Check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "a file of the target is written");
    Check(std::fclose(file) == 0, "a file of the target is closed");
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzzing
