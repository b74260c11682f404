/*
 * Keeps files in fixed places, one for each name in cut order. PlaceOf turns a name into its
 * place, Put fills the place, and Find and NthPlace look among the filled ones. A presence flag
 * decides whether a place counts, so bytes left there by an earlier input are ignored.
 */
#include "put_files.h"

#include <unordered_map>

namespace fuzzing {

using testimage::MasterDisk;

// The names in cut order, from the builder's own statement of them.
const std::vector<std::string>& Files::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"DRIVER", "EFFECT"};
        // The series alternate, so MA001 has place 2, MB001 place 3 and MB030 place 61.
        for (int j = 0; j < MasterDisk::ITEMS; ++j) {
            all.push_back(MasterDisk::ItemName(MasterDisk::MA.name, j));
            all.push_back(MasterDisk::ItemName(MasterDisk::MB.name, j));
        }
        return all;
    }();
    return names;
}

int Files::PlaceOf(const std::string& name) {
    static const std::unordered_map<std::string, int> places = [] {
        std::unordered_map<std::string, int> all;
        for (int place = 0; place < NAMES; ++place) {
            all.emplace(NameAt(place), place);
        }
        return all;
    }();
    const auto found = places.find(name);
    return found == places.end() ? -1 : found->second;
}

void Files::Put(int place, const std::uint8_t* from, std::size_t size) {
    present[static_cast<std::size_t>(place)] = true;
    bytes[static_cast<std::size_t>(place)].assign(from, from + size);
}

// Accepts the -1 that PlaceOf gives for an unknown name; any other place must be below NAMES.
const Bytes* Files::Find(int place) const {
    const auto at = static_cast<std::size_t>(place);
    return place >= 0 && present[at] ? &bytes[at] : nullptr;
}

// Needs 0 <= n < Count(), since the loop has no other end. With places 0 and 3 filled, n = 1 gives
// 3.
int Files::NthPlace(int n) const {
    for (int place = 0;; ++place) {
        if (present[static_cast<std::size_t>(place)] && n-- == 0) {
            return place;
        }
    }
}

// An empty file and an absent one differ.
bool Files::operator==(const Files& other) const {
    for (int place = 0; place < NAMES; ++place) {
        const Bytes* mine = Find(place);
        const Bytes* theirs = other.Find(place);
        if ((mine == nullptr) != (theirs == nullptr) || (mine != nullptr && *mine != *theirs)) {
            return false;
        }
    }
    return true;
}

}  // namespace fuzzing
