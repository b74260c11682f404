/*
 * Returns the first row of DISK_LABELS that matches; the length is tested first, so bytes not
 * delivered are never compared.
 */
#include "disk/labels.h"

#include <cstring>

const DiskLabel* RecognizeLabel(const std::uint8_t* sector, int delivered) {
    for (const DiskLabel& label : DISK_LABELS) {
        if (delivered >= label.comparedBytes &&
            std::memcmp(sector, label.text, static_cast<std::size_t>(label.comparedBytes)) == 0) {
            return &label;
        }
    }
    return nullptr;
}
