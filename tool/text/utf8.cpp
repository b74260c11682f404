#include "text/utf8.h"

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The bytes a lead byte starts, and the range its second byte must fall in
// (narrower after E0, ED, F0 and F4, which keeps out overlong forms,
// surrogates and code points past U+10FFFF); 0 for a byte that leads
// nothing.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

Lead LeadOf(unsigned char byte) {
    if (InRange(byte, 0xC2, 0xDF)) return Lead{2, 0x80, 0xBF};
    if (byte == 0xE0) return Lead{3, 0xA0, 0xBF};
    if (byte == 0xED) return Lead{3, 0x80, 0x9F};
    if (InRange(byte, 0xE1, 0xEF)) return Lead{3, 0x80, 0xBF};
    if (byte == 0xF0) return Lead{4, 0x90, 0xBF};
    if (byte == 0xF4) return Lead{4, 0x80, 0x8F};
    if (InRange(byte, 0xF1, 0xF3)) return Lead{4, 0x80, 0xBF};
    return Lead{0, 0, 0};
}

}  // namespace

Utf8Read ReadUtf8(const unsigned char* bytes, std::size_t left) {
    if (bytes[0] < 0x80) {
        return Utf8Read{bytes[0], 1, true};
    }
    const Lead lead = LeadOf(bytes[0]);
    if (lead.length == 0) {
        return Utf8Read{0, 1, false};
    }
    std::uint32_t codePoint = bytes[0] & (0x7Fu >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        const bool fits = i < left && (i == 1 ? InRange(bytes[i], lead.low, lead.high) : InRange(bytes[i], 0x80, 0xBF));
        if (!fits) {
            return Utf8Read{0, i, false};
        }
        codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
    }
    return Utf8Read{codePoint, lead.length, true};
}
