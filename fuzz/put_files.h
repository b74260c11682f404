// The files of a cut or of a folder, as fuzz_put holds them in memory.
#ifndef D88CUT_FUZZ_PUT_FILES_H
#define D88CUT_FUZZ_PUT_FILES_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d88builder.h"

namespace fuzzing {

using testimage::Bytes;

// The files of a cut, or of a folder: for each name a cut of the title's
// master disk gives, whether there is such a file and its bytes. Kept from
// one input to the next, so that the bytes cost no allocation once grown.
class Files {
public:
    static constexpr int NAMES = 2 + 2 * testimage::MasterDisk::ITEMS;

    // The place of `name` among the names, or -1 when no cut gives it.
    static int PlaceOf(const std::string& name);
    static const std::string& NameAt(int place) { return Names()[static_cast<std::size_t>(place)]; }

    void Clear() { present.fill(false); }
    void Put(int place, const std::uint8_t* bytes, std::size_t size);
    void Remove(int place) { present[static_cast<std::size_t>(place)] = false; }
    const Bytes* Find(int place) const;
    Bytes& At(int place) { return bytes[static_cast<std::size_t>(place)]; }
    int Count() const { return static_cast<int>(std::count(present.begin(), present.end(), true)); }
    // The place of the file that `n` other files come before.
    int NthPlace(int n) const;
    bool operator==(const Files& other) const;

private:
    static const std::vector<std::string>& Names();

    std::array<bool, NAMES> present{};
    std::array<Bytes, NAMES> bytes;
};

}  // namespace fuzzing

#endif
