#include "disk/master_model.h"

#include <algorithm>
#include <cstdlib>

#include "sectorstep.h"

namespace {

d88::RunPosition RunStart(const SectorAddress& start) { return d88::RunPosition{start.Track(), start.c, start.h, start.r}; }

SectorAddress AddressAt(const d88::RunPosition& at, int n) { return SectorAddress{at.c, at.h, at.r, n}; }

// Visits each sector of `area`'s run: visit(address, needed), until it
// returns false.
template <typename Visit>
void WalkArea(const MasterArea& area, const SectorRange& sectors, Visit visit) {
    const SectorAddress& start = area.start;
    d88::WalkRun(RunStart(start), start.SectorSize(), area.length, sectors.first, sectors.last,
                 [&](const d88::RunPosition& at, int needed) { return visit(AddressAt(at, start.n), needed); });
}

}  // namespace

int LoadArea(D88Reader& reader, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer, int length) {
    const SectorAddress& start = area.start;
    reader.SetSectorRange(sectors.first, sectors.last);
    const int delivered = reader.ReadSectors(start.Track(), start.c, start.h, start.r, start.n, buffer, length);
    if (delivered == length) {
        return delivered;
    }
    // Only a short read leaves bytes of an earlier one: clear the span and
    // read it again, as reads of the same image give the same bytes.
    std::fill(buffer, buffer + length, std::uint8_t{0});
    return reader.ReadSectors(start.Track(), start.c, start.h, start.r, start.n, buffer, length);
}

namespace {

SectorCondition ConditionOf(std::uint8_t status) {
    if (d88::StatusIsWhole(status)) {
        return SectorCondition::Whole;
    }
    return d88::StatusKeepsBytes(status) ? SectorCondition::ReadWithErrors : SectorCondition::Missing;
}

std::uint8_t CountOf(int copies) { return static_cast<std::uint8_t>(std::min(copies, 255)); }

// How a sector that is not simply whole came out: missing, read with
// errors, or held twice; `held` is for the caller to fill in.
SectorReading ReadingOf(bool there, const D88Reader::SectorCopies& copies, const SectorAddress& at, int place,
                        int needed) {
    if (!there) {
        return SectorReading{at, place, needed, 0, 0, 0, 0, false, SectorCondition::Missing, 0, 0};
    }
    return SectorReading{at,
                         place,
                         needed,
                         0,
                         copies.status,
                         CountOf(copies.copies),
                         CountOf(copies.copy),
                         copies.wholeCopiesDiffer,
                         ConditionOf(copies.status),
                         0,
                         0};
}

// The copy of the sector that a salvage takes, read into `into`: a copy
// whose bytes are not the sector's gives none.
SectorReading TakeSector(D88Reader& reader, const SectorAddress& at, int place, int needed, std::uint8_t* into) {
    D88Reader::SectorCopies copies{};
    const bool there = reader.ChooseSector(at.Track(), at.c, at.h, at.r, at.n, copies);
    SectorReading reading = ReadingOf(there, copies, at, place, needed);
    reading.held = reading.condition != SectorCondition::Missing ? reader.ReadChosen(copies, into, needed) : 0;
    return reading;
}

// The sector's whole copy in `reader`, or null: its bytes in the reader's
// block, `available` of the `needed`.
const std::uint8_t* WholeBytes(D88Reader& reader, const SectorAddress& at, int needed, int& available) {
    D88Reader::SectorCopies copies{};
    available = 0;
    if (!reader.ChooseSector(at.Track(), at.c, at.h, at.r, at.n, copies) || !d88::StatusIsWhole(copies.status)) {
        return nullptr;
    }
    return reader.ChosenBytes(copies, needed, available);
}

// The first dump after `taken` whose whole copy of the sector holds other
// bytes than the `held` at `bytes`; 0 where none does.
int DifferingDump(const DumpSet& dumps, int taken, const SectorAddress& at, const std::uint8_t* bytes, int held) {
    for (int d = taken + 1; d < dumps.count; ++d) {
        int available = 0;
        const std::uint8_t* other = WholeBytes(*dumps.readers[d], at, held, available);
        if (other != nullptr && (available != held || !std::equal(bytes, bytes + held, other))) {
            return d;
        }
    }
    return 0;
}

// The sector as several dumps give it: the first whole copy among them;
// where none is whole, the first dump's, unless it keeps no bytes and a
// later one does.
SectorReading TakeSectorOfDumps(const DumpSet& dumps, const SectorAddress& at, int place, int needed,
                                std::uint8_t* into) {
    SectorReading first = TakeSector(*dumps.readers[0], at, place, needed, into);
    SectorReading fallback = first;
    for (int d = 0; d < dumps.count; ++d) {
        SectorReading reading = d == 0 ? first : TakeSector(*dumps.readers[d], at, place, needed, into);
        reading.dump = static_cast<std::uint8_t>(d);
        if (reading.condition == SectorCondition::Whole) {
            reading.differingDump = static_cast<std::uint8_t>(DifferingDump(dumps, d, at, into, reading.held));
            return reading;
        }
        if (fallback.condition == SectorCondition::Missing && reading.condition != SectorCondition::Missing) {
            fallback = reading;
        }
    }
    // The bytes standing in `into` are the last dump's: read the chosen
    // one's again.
    const std::uint8_t dump = fallback.dump;
    if (fallback.condition != SectorCondition::Missing) {
        fallback = TakeSector(*dumps.readers[dump], at, place, needed, into);
        fallback.dump = dump;
    }
    return fallback;
}

// A sector read from the copy a salvage takes into `into`, and kept in
// `holes` unless it is simply whole; returns the bytes read.
int TakeOtherCopy(D88Reader& reader, const SectorAddress& at, int place, int needed, std::uint8_t* into,
                  AreaHoles& holes) {
    const SectorReading reading = TakeSector(reader, at, place, needed, into);
    if (reading.condition != SectorCondition::Whole || reading.copies > 1) {
        holes.AddSector(reading);
    }
    return reading.held;
}

// Each sector of the run read through `read(at, place, needed, into)`,
// which gives the bytes that arrived: where they fall short, zeros and a
// hole, since whatever an earlier read left there is no byte of this area.
// Returns the bytes that arrived.
template <typename Read>
int ReadEachSector(const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer, AreaHoles& holes,
                   Read read) {
    int place = 0;
    int arrived = 0;
    WalkArea(area, sectors, [&](const SectorAddress& at, int needed) {
        std::uint8_t* const into = buffer + place;
        const int got = read(at, place, needed, into);
        if (got < needed) {
            std::fill(into + got, into + needed, std::uint8_t{0});
            holes.Add(place + got, needed - got);
        }
        place += needed;
        arrived += got;
        return true;
    });
    return arrived;
}

// Each sector of the run read from its first copy, as a plain read takes
// it. `lastTrack` is where the run ends.
int ReadFirstCopies(D88Reader& reader, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer,
                    AreaHoles& holes, int& lastTrack) {
    return ReadEachSector(area, sectors, buffer, holes,
                          [&](const SectorAddress& at, int, int needed, std::uint8_t* into) {
                              lastTrack = at.Track();
                              return reader.ReadSector(at.Track(), at.c, at.h, at.r, at.n, into, needed);
                          });
}

}  // namespace

int SalvageArea(const DumpSet& dumps, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer,
                AreaHoles& holes) {
    holes.Clear();
    return ReadEachSector(area, sectors, buffer, holes, [&](const SectorAddress& at, int place, int needed, std::uint8_t* into) {
        const SectorReading reading = TakeSectorOfDumps(dumps, at, place, needed, into);
        // A sector whole in the first dump is all a read of one takes; any
        // other is kept, with where it came from.
        const bool fromOther = reading.dump > 0 || reading.differingDump > 0;
        if (reading.condition != SectorCondition::Whole || reading.copies > 1 || fromOther) {
            holes.AddSector(reading);
        }
        holes.anyDumpsDiffer |= reading.differingDump > 0;
        holes.anyFromOtherDumps |= reading.dump > 0 && reading.held > 0;
        return reading.held;
    });
}

DumpLikeness CompareDumps(D88Reader& first, D88Reader& other, const MasterLayout& layout) {
    DumpLikeness likeness{0, 0};
    for (int k = 0; k < layout.areaCount; ++k) {
        WalkArea(layout.areas[k], layout.sectors, [&](const SectorAddress& at, int needed) {
            int fromFirst = 0;
            const std::uint8_t* bytes = WholeBytes(first, at, needed, fromFirst);
            int fromOther = 0;
            const std::uint8_t* theirs = bytes != nullptr ? WholeBytes(other, at, needed, fromOther) : nullptr;
            if (theirs != nullptr) {
                ++likeness.bothWhole;
                // The first reader's block is not touched by the other's read.
                likeness.differing += fromFirst != fromOther || !std::equal(bytes, bytes + fromFirst, theirs) ? 1 : 0;
            }
            return true;
        });
    }
    return likeness;
}

namespace {

// Each sector of the run read from the copy a salvage takes, and kept in
// `holes` where it is not simply whole.
int ReadChosenCopies(D88Reader& reader, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer,
                     AreaHoles& holes) {
    holes.Clear();
    return ReadEachSector(area, sectors, buffer, holes,
                          [&](const SectorAddress& at, int place, int needed, std::uint8_t* into) {
                              return TakeOtherCopy(reader, at, place, needed, into, holes);
                          });
}

}  // namespace

// Most dumps record no damage: the first copies are read as a plain read
// reads them, and only where the reader saw a status that is not whole, or
// a track that may hold a sector twice, is the area read again copy by
// copy.
int SalvageArea(D88Reader& reader, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer,
                AreaHoles& holes) {
    holes.Clear();
    reader.ClearDamageSeen();
    int lastTrack = -1;
    const int arrived = ReadFirstCopies(reader, area, sectors, buffer, holes, lastTrack);
    if (!reader.DamageSeen() && !reader.MayHoldCopies(lastTrack)) {
        return arrived;
    }
    return ReadChosenCopies(reader, area, sectors, buffer, holes);
}

void NoteRunStatuses(const D88Reader::RunNotes& notes, const MasterArea& area, const SectorRange& sectors,
                     AreaHoles& holes) {
    holes.Clear();
    if (notes.count == 0) {
        return;
    }
    int chunk = 0;
    int place = 0;
    int next = 0;
    WalkArea(area, sectors, [&](const SectorAddress& at, int needed) {
        if (next < notes.count && next < D88Reader::MAX_RUN_NOTES && notes.chunks[next] == chunk) {
            const std::uint8_t status = notes.statuses[next++];
            holes.AddSector(SectorReading{at, place, needed, needed, status, 1, 1, false, ConditionOf(status), 0, 0});
        }
        ++chunk;
        place += needed;
        return next < notes.count && next < D88Reader::MAX_RUN_NOTES;
    });
}

MasterModel::MasterModel(D88Reader& diskReader, const MasterLayout& masterLayout, const AreaStorage& storage,
                         bool salvage)
    : reader(diskReader), layout(masterLayout), salvaging(salvage && storage.holes != nullptr), wholeCount(0), seriesCount(0), wholeAreas{}, seriesAreas{}, areas{} {
    for (int k = 0; k < layout.areaCount; ++k) {
        if (layout.areas[k].use == AreaUse::WholeFile) {
            wholeAreas[wholeCount++] = k;
        } else {
            seriesAreas[seriesCount++] = k;
        }
    }
    // Storage short of a buffer is a fault of the caller's: stopped here,
    // before an area is read past it.
    if (storage.count < (storage.onePerArea ? layout.areaCount : std::max(seriesCount, 1))) {
        std::abort();
    }
    for (int k = 0; k < layout.areaCount; ++k) {
        const int buffer = storage.onePerArea ? k : BufferOf(k);
        AreaHoles* holes = storage.holes != nullptr ? &storage.holes[buffer] : nullptr;
        areas[k] = AreaState{&layout.areas[k], storage.buffers[buffer], -1, holes};
    }
}

// The rule of shared buffers: whole-file areas and the first series in
// buffer 0, series k in buffer k.
int MasterModel::BufferOf(int area) const {
    for (int s = 0; s < seriesCount; ++s) {
        if (seriesAreas[s] == area) {
            return s;
        }
    }
    return 0;
}

WalkEnd MasterModel::ForEach(FileSink& sink) {
    bool reached = true;
    const bool allGiven = GiveWholeFiles(sink) && ReadSeries(sink, reached) && GiveItems(sink, reached);
    if (!reached) {
        return WalkEnd::ItemsNotReached;
    }
    return allGiven ? WalkEnd::EveryFile : WalkEnd::EndedBySink;
}

// Each whole-file area read, then its file given.
bool MasterModel::GiveWholeFiles(FileSink& sink) {
    for (int w = 0; w < wholeCount; ++w) {
        const int area = wholeAreas[w];
        if (!sink.Area(area, Held(area))) {
            return false;
        }
        const CutFile file = WholeFile(area);
        if (!sink.File(file, BytesOf(file))) {
            return false;
        }
    }
    return true;
}

// Every series read. A plain cut reaches no item past a series' area that
// delivered nothing: it stops there, or `reached` says so to a sink that
// goes on.
bool MasterModel::ReadSeries(FileSink& sink, bool& reached) {
    for (int s = 0; s < seriesCount; ++s) {
        const AreaState& state = Held(seriesAreas[s]);
        if (!sink.Area(seriesAreas[s], state)) {
            return false;
        }
        if (reached && !salvaging && state.delivered <= 0) {
            reached = false;
            if (!sink.Stopped()) {
                return false;
            }
        }
    }
    return true;
}

// The items a number at a time: MA001, MB001, MA002, ...
bool MasterModel::GiveItems(FileSink& sink, bool reached) {
    for (int item = 0; item < layout.itemsPerSeries; ++item) {
        for (int s = 0; s < seriesCount; ++s) {
            const CutFile file = ItemFile(seriesAreas[s], item, reached);
            if (!sink.File(file, BytesOf(file))) {
                return false;
            }
        }
    }
    return true;
}

const AreaState& MasterModel::Held(int area) { return areas[area].delivered >= 0 ? areas[area] : Read(area); }

const std::uint8_t* MasterModel::BytesOf(const CutFile& file) const {
    return file.state == FileState::Cut ? areas[file.area].bytes + file.offset : nullptr;
}

const AreaState& MasterModel::Read(int area) {
    AreaState& state = areas[area];
    if (salvaging && dumps != nullptr && dumps->count > 1) {
        state.delivered = SalvageArea(*dumps, *state.area, layout.sectors, state.bytes, *state.holes);
    } else if (salvaging) {
        state.delivered = SalvageArea(reader, *state.area, layout.sectors, state.bytes, *state.holes);
    } else {
        reader.ClearDamageSeen();
        state.delivered = LoadArea(reader, *state.area, layout.sectors, state.bytes, state.area->length);
        if (state.holes != nullptr) {
            NoteRunStatuses(reader.GetRunNotes(), *state.area, layout.sectors, *state.holes);
        }
    }
    for (int k = 0; k < layout.areaCount; ++k) {
        if (k != area && areas[k].bytes == state.bytes) {
            areas[k].delivered = -1;
        }
    }
    return state;
}

CutFile MasterModel::WholeFile(int area) const {
    const AreaState& state = areas[area];
    CutFile file{NameOfArea(*state.area), area, -1, 0, state.area->length, state.area->length, FileState::Cut, 0, 0, 0, 0, false};
    if (salvaging) {
        SalvagedProblems(state, file);
    } else if (state.delivered <= 0) {
        file.state = FileState::NotCut;
    } else if (state.delivered < state.area->length) {
        file.problems = AREA_SHORT;
    }
    return file;
}

CutFile MasterModel::ItemFile(int area, int item, bool reached) const {
    const AreaState& state = areas[area];
    const ItemEntry entry = ReadItemEntry(state.bytes, item);
    const int length = ItemBytesInBuffer(entry);
    const int end = entry.offset + length;
    CutFile file{NameOfItem(*state.area, item), area, item, entry.offset, length, entry.size, FileState::Cut, 0, 0, 0, 0, false};
    if (!reached) {
        file.state = FileState::NotReached;
        return file;
    }
    if (salvaging) {
        if (state.holes->MissingIn(static_cast<int>(ITEM_ENTRY_SIZE) * item, static_cast<int>(ITEM_ENTRY_SIZE)) > 0) {
            file.state = FileState::NoTableEntry;
            return file;
        }
        SalvagedProblems(state, file);
    } else if (state.delivered < state.area->length && end > state.delivered) {
        file.problems |= AREA_SHORT;
    }
    if (end > state.area->length) {
        file.problems |= PAST_AREA;
        file.pastArea = salvaging ? end - std::max(entry.offset, state.area->length) : 0;
    }
    if (length < entry.size) {
        file.problems |= ITEM_CUT;
    }
    return file;
}

// The bytes of the file inside its area that a salvage found no bytes for.
void MasterModel::SalvagedProblems(const AreaState& state, CutFile& file) const {
    file.salvaged = true;
    if (state.holes->count == 0 && state.holes->damagedCount == 0) {
        return;
    }
    const int inArea = std::min(file.offset + file.size, state.area->length) - file.offset;
    file.missing = inArea > 0 ? state.holes->MissingIn(file.offset, inArea) : 0;
    file.withErrors = inArea > 0 ? state.holes->ErrorBytesIn(file.offset, inArea) : 0;
    if (file.missing > 0) {
        file.problems |= AREA_SHORT;
    }
    if (file.withErrors > 0) {
        file.problems |= READ_ERRORS;
    }
}

// A sector as a plain read takes it: its first match. Its copies are
// counted only where its track may hold one twice.
SectorLack MasterModel::FirstMatch(const SectorAddress& at, int needed) {
    D88Reader::RecordPlace place{};
    if (!reader.LocateSector(at.Track(), at.c, at.h, at.r, at.n, place)) {
        return SectorLack{at, 0, needed, 0, 0, 0, 0};
    }
    const int held = std::min(place.dataLength, needed);
    D88Reader::SectorCopies copies{1, 1, place.status, false, -1};
    if (reader.MayHoldCopies(at.Track())) {
        reader.ChooseSector(at.Track(), at.c, at.h, at.r, at.n, copies);
    }
    return SectorLack{at, held, needed, copies.copies, 1, place.status, 0};
}

// A sector as a salvage takes it from `reader`: its first whole copy, else
// its first.
SectorLack MasterModel::ChosenCopy(D88Reader& from, const SectorAddress& at, int needed) {
    D88Reader::SectorCopies copies{};
    D88Reader::RecordPlace place{};
    if (!from.ChooseSector(at.Track(), at.c, at.h, at.r, at.n, copies) || !from.LocateChosen(copies, place)) {
        return SectorLack{at, 0, needed, 0, 0, 0, 0};
    }
    const int held = d88::StatusKeepsBytes(copies.status) ? std::min(place.dataLength, needed) : 0;
    return SectorLack{at, held, needed, copies.copies, copies.copy, copies.status, 0};
}

// A sector as a salvage of several dumps takes it: the first whole copy
// among them; where none is whole, the first dump's, unless it keeps no
// bytes and a later one does.
SectorLack MasterModel::ChosenCopyOfDumps(const SectorAddress& at, int needed) {
    const auto keepsBytes = [](const SectorLack& lack) { return lack.copies > 0 && d88::StatusKeepsBytes(lack.status); };
    SectorLack taken = ChosenCopy(*dumps->readers[0], at, needed);
    for (int d = 1; d < dumps->count && !(taken.copies > 0 && d88::StatusIsWhole(taken.status)); ++d) {
        SectorLack lack = ChosenCopy(*dumps->readers[d], at, needed);
        lack.from = d;
        const bool whole = lack.copies > 0 && d88::StatusIsWhole(lack.status);
        if (whole || (!keepsBytes(taken) && keepsBytes(lack))) {
            taken = lack;
        }
    }
    return taken;
}

void MasterModel::Survey(int area, AreaSurvey& survey, bool everySector) {
    survey.lackCount = 0;
    WalkArea(layout.areas[area], layout.sectors, [&](const SectorAddress& at, int needed) {
        const SectorLack lack = !salvaging                             ? FirstMatch(at, needed)
                                : dumps != nullptr && dumps->count > 1 ? ChosenCopyOfDumps(at, needed)
                                                                       : ChosenCopy(reader, at, needed);
        if (everySector || lack.held < needed || lack.copies > 1 || lack.ReadWithError()) {
            survey.lacks[survey.lackCount++] = lack;
        }
        return survey.lackCount < MAX_AREA_SECTORS;
    });
}

int MasterModel::LocateSectors(int area, SectorSpan* spans) {
    int count = 0;
    WalkArea(layout.areas[area], layout.sectors, [&](const SectorAddress& at, int needed) {
        D88Reader::RecordPlace place{};
        if (!reader.LocateSector(at.Track(), at.c, at.h, at.r, at.n, place)) {
            return false;
        }
        const bool whole = place.dataLength >= needed;
        spans[count++] = SectorSpan{at, place.data, needed, whole};
        return whole && count < MAX_AREA_SECTORS;
    });
    return count;
}

bool MasterModel::SurelyWhole(int area) {
    const AreaState& state = areas[area];
    if (state.delivered != state.area->length || state.holes == nullptr || state.holes->count != 0 ||
        state.holes->sectorCount != 0 || reader.DamageSeen()) {
        return false;
    }
    int lastTrack = -1;
    WalkArea(*state.area, layout.sectors, [&](const SectorAddress& at, int) {
        lastTrack = at.Track();
        return true;
    });
    return !reader.MayHoldCopies(lastTrack);
}

void MasterModel::MarkTracks(int area, bool* touched) const {
    WalkArea(layout.areas[area], layout.sectors, [&](const SectorAddress& at, int) {
        if (at.Track() >= 0 && at.Track() < d88::MAX_TRACKS) {
            touched[at.Track()] = true;
        }
        return true;
    });
}
