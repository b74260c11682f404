/*
 * Builds, in memory, named byte sequences that are not whole D88 images. Small append helpers lay
 * down little- and big-endian fields, checksums and stored deflate blocks; the archive and picture
 * builders join these into zip, gzip and PNG files with matching lengths and checksums. One
 * function gathers the samples into a list and another picks one by name. No state is kept between
 * calls.
 */
#include "wrong_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace wrongfiles {

namespace {

using testimage::Bytes;

// Covers the half-open range from `from` to `to`, so a PNG chunk can be summed where it lies in
// the output. An empty range gives 0.
std::uint32_t Crc32(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction wraps to all ones when the low bit is set and to zero otherwise, so
            // the polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// `more` must not be `bytes` itself: a vector may not insert its own range.
void Append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

void AppendText(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

void AppendU16Le(Bytes& bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32Le(Bytes& bytes, std::uint32_t value) {
    AppendU16Le(bytes, value & 0xFFFFu);
    AppendU16Le(bytes, value >> 16);
}

void AppendU32Be(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The same bytes on every run and every system.
Bytes RandomBytes(std::size_t count, std::uint32_t seed) {
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same everywhere; the
        // top byte is taken because the low bits of such a generator repeat soonest.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// The dump a person meant to give, stored inside the archives below.
Bytes Dump() { return testimage::MasterDisk(5).ToCompactImage().Serialize(); }

// Whole lines are added until 2,000 bytes are reached: 63 lines of 32 bytes, 2,016 in all.
Bytes Text() {
    Bytes bytes;
    while (bytes.size() < 2000) {
        AppendText(bytes, "root:x:0:0:root:/root:/bin/bash\n");
    }
    return bytes;
}

// The dump stored (not compressed) in a zip, as an archiver keeps a file
// that does not shrink: a local header, the name, the bytes, then the
// central directory.
Bytes Zip() {
    const Bytes dump = Dump();
    const std::string name = "disks.d88";
    const std::uint32_t crc = Crc32(dump, 0, dump.size());
    const auto size = static_cast<std::uint32_t>(dump.size());
    Bytes zip;
    AppendU32Le(zip, 0x04034B50u);
    for (unsigned field : {20u, 0u, 0u, 0x6000u, 0x5A21u}) {  // version, flags, stored, time, date
        AppendU16Le(zip, field);
    }
    AppendU32Le(zip, crc);
    // Compressed and uncompressed size are equal because the data is stored.
    AppendU32Le(zip, size);
    AppendU32Le(zip, size);
    AppendU16Le(zip, static_cast<unsigned>(name.size()));
    AppendU16Le(zip, 0);
    AppendText(zip, name);
    Append(zip, dump);
    // The directory starts after the 30-byte local header, the 9-byte name and the dump, so at 39
    // plus the dump's size.
    const auto directory = static_cast<std::uint32_t>(zip.size());
    AppendU32Le(zip, 0x02014B50u);
    for (unsigned field : {20u, 20u, 0u, 0u, 0x6000u, 0x5A21u}) {
        AppendU16Le(zip, field);
    }
    AppendU32Le(zip, crc);
    AppendU32Le(zip, size);
    AppendU32Le(zip, size);
    for (unsigned field : {static_cast<unsigned>(name.size()), 0u, 0u, 0u, 0u}) {
        AppendU16Le(zip, field);
    }
    AppendU32Le(zip, 0);
    // Offset of the local header: 0, as the archive begins with it.
    AppendU32Le(zip, 0);
    AppendText(zip, name);
    // Taken before the end record is appended, or that record would be counted in the directory's
    // size.
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    AppendU32Le(zip, 0x06054B50u);
    for (unsigned field : {0u, 0u, 1u, 1u}) {
        AppendU16Le(zip, field);
    }
    AppendU32Le(zip, directorySize);
    AppendU32Le(zip, directory);
    AppendU16Le(zip, 0);
    return zip;
}

// Deflate's stored blocks, each at most 65,535 bytes.
void AppendStoredBlocks(Bytes& out, const Bytes& data) {
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(65535, data.size() - at);
        // 1 marks the last block. For 70,000 bytes the blocks hold 65,535 (marked 0) and 4,465
        // (marked 1); empty data still gets one empty last block, since the loop tests at its end.
        out.push_back(at + length == data.size() ? 1 : 0);
        AppendU16Le(out, static_cast<unsigned>(length));
        // The length's complement, which a decoder checks against the length.
        AppendU16Le(out, static_cast<unsigned>(~length & 0xFFFFu));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < data.size());
}

// The dump as gzip writes it with its name.
Bytes Gzip() {
    const Bytes dump = Dump();
    // The fourth byte, 0x08, announces a file name, which is why the name and its closing zero
    // follow.
    Bytes gzip = {0x1F, 0x8B, 0x08, 0x08, 0x00, 0x5E, 0x21, 0x5A, 0x00, 0x03};
    AppendText(gzip, "disks.d88");
    gzip.push_back(0);
    AppendStoredBlocks(gzip, dump);
    AppendU32Le(gzip, Crc32(dump, 0, dump.size()));
    AppendU32Le(gzip, static_cast<std::uint32_t>(dump.size()));
    return gzip;
}

// The length counts the data alone, while the checksum covers type and data.
void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
    AppendU32Be(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    AppendText(png, type);
    Append(png, data);
    AppendU32Be(png, Crc32(png, start, png.size()));
}

// Both sums are reduced at each step, so they cannot overflow. The single byte 5 gives a = 6 and b
// = 6, hence 0x00060006.
std::uint32_t Adler32(const Bytes& bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A picture of 32 by 32 pixels of noise, in colour: its header's bytes 26
// and 27 (compression and filter method, both 0) pass for a D88 header's.
Bytes Png() {
    constexpr std::uint32_t SIDE = 32;
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    AppendU32Be(header, SIDE);
    AppendU32Be(header, SIDE);
    // Signature, chunk length and type fill bytes 0 to 15 and the two sides 16 to 23, so these
    // five land on 24 to 28.
    Append(header, {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, not interlaced
    AppendChunk(png, "IHDR", header);
    Bytes rows;
    for (std::uint32_t y = 0; y < SIDE; ++y) {
        rows.push_back(0);  // no filter
        Append(rows, RandomBytes(3 * SIDE, 77 + y));
    }
    Bytes compressed = {0x78, 0x01};
    AppendStoredBlocks(compressed, rows);
    // Summed over the rows before they were wrapped in blocks, and big-endian, unlike gzip's
    // trailer.
    AppendU32Be(compressed, Adler32(rows));
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return png;
}

// Shorter than the 688 bytes of a D88 header; the dump must hold at least 500 bytes.
Bytes CutHeader() {
    const Bytes dump = Dump();
    return Bytes(dump.begin(), dump.begin() + 500);
}

}  // namespace

std::vector<WrongFile> WrongFiles() {
    return {{"text", Text()},
            {"random bytes", RandomBytes(8192, 2027)},
            {"zeros", Bytes(8192, 0)},
            {"a zip", Zip()},
            {"a gzip file", Gzip()},
            {"a PNG picture", Png()},
            {"a header cut short", CutHeader()}};
}

// Builds the whole list on each call, so the match can be moved out. An unknown name gives empty
// bytes.
testimage::Bytes WrongFileBytes(const std::string& what) {
    for (WrongFile& file : WrongFiles()) {
        if (file.what == what) {
            return std::move(file.bytes);
        }
    }
    return {};
}

}  // namespace wrongfiles
