// Read-only, sector-level access to D88 floppy-disk image files.
//
// A file may hold several images back to back; Open finds up to MAX_DISKS of
// them, each header one that d88::IsImageHeader takes, SelectDisk makes one current, and the reads find sectors of the
// current image by their ID bytes (C, H, R, N) inside one track. Every
// operation reports failure through its result (false, or a count of 0) and
// never prints or throws; what a failure means is for the caller to decide.
//
// Lookups walk a track's records once, as far as they need, and keep their
// IDs and where their data lies; later lookups in that track search that
// list first. One track is kept at a time, until a call asks for a track at
// another offset, or until the next SelectDisk or Open: a caller that reads
// tracks one after another walks each once, while one that alternates
// between two tracks walks the track it returns to again from its first
// record, as far as the lookup needs. The list and a 64 KiB block of the
// file live inside the reader, about 900 KiB in all: give a reader static
// storage or allocate it, rather than putting it on a stack.
#ifndef D88CUT_D88_D88READER_H
#define D88CUT_D88_D88READER_H

#include <cstdint>
#include <cstdio>

#include "blockreader.h"
#include "d88format.h"

class D88Reader {
public:
    D88Reader() noexcept;
    ~D88Reader();
    D88Reader(const D88Reader&) = delete;
    D88Reader& operator=(const D88Reader&) = delete;

    // With a path: closes any open file, opens this one and finds its images;
    // false when it cannot be opened or not read at all. With nullptr:
    // closes the file.
    bool Open(const char* path);
    // As Open with a path, for a stream that the caller opened for binary
    // reading (for instance by a wide-character name); the reader closes it.
    // False, with the reader closed, for a null stream.
    bool OpenStream(std::FILE* stream);
    int GetDiskCount() const { return diskCount; }
    // Why the scan of the file's images ended where GetScanEnd says.
    enum class ScanStop { NoWholeHeader,   // the file ends first, or MAX_POSITION comes
                          NotAnImage,      // a whole header that d88::IsImageHeader refuses
                          AnotherImage };  // an image after the MAX_DISKS-th, not counted
    // Where the next image would begin after the last one found: the scan
    // stopped there, for the reason GetScanStop gives.
    std::int64_t GetScanEnd() const { return scanEnd; }
    ScanStop GetScanStop() const { return scanStop; }
    // The stream being read, or null: for a caller that must know which
    // file it is, or copy it.
    std::FILE* GetStream() const { return file; }
    // False, with nothing selected, for an index out of range, and for an
    // image whose header can no longer be read or is no longer an image's
    // (the file changed since the scan).
    bool SelectDisk(int index);
    // The sector numbers R of the first and last sector of a track side,
    // which runs of sectors step through.
    void SetSectorRange(int first, int last);
    const char* GetDiskName() const { return diskName; }
    int GetMediaType() const { return mediaType; }
    // The selected image's size field and file position, and the offset of
    // track index `track` from its table (0 for none or a track index out of
    // range): for a caller that reports what an image looks like.
    std::uint32_t GetDiskSize() const { return diskSize; }
    std::int64_t GetDiskOffset() const { return diskOffset; }
    std::uint32_t GetTrackOffset(int track) const {
        return track >= 0 && track < d88::MAX_TRACKS ? trackOffsets[track] : 0;
    }

    // Copies at most `length` bytes of sector (c, h, r, n) of track index
    // `track` into `buffer`; returns the bytes copied, 0 when not found.
    int ReadSector(int track, int c, int h, int r, int n, std::uint8_t* buffer, int length);
    // Reads `length` bytes of consecutive sectors from sector (c, h, r, n) on,
    // stepping to the other head and then to the next cylinder, in chunks of
    // 128 << n bytes of which the last may be shorter. Returns the bytes of
    // the chunks read in full, 0 when the first one fails; a chunk that comes
    // up short ends the run uncounted, though its bytes are in `buffer`.
    int ReadSectors(int track, int c, int h, int r, int n, std::uint8_t* buffer, int length);
    // The chunks of the last ReadSectors run whose record has a status that
    // is not whole, in order: each one's index in the run, from 0, and the
    // status. The first MAX_RUN_NOTES are kept; `count` is how many there
    // were.
    static constexpr int MAX_RUN_NOTES = 512;
    struct RunNotes {
        int count;
        int chunks[MAX_RUN_NOTES];
        std::uint8_t statuses[MAX_RUN_NOTES];
    };
    const RunNotes& GetRunNotes() const { return runNotes; }
    // Stores C, H, R, N of the track's records, four bytes each; returns the
    // bytes stored.
    int ReadSectorIds(int track, std::uint8_t* buffer, int length);

    // Where a record lies in the file: its 16-byte header, its data, and the
    // bytes of data that the file holds (its data length, or less where the
    // file ends first). For a caller that writes a changed copy of the file.
    struct RecordPlace {
        std::int64_t header;
        std::int64_t data;
        std::uint32_t id;  // C, H, R and N, lowest byte first
        int dataLength;
        std::uint8_t status;  // the status byte of its header
    };
    // The record that ReadSector(track, c, h, r, n, ...) reads, found by the
    // same walk; false when ReadSector would find none.
    bool LocateSector(int track, int c, int h, int r, int n, RecordPlace& place);
    // The records that a walk of the whole track visits, in file order, from
    // record `first` on, at most `room` of them; returns how many the track
    // has in all. `endHeader` is the position of the header that ended the
    // walk without being kept (a count of 0, or cut by the end of the file),
    // or -1.
    int ListRecordPlaces(int track, int first, RecordPlace* places, int room, std::int64_t& endHeader);

    // The records of a track that hold sector (c, h, r, n), for a reader
    // that would rather have a copy read without error than the first: the
    // copy chosen is the first whose status is whole, or the first of all
    // where none is. `copies` is how many there are, 0 (and false
    // returned) where the track holds none; `copy` the chosen one's number
    // among them, from 1; `wholeCopiesDiffer` whether two whole ones hold
    // different bytes. ReadChosen reads the chosen copy, and LocateChosen
    // says where it lies, until the next lookup in another track.
    struct SectorCopies {
        int copies;
        int copy;
        std::uint8_t status;  // of the chosen copy
        bool wholeCopiesDiffer;
        int record;  // the chosen copy among the track's kept records
    };
    bool ChooseSector(int track, int c, int h, int r, int n, SectorCopies& found);
    // Whether, since the last ClearDamageSeen, ReadSector found a record
    // whose status is not whole, or the walk of a track looked at since
    // then (or of the one kept) met records out of rising order of their
    // sector numbers R, as a track that holds an ID twice has them: a
    // reader of damaged dumps may then look again.
    bool DamageSeen() const;
    void ClearDamageSeen();
    // False where track `track` surely holds no ID twice, so that
    // ChooseSector finds one copy at most: its records come in rising order
    // of their sector numbers R. The walk of the track is finished.
    bool MayHoldCopies(int track);
    // Copies at most `length` bytes of the chosen copy into `buffer`, as
    // ReadSector copies its first match; returns the bytes copied.
    int ReadChosen(const SectorCopies& found, std::uint8_t* buffer, int length);
    bool LocateChosen(const SectorCopies& found, RecordPlace& place);
    // The first `length` bytes of the chosen copy where the reader holds
    // them, without a copy: valid until the reader's next call. `available`
    // is how many there are (fewer where its data or the file ends first).
    const std::uint8_t* ChosenBytes(const SectorCopies& found, int length, int& available);
    // At most `length` bytes of the file from `position` on, into `buffer`,
    // as the reads take them; returns the bytes copied. For a caller that
    // copies records whole, headers and all.
    int ReadAt(std::int64_t position, std::uint8_t* buffer, int length);

private:
    // The walk through the records of the track at one offset of the selected
    // image, taken only as far as the lookups so far have needed. Its records
    // are the first `count` entries of the record lists below, in file order;
    // `count` is also the index k of the next record. An offset of 0 is no
    // track, so it marks that no walk is kept.
    struct TrackWalk {
        std::uint32_t offset;
        int count;
        bool finished;
        bool endedAtHeader;  // by a header it did not keep, at `next`
        std::int64_t next;   // the file position of the next record's header
        bool rising;         // the records kept rise in sector number R
    };
    struct DataPlace {
        std::uint32_t position;  // in the file
        std::uint16_t length;
    };

    void Close();
    void ClearSelection();
    void ScanImages();
    bool ReadHeaderAt(std::int64_t position, std::uint8_t* header);
    bool SeekTo(std::int64_t position);
    bool ReadBytes(std::uint8_t* buffer, int length);
    void ForgetTrack();
    bool WalkTrack(int track);
    bool Step();
    void FinishWalk();
    int FindRecord(int track, int c, int h, int r, int n);
    void NoteRise();
    RecordPlace PlaceOf(int index);
    int ReadRecord(int index, std::uint8_t* buffer, int length);
    void NoteStatus(int chunk, std::uint8_t status);
    bool SameData(int first, int second);

    std::FILE* file;
    int diskCount;
    std::int64_t scanEnd;
    ScanStop scanStop;
    int firstSector;
    int lastSector;
    int diskOffsets[d88::MAX_DISKS];
    // Held as the file stores them, unsigned, so that a huge value is large
    // rather than negative.
    std::uint32_t diskSize;
    int diskOffset;
    std::uint32_t trackOffsets[d88::MAX_TRACKS];
    int mediaType;
    char diskName[d88::NAME_LENGTH + 1];

    BlockReader blocks;
    // The records of one track: the tool reads tracks one after another, so
    // one is all it needs. Room for the longest track a walk can visit.
    TrackWalk walk;
    std::uint32_t recordIds[d88::MAX_TRACK_RECORDS];
    DataPlace recordData[d88::MAX_TRACK_RECORDS];
    std::uint8_t recordStatus[d88::MAX_TRACK_RECORDS];
    RunNotes runNotes;
    bool damageSeen;
};

#endif
