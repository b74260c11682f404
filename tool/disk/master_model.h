// One master disk as every walk over it sees it: its areas, read as the walk
// reaches them, and the files a cut of it gives, in cut order. The cut, the
// list and the put are sinks of its one walk (ForEach); none of them knows
// the order of the files, which buffer an area is read into, or where a cut
// stops.
#ifndef D88CUT_TOOL_MASTER_MODEL_H
#define D88CUT_TOOL_MASTER_MODEL_H

#include <cstdint>

#include "d88reader.h"
#include "disk/area_holes.h"
#include "disk/dump_set.h"
#include "disk/item_table.h"
#include "disk/master_layout.h"

// Where the areas' bytes are held, each buffer AREA_BUFFER_SIZE bytes.
// Shared buffers hold the areas as a cut needs them: every whole-file area
// and the first series in buffer 0, each whole-file area cut before the next
// area is read, and series k in buffer k. With one buffer per area (the put,
// which needs every area at once), area k is held in buffer k. `count`
// must be at least the layout's series (and 1), or its areas with one
// buffer per area: the model stops the process where it is not.
// `holes`, one for each buffer, is where a salvage keeps what its reads
// lack; null where no walk salvages.
struct AreaStorage {
    std::uint8_t* const* buffers;
    int count;
    bool onePerArea;
    AreaHoles* holes = nullptr;
};

// A sector of an area: where it lies in the image file, and the bytes of it
// the area needs.
struct SectorSpan {
    SectorAddress at;
    std::int64_t data;
    int length;
    bool whole;  // the file holds all `length` bytes
};

// A sector of an area as a read of it takes it: the bytes it gives of those
// the area needs, and the copy its track holds that the read takes. No
// member has an initializer, so that rooms of many need no constructing;
// one made with braces has 0 for each member left out.
struct SectorLack {
    SectorAddress at;
    int held;             // bytes the sector gives; 0 when it is missing
    int needed;           // bytes the area needs of it
    int copies;           // records of its ID on its track; 0 when it is not there
    int copy;             // the one the read takes, from 1; 0 when it is not there
    std::uint8_t status;  // the status byte of that copy
    int from;             // of several dumps, the one that gave its bytes, from 0

    bool ReadWithError() const { return copies > 0 && !d88::StatusIsWhole(status); }
};

// Every sector of an area that lacks bytes, is held twice or has a status
// that is not whole, or every sector of it, each looked at on its own, in
// the order of the area's run.
struct AreaSurvey {
    int lackCount;
    SectorLack lacks[MAX_AREA_SECTORS];
};

struct AreaState {
    const MasterArea* area;
    std::uint8_t* bytes;  // its buffer
    // What the read delivered; -1 before it is read, and again once
    // another area is read into its buffer.
    int delivered;
    // A salvage's: where the read found no bytes, and each sector that did
    // not come out whole or is held twice; a plain read's: its sectors
    // whose status is not whole. Null where the storage keeps none.
    AreaHoles* holes;
};

// Whether a cut gives the file, and where it does not, why.
enum class FileState {
    Cut,
    NotCut,        // a whole-file area that delivered nothing: no file
    NotReached,    // a cut stops at a series' area before it
    NoTableEntry,  // a salvage found no bytes for some of its entry: no file
};

// What is wrong with a file a cut gives, as a set; none where it gives none.
enum CutFileProblem : unsigned {
    AREA_SHORT = 1,   // some of its bytes lie where the area's read fell short
    PAST_AREA = 2,    // it reaches past the area's length
    ITEM_CUT = 4,     // its area buffer ends before its size
    READ_ERRORS = 8,  // a salvage's: some of its bytes were read with errors
};

// A file of the cut. An item's place and sizes are its table entry's even
// where the cut does not reach it. As a SectorLack, no member has an
// initializer: the list holds a room of them.
struct CutFile {
    ItemName name;
    int area;       // index in the layout
    int item;       // from 0; -1 for a whole-file area
    int offset;     // where its bytes start in its area's buffer
    int size;       // the bytes a cut gives it
    int tableSize;  // the size its table entry gives (an area's length)
    FileState state;
    unsigned problems;
    int missing;     // a salvage's: its bytes inside the area that lie in a hole
    int withErrors;  // a salvage's: its bytes the drive reported bad
    int pastArea;    // a salvage's: its bytes past the area's length
    bool salvaged;

    // Whether a salvage gives less than all of it whole: bytes missing,
    // read with errors, past its area or cut off by its buffer.
    bool Lacking() const {
        const bool outside = salvaged && (problems & (PAST_AREA | ITEM_CUT)) != 0;
        return missing > 0 || withErrors > 0 || outside || state == FileState::NoTableEntry;
    }
};

// What a walk over the model's files is told, in cut order: a whole-file
// area read, then its file; then every series read, then their items a
// number at a time: MA001, MB001, MA002, ... Each returns whether the walk
// goes on.
class FileSink {
public:
    // Area `index` of the layout as its read left it, before its files.
    virtual bool Area(int /*index*/, const AreaState& /*area*/) { return true; }
    // The series' area just given delivered nothing, the first to: a
    // plain cut stops there. A walk that goes on reads the other series
    // and gives every item, not reached.
    virtual bool Stopped() { return false; }
    // The file, and its `file.size` bytes in its area's buffer; null where
    // the cut gives no file.
    virtual bool File(const CutFile& file, const std::uint8_t* bytes) = 0;

protected:
    ~FileSink() = default;
};

// How a walk over the files ended: ItemsNotReached wherever a series' area
// delivered nothing, whatever the sink did then; EndedBySink where the
// sink ended it otherwise.
enum class WalkEnd { EveryFile,
                     ItemsNotReached,
                     EndedBySink };

class MasterModel {
public:
    // With `salvage` (and room for holes in `storage`), each area is read
    // sector by sector, as much of it as is there, and no series' area
    // stops a cut. Of the reader, the model sets only what a read of an
    // area relies on: the damage it sees, cleared before the read, and for
    // a plain read the sector range that its run steps through, the
    // layout's (LoadArea sets it).
    MasterModel(D88Reader& diskReader, const MasterLayout& masterLayout, const AreaStorage& storage,
                bool salvage = false);

    const MasterLayout& Layout() const { return layout; }
    D88Reader& Reader() { return reader; }
    bool Salvaging() const { return salvaging; }
    // A salvage's other dumps of the disk, their images selected; null (or
    // a set of one) for the model's reader alone.
    void UseDumps(const DumpSet* set) { dumps = set; }
    const DumpSet* Dumps() const { return dumps; }

    // Every file of the cut told to `sink` in cut order, each area read
    // when the walk reaches it unless its buffer still holds it. Where a
    // series' area delivers nothing (but in a salvage), the sink is told
    // Stopped.
    WalkEnd ForEach(FileSink& sink);
    // The area read into its buffer, which then holds no other area: for a
    // walk that needs every area at once, before it walks the files.
    const AreaState& Read(int area);
    const AreaState& Area(int area) const { return areas[area]; }

    // The sectors of `area` that lack bytes, are held twice or have a
    // status that is not whole, or with `everySector` all of them, each
    // looked at on its own: as a salvage takes them where it salvages, and
    // as a plain read takes them (the first match) elsewhere.
    void Survey(int area, AreaSurvey& survey, bool everySector = false);
    // The sectors a cut reads of `area`, up to the first that fails; returns
    // how many.
    int LocateSectors(int area, SectorSpan* spans);
    // Right after `area` was read: whether it surely holds every sector
    // whole and once, so that a survey would find nothing to tell.
    bool SurelyWhole(int area);
    // Every track index that the run of `area` passes through, marked.
    void MarkTracks(int area, bool* touched) const;

private:
    int BufferOf(int area) const;
    const AreaState& Held(int area);
    bool GiveWholeFiles(FileSink& sink);
    bool ReadSeries(FileSink& sink, bool& reached);
    bool GiveItems(FileSink& sink, bool reached);
    CutFile WholeFile(int area) const;
    CutFile ItemFile(int area, int item, bool reached) const;
    const std::uint8_t* BytesOf(const CutFile& file) const;
    void SalvagedProblems(const AreaState& state, CutFile& file) const;
    SectorLack FirstMatch(const SectorAddress& at, int needed);
    SectorLack ChosenCopy(D88Reader& from, const SectorAddress& at, int needed);
    SectorLack ChosenCopyOfDumps(const SectorAddress& at, int needed);

    D88Reader& reader;
    const MasterLayout& layout;
    bool salvaging;
    const DumpSet* dumps = nullptr;
    int wholeCount;
    int seriesCount;
    int wholeAreas[MAX_AREAS];
    int seriesAreas[MAX_AREAS];
    AreaState areas[MAX_AREAS];
};

// Reads the first `length` bytes of `area`'s run of sectors, stepping
// through `sectors` (set on the reader as its sector range), to the start
// of `buffer` and returns the bytes delivered. A read that comes up short is
// made again into a cleared span, so that whatever it leaves out is zero
// rather than the bytes of an earlier read.
int LoadArea(D88Reader& reader, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer, int length);

// Reads each sector of `area`'s run on its own into its place in `buffer`,
// stepping through `sectors`; where a sector is missing or short, the rest
// of its place is zeros and a hole. Returns the bytes that arrived.
int SalvageArea(D88Reader& reader, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer,
                AreaHoles& holes);
// The same over several dumps: each sector from the first that holds it
// whole, or where none does, as the first dump holds it, or else the first
// that keeps bytes of it.
int SalvageArea(const DumpSet& dumps, const MasterArea& area, const SectorRange& sectors, std::uint8_t* buffer,
                AreaHoles& holes);

// What comparing two dumps over the areas of `layout` found: of the
// sectors both hold whole, how many hold different bytes.
struct DumpLikeness {
    int bothWhole;
    int differing;

    // Dumps of the same disk differ only where one of them was read badly.
    bool SameDisk() const { return differing * 2 <= bothWhole; }
};
DumpLikeness CompareDumps(D88Reader& first, D88Reader& other, const MasterLayout& layout);

// Notes in `holes` each sector of `area`'s run that the reader's last run
// of sectors, a plain read of the area, found with a status that is not
// whole; it marks no hole.
void NoteRunStatuses(const D88Reader::RunNotes& notes, const MasterArea& area, const SectorRange& sectors,
                     AreaHoles& holes);

#endif
