// Drives every D88Reader operation on the input image, with arguments from
// the input: any track index, any C/H/R/N, lengths from 0 past a full
// buffer. Buffers are heap blocks of exactly the length passed, so that
// AddressSanitizer sees any byte written past them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "d88reader.h"
#include "fuzz_input.h"

using fuzzing::ArgumentSource;
using fuzzing::Check;

namespace {

void Probe(D88Reader& reader, ArgumentSource& args) {
    const int track = args.Range(-1, 164);
    const int c = args.Range(-1, 256);
    const int h = args.Range(-1, 2);
    const int r = args.Range(-1, 256);
    const int n = args.Range(-1, 256);
    const int length = args.Length();
    const int room = std::max(length, 0);
    // Left unfilled: the reader only writes into it, and filling up to 70 KB
    // for every call would cost more than the calls.
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(room)]);

    const int sector = reader.ReadSector(track, c, h, r, n, buffer.get(), length);
    Check(sector >= 0 && sector <= room, "ReadSector returns at most the length");
    const int run = reader.ReadSectors(track, c, h, r, n, buffer.get(), length);
    Check(run >= 0 && run <= room, "ReadSectors returns at most the length");
    const int ids = reader.ReadSectorIds(track, buffer.get(), length);
    Check(ids >= 0 && ids <= room && ids % 4 == 0, "ReadSectorIds returns whole IDs");

    // The lookups that prefer a whole copy agree with the first match.
    D88Reader::RecordPlace place{};
    const bool located = reader.LocateSector(track, c, h, r, n, place);
    D88Reader::SectorCopies copies{};
    const bool found = reader.ChooseSector(track, c, h, r, n, copies);
    Check(found == located, "ChooseSector finds a sector exactly where LocateSector does");
    Check(!found || copies.copy != 1 || copies.status == place.status, "the first copy chosen is the first match");
    Check(!found || (copies.copy >= 1 && copies.copy <= copies.copies), "the copy chosen is one of the copies");
    Check(found || copies.copies == 0, "no copies of a sector not there");
    Check(!found || copies.copies == 1 || reader.MayHoldCopies(track), "a track that holds a sector twice is told");
    const int chosen = reader.ReadChosen(copies, buffer.get(), length);
    Check(chosen >= 0 && chosen <= room, "ReadChosen returns at most the length");
    Check(!found || copies.copy != 1 || chosen == sector, "the first copy chosen reads as ReadSector reads");
}

// A reader is too large for a stack, so one lives in static storage; it is
// made anew for every input, so that each input meets a fresh reader and a
// saved input reproduces alone.
D88Reader& FreshReader() {
    static D88Reader reader;
    reader.~D88Reader();
    return *new (&reader) D88Reader();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArgumentSource args(data, size);
    D88Reader& reader = FreshReader();
    // A file on a file system in memory (see ScratchRoot): no disk write.
    // A stream of fmemopen would be slower still, since the reader reads
    // unbuffered and glibc then reads such a stream a byte at a time.
    const fuzzing::InputFile input(data, size);
    Check(reader.Open(input.Path()), "the input opens");
    const int count = reader.GetDiskCount();
    Check(count >= 0 && count <= d88::MAX_DISKS, "at most 64 images");
    for (int round = 0; round < 4; ++round) {
        const int index = args.Range(-1, count);
        const bool selected = reader.SelectDisk(index);
        Check(!selected || (index >= 0 && index < count), "only images found can be selected");
        Check(selected || reader.GetMediaType() == -1, "a failed selection clears the image");
        Check(std::memchr(reader.GetDiskName(), 0, 17) != nullptr, "the name is terminated");
        reader.SetSectorRange(args.Range(-1, 256), args.Range(-1, 256));
        for (int call = 0; call < 6; ++call) {
            Probe(reader, args);
        }
    }
    Check(reader.Open(nullptr), "closing succeeds");
    return 0;
}
