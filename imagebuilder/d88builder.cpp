/*
 * Builds D88 disk images in memory for tests and fuzz seeds, and turns them into the bytes of an
 * image file. A master disk starts as one flat run of bytes filled from a seed, over which the
 * label and the item tables are written; its sectors are then cut into the track records of a
 * DiskImage. The other makers fill a DiskImage directly. Callers may then alter records or set
 * overrides, and Serialize lays everything out last, so that damage to fields and structure lands
 * exactly as asked.
 */
#include "d88builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <utility>

namespace testimage {

// Only the low 16 bits are kept: 65536 is stored as 0. PutU32Le builds on this, low half first.
void PutU16Le(std::uint8_t* p, unsigned value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutU32Le(std::uint8_t* p, std::uint32_t value) {
    PutU16Le(p, value & 0xFFFF);
    PutU16Le(p + 2, value >> 16);
}

// Gives the first record in image order whose R matches; C, H and N are not compared. The pointer
// leads into the track's vector, so adding or removing records there can invalidate it.
SectorRecord* DiskImage::Find(int track, int r) {
    auto it = tracks.find(track);
    if (it == tracks.end()) {
        return nullptr;
    }
    for (SectorRecord& record : it->second) {
        if (record.r == r) {
            return &record;
        }
    }
    return nullptr;
}

// Takes out every copy of the sector. The track itself stays in the map, even with no records
// left. A track that has no entry makes at() throw.
void DiskImage::Remove(int track, int r) {
    auto& records = tracks.at(track);
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [r](const SectorRecord& s) { return s.r == r; }),
                  records.end());
}

void DiskImage::ReplaceCopies(int track, int r, const std::vector<SectorRecord>& copies) {
    auto& records = tracks.at(track);
    const auto first = std::find_if(records.begin(), records.end(), [r](const SectorRecord& s) { return s.r == r; });
    // Kept as an index because Remove invalidates iterators. The records before the first match
    // survive, so the index still marks the same spot; with no match it equals the size and the
    // copies are appended.
    const auto at = first - records.begin();
    Remove(track, r);
    records.insert(records.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(records.size())),
                   copies.begin(), copies.end());
}

static std::size_t RecordsSize(const std::vector<SectorRecord>& records) {
    std::size_t size = 0;
    for (const SectorRecord& record : records) {
        size += 16 + record.data.size();
    }
    return size;
}

// Sums the tracks laid down earlier, walking the map as Serialize does, so both must change
// together. An absent track gives 0, the same as an unused table entry.
std::uint32_t DiskImage::TrackStart(int index) const {
    std::size_t offset = HEADER_SIZE;
    for (const auto& [track, records] : tracks) {
        if (track == index) {
            return static_cast<std::uint32_t>(offset);
        }
        offset += RecordsSize(records);
    }
    return 0;
}

Bytes DiskImage::Serialize() const {
    Bytes out(HEADER_SIZE, 0);
    std::size_t size = HEADER_SIZE + tail.size();
    for (const auto& entry : tracks) {
        size += RecordsSize(entry.second);
    }
    out.reserve(size);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 17), out.begin());
    out[27] = mediaType;
    for (const auto& [track, records] : tracks) {
        if (track >= 0 && track < TRACKS) {
            // The output's size at this moment is where the track's first record will begin. A
            // track emptied by Remove still gets an entry, pointing at whatever follows it.
            PutU32Le(&out[32 + 4 * track], static_cast<std::uint32_t>(out.size()));
        }
        for (const SectorRecord& record : records) {
            std::uint8_t header[16] = {record.c, record.h, record.r, record.n};
            PutU16Le(header + 4, record.sectorCount.value_or(records.size()));
            header[8] = record.status;
            // An override changes only the length field; the data below is written whole, so
            // TrackStart's sums stay right.
            PutU16Le(header + 14, record.dataLength.value_or(record.data.size()));
            out.insert(out.end(), header, header + 16);
            out.insert(out.end(), record.data.begin(), record.data.end());
        }
    }
    out.insert(out.end(), tail.begin(), tail.end());
    // Applied after the tracks, so that an override wins over the true offset and can also fill
    // the entry of a track without records.
    for (const auto& [track, offset] : trackOffsetOverrides) {
        PutU32Le(&out[32 + 4 * track], offset);
    }
    PutU32Le(&out[28], sizeField.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

// The numbers are narrowed to a byte each. The data size is taken from the argument alone and
// never derived from N, so the two may disagree.
SectorRecord Record(int c, int h, int r, int n, int size, std::uint8_t fill) {
    SectorRecord record;
    record.c = static_cast<std::uint8_t>(c);
    record.h = static_cast<std::uint8_t>(h);
    record.r = static_cast<std::uint8_t>(r);
    record.n = static_cast<std::uint8_t>(n);
    record.data.assign(static_cast<std::size_t>(size), fill);
    return record;
}

// Appends after records already there: first 6 and count 65 add R 6 to 70.
void AddSectors(DiskImage& image, int track, int c, int h, int first, int count, int n,
                int size, std::uint8_t fill) {
    auto& records = image.Track(track);
    for (int r = first; r < first + count; ++r) {
        records.push_back(Record(c, h, r, n, size, fill));
    }
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one check covers both open
    // and write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

MasterDisk::MasterDisk(std::uint32_t seed)
    : logical(static_cast<std::size_t>(TRACK_COUNT) * SECTORS_PER_TRACK * SECTOR_SIZE) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    // The whole disk is filled before the label and tables overwrite parts of it. The item sizes
    // come from the same generator afterwards, so one more draw here would change every table for
    // a given seed.
    for (auto& b : logical) {
        b = static_cast<std::uint8_t>(byte(random));
    }
    SetLabel(MASTER_LABEL_TEXT);
    // Items laid end to end after the table, some of them empty.
    for (const Area* area : {&MA, &MB}) {
        std::uniform_int_distribution<int> size(0, 1700);
        int offset = 4 * ITEMS;
        for (int j = 0; j < ITEMS; ++j) {
            // Items 3, 10, 17 and so on are empty; they draw no number and share their offset with
            // the next item.
            const int itemSize = j % 7 == 3 ? 0 : size(random);
            SetItem(*area, j, {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(itemSize)});
            offset += itemSize;
        }
    }
}

// Writes no terminator of its own: without byteAfter, the byte behind the text keeps its earlier
// value.
void MasterDisk::SetLabel(const std::string& text, std::optional<std::uint8_t> byteAfter) {
    const auto start = static_cast<std::size_t>(LABEL.Start());
    std::copy(text.begin(), text.end(), logical.begin() + static_cast<std::ptrdiff_t>(start));
    if (byteAfter) {
        logical[start + text.size()] = *byteAfter;
    }
}

// Throws past the end of the whole disk, but not past the end of the area.
std::uint8_t* MasterDisk::At(const Area& area, int offset) {
    return &logical.at(static_cast<std::size_t>(area.Start() + offset));
}

// An entry is four bytes, offset then size: item 2 fills bytes 8 to 11. Nothing is checked against
// the area, so entries may reach outside it.
void MasterDisk::SetItem(const Area& area, int j, Item item) {
    PutU16Le(At(area, 4 * j), item.offset);
    PutU16Le(At(area, 4 * j + 2), item.size);
}

MasterDisk::Item MasterDisk::GetItem(const Area& area, int j) const {
    const std::uint8_t* p = &logical.at(static_cast<std::size_t>(area.Start() + 4 * j));
    return {static_cast<std::uint16_t>(p[0] | p[1] << 8),
            static_cast<std::uint16_t>(p[2] | p[3] << 8)};
}

Bytes MasterDisk::AreaBytes(const Area& area) const {
    const auto start = logical.begin() + area.Start();
    return Bytes(start, start + area.length);
}

std::vector<std::pair<std::string, Bytes>> MasterDisk::CutFiles() const {
    std::vector<std::pair<std::string, Bytes>> files = {{"DRIVER", AreaBytes(DRIVER)},
                                                        {"EFFECT", AreaBytes(EFFECT)}};
    for (int j = 0; j < ITEMS; ++j) {
        for (const Area* area : {&MA, &MB}) {
            const Item item = GetItem(*area, j);
            // Both fields are widened to int, so the sum cannot wrap: 65000 + 1000 gives 66000 and
            // throws.
            if (item.offset + item.size > 65536) {
                throw std::runtime_error("an item reaches past its buffer");
            }
            Bytes buffer = AreaBytes(*area);
            // Bytes past the area's length read as zeros, so an item lying beyond the area still
            // yields a file of its full size.
            buffer.resize(65536, 0);
            const auto start = buffer.begin() + item.offset;
            files.emplace_back(ItemName(area->name, j), Bytes(start, start + item.size));
        }
    }
    return files;
}

// Names count from 1: j = 0 gives the series followed by 001.
std::string MasterDisk::ItemName(const char* series, int j) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", series, j + 1);
    return name;
}

DiskImage MasterDisk::ToImage() const {
    DiskImage image;
    image.name = "MASTER";
    for (int t = 0; t < TRACK_COUNT; ++t) {
        for (int r = 1; r <= SECTORS_PER_TRACK; ++r) {
            SectorRecord record = Record(t / 2, t % 2, r, 3, 0, 0);
            // R counts from 1 and the flat bytes from 0, hence r - 1. Track 5 becomes C 2, H 1.
            const auto start = logical.begin() + (t * SECTORS_PER_TRACK + r - 1) * SECTOR_SIZE;
            record.data.assign(start, start + SECTOR_SIZE);
            image.Track(t).push_back(std::move(record));
        }
    }
    return image;
}

DiskImage MasterDisk::ToCompactImage() const {
    const DiskImage whole = ToImage();
    DiskImage image;
    image.name = whole.name;
    for (const Area* area : {&LABEL, &DRIVER, &EFFECT, &MA, &MB}) {
        // Indexing by R - 1 works because ToImage adds each track's records in order from R 1.
        const SectorRecord& record = whole.tracks.at(area->firstTrack).at(static_cast<std::size_t>(area->firstR - 1));
        image.Track(area->firstTrack).push_back(record);
    }
    return image;
}

DiskImage LabelDisk(const std::string& text, std::uint8_t byteAfter, int size) {
    DiskImage image;
    image.name = "LABELLED";
    AddSectors(image, 0, 0, 0, 1, 5, 3, 1024, 0x40);
    const MasterDisk::Area& sector = MasterDisk::LABEL;
    AddSectors(image, sector.firstTrack, sector.C(), sector.H(), 1, 5, 3, 1024, 0);
    Bytes& label = image.Find(sector.firstTrack, sector.firstR)->data;
    std::copy(text.begin(), text.end(), label.begin());
    label[text.size()] = byteAfter;
    // Cut or grown only after the text and the byte behind it are in the full 1024-byte sector; N
    // stays 3 whatever the size.
    label.resize(static_cast<std::size_t>(size));
    return image;
}

DiskImage LongTrackMasterDisk() {
    constexpr int RECORDS = 65535;
    const DiskImage master = MasterDisk(1).ToImage();
    DiskImage disk;
    disk.name = "LONGTRACK";
    auto& track = disk.Track(0);
    std::size_t masterRecords = 0;
    for (const auto& entry : master.tracks) {
        masterRecords += entry.second.size();
    }
    // 65535 is the most the 16-bit sector count can hold. The fillers carry no data, 16 bytes
    // each, and the master disk's records come after them, so a search must walk past all fillers
    // first.
    track.assign(RECORDS - masterRecords, Record(0xFF, 0xFF, 0xFF, 0xFF, 0, 0));
    for (const auto& entry : master.tracks) {
        track.insert(track.end(), entry.second.begin(), entry.second.end());
    }
    for (auto& record : track) {
        record.sectorCount = RECORDS;
    }
    for (int index = 1; index < DiskImage::TRACKS; ++index) {
        // Every other table entry points at the same track, so any index leads to the one long run
        // of records.
        disk.trackOffsetOverrides[index] = disk.TrackStart(0);
    }
    return disk;
}

DiskImage UniformDisk(int cylinders, int sectors, int n, std::uint8_t fill) {
    DiskImage image;
    image.name = "UNIFORM";
    for (int c = 0; c < cylinders; ++c) {
        for (int h = 0; h < 2; ++h) {
            // The size follows N here: 128 bytes for 0, 256 for 1. With 80 cylinders the tracks
            // run from 0 to 159.
            AddSectors(image, 2 * c + h, c, h, 1, sectors, n, 128 << n, fill);
        }
    }
    return image;
}

}  // namespace testimage
