#include "merge/merge.h"

#include <algorithm>
#include <cstring>

#include "files/image_input.h"
#include "platform/descriptors.h"
#include "platform/file_identity.h"
#include "platform/target.h"
#include "put/image_copy.h"
#include "put/put.h"
#include "text/messages.h"
#include "text/shown_path.h"
#include "walk/dumps.h"
#include "walk/exit_status.h"
#include "walk/image_walk.h"

namespace {

using RecordPlace = D88Reader::RecordPlace;

constexpr int SECTOR_COUNT_OFFSET = 4;
constexpr int DATA_LENGTH_OFFSET = 14;

// One record of the merged track: the dump it is copied from, and where it
// lies there.
struct MergedRecord {
    int dump;
    RecordPlace place;
};

// The record of sector `id` of track `track` in dump `from` or a later one
// whose status is whole: the first such; where none is whole, dump
// `from`'s own chosen copy.
MergedRecord ChooseRecord(const DumpSet& dumps, int from, int track, std::uint32_t id) {
    const int c = static_cast<int>(id & 0xFF);
    const int h = static_cast<int>((id >> 8) & 0xFF);
    const int r = static_cast<int>((id >> 16) & 0xFF);
    const int n = static_cast<int>(id >> 24);
    MergedRecord chosen{-1, {}};
    for (int d = from; d < dumps.count; ++d) {
        D88Reader& reader = *dumps.readers[d];
        D88Reader::SectorCopies copies{};
        if (!reader.ChooseSector(track, c, h, r, n, copies)) {
            continue;
        }
        const bool whole = d88::StatusIsWhole(copies.status);
        if (whole || d == from) {
            std::int64_t end = 0;
            RecordPlace place{};
            reader.ListRecordPlaces(track, copies.record, &place, 1, end);
            chosen = MergedRecord{d, place};
        }
        if (whole) {
            break;
        }
    }
    return chosen;
}

// Whether record `place` of dump `d`'s track is the first of its ID there.
bool FirstOfItsId(D88Reader& reader, int track, const RecordPlace& place) {
    RecordPlace first{};
    const std::uint32_t id = place.id;
    return reader.LocateSector(track, static_cast<int>(id & 0xFF), static_cast<int>((id >> 8) & 0xFF),
                               static_cast<int>((id >> 16) & 0xFF), static_cast<int>(id >> 24), first) &&
           first.header == place.header;
}

bool HoldsId(D88Reader& reader, int track, std::uint32_t id) {
    RecordPlace place{};
    return reader.LocateSector(track, static_cast<int>(id & 0xFF), static_cast<int>((id >> 8) & 0xFF),
                               static_cast<int>((id >> 16) & 0xFF), static_cast<int>(id >> 24), place);
}

// Whether an earlier dump than `d` already gave sector `id` to the track.
bool GivenBefore(const DumpSet& dumps, int d, int track, std::uint32_t id) {
    for (int e = 0; e < d; ++e) {
        if (HoldsId(*dumps.readers[e], track, id)) {
            return true;
        }
    }
    return false;
}

// Visits the records of merged track `track`: each sector of the first
// dump's track once, in its order, as its first whole copy among the dumps;
// then each sector that only later dumps hold, in their order.
template <typename Visit>
void ForEachMergedRecord(const DumpSet& dumps, int track, Visit visit) {
    for (int d = 0; d < dumps.count; ++d) {
        D88Reader& reader = *dumps.readers[d];
        std::int64_t end = 0;
        RecordPlace place{};
        const int records = reader.ListRecordPlaces(track, 0, &place, 0, end);
        for (int i = 0; i < records; ++i) {
            reader.ListRecordPlaces(track, i, &place, 1, end);
            if (!FirstOfItsId(reader, track, place) || GivenBefore(dumps, d, track, place.id)) {
                continue;
            }
            const MergedRecord chosen = ChooseRecord(dumps, d, track, place.id);
            if (chosen.dump >= 0) {
                visit(chosen);
            }
        }
    }
}

// What the merge makes of the dumps' image, counted before it is written.
struct MergePlan {
    std::uint32_t trackOffsets[d88::MAX_TRACKS];
    int trackRecords[d88::MAX_TRACKS];
    std::uint32_t size;
    int fromDump[MAX_DUMPS];
    int notWhole;
};

void PlanMerge(const DumpSet& dumps, MergePlan& plan) {
    plan = MergePlan{};
    std::uint32_t at = d88::D88_HEADER_SIZE;
    for (int t = 0; t < d88::MAX_TRACKS; ++t) {
        int records = 0;
        std::uint32_t bytes = 0;
        ForEachMergedRecord(dumps, t, [&](const MergedRecord& record) {
            ++records;
            bytes += d88::SECTOR_HEADER_SIZE + static_cast<std::uint32_t>(record.place.dataLength);
            ++plan.fromDump[record.dump];
            plan.notWhole += d88::StatusIsWhole(record.place.status) ? 0 : 1;
        });
        plan.trackRecords[t] = records;
        plan.trackOffsets[t] = records > 0 ? at : 0;
        at += bytes;
    }
    plan.size = at;
}

// The new file's bytes, gathered a block at a time.
struct MergeWriter {
    int descriptor;
    std::uint8_t* block;
    int room;
    int used;
    int error;

    void Put(const std::uint8_t* bytes, int length) {
        while (length > 0 && error == 0) {
            const int part = std::min(length, room - used);
            std::copy_n(bytes, part, block + used);
            used += part;
            bytes += part;
            length -= part;
            if (used == room) {
                Flush();
            }
        }
    }
    void Flush() {
        if (error == 0 && used > 0) {
            error = WriteAll(descriptor, block, static_cast<std::size_t>(used));
        }
        used = 0;
    }
};

void PutU16(std::uint8_t* p, unsigned value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutU32(std::uint8_t* p, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<std::uint8_t>((value >> (8 * k)) & 0xFF);
    }
}

struct MergeJob {
    const DumpSet* dumps;
    const MergePlan* plan;
    std::uint8_t* sector;  // AREA_BUFFER_SIZE bytes, for one record's data
    std::uint8_t* block;   // the writer's
    int blockSize;
};

// The first dump's image header with the merged size and track table.
void WriteHeader(const MergeJob& job, MergeWriter& out) {
    std::uint8_t header[d88::D88_HEADER_SIZE] = {};
    D88Reader& first = *job.dumps->readers[0];
    first.ReadAt(first.GetDiskOffset(), header, d88::D88_HEADER_SIZE);
    PutU32(header + d88::DISK_SIZE_OFFSET, job.plan->size);
    for (int t = 0; t < d88::MAX_TRACKS; ++t) {
        PutU32(header + d88::TRACK_TABLE_OFFSET + d88::TRACK_OFFSET_SIZE * t, job.plan->trackOffsets[t]);
    }
    out.Put(header, d88::D88_HEADER_SIZE);
}

// Each record as its dump holds it, but for the track's sector count and
// the data length the file holds.
void WriteRecord(const MergeJob& job, int track, const MergedRecord& record, MergeWriter& out) {
    D88Reader& reader = *job.dumps->readers[record.dump];
    std::uint8_t header[d88::SECTOR_HEADER_SIZE] = {};
    reader.ReadAt(record.place.header, header, d88::SECTOR_HEADER_SIZE);
    PutU16(header + SECTOR_COUNT_OFFSET, static_cast<unsigned>(job.plan->trackRecords[track]));
    const int length = reader.ReadAt(record.place.data, job.sector, record.place.dataLength);
    PutU16(header + DATA_LENGTH_OFFSET, static_cast<unsigned>(length));
    out.Put(header, d88::SECTOR_HEADER_SIZE);
    out.Put(job.sector, length);
}

int WriteMergedImage(int descriptor, void* context) {
    const MergeJob& job = *static_cast<const MergeJob*>(context);
    MergeWriter out{descriptor, job.block, job.blockSize, 0, 0};
    WriteHeader(job, out);
    for (int t = 0; t < d88::MAX_TRACKS; ++t) {
        ForEachMergedRecord(*job.dumps, t, [&](const MergedRecord& record) { WriteRecord(job, t, record, out); });
    }
    out.Flush();
    return out.error;
}

// "wrote NEW.d88: 1278 sectors from A.d88, 2 sectors from B.d88, 0 not whole"
void SaySummary(const Request& request, const DumpSet& dumps, const MergePlan& plan) {
    Say(Either(request.dryRun, Line::WouldWrite, Line::Wrote), ShownPath(request.mergeTarget));
    for (int d = 0; d < dumps.count; ++d) {
        Say(Line::MergedFrom, d > 0 ? "," : "", plan.fromDump[d], ShownPath(dumps.paths[d]));
    }
    Say(Line::MergedNotWhole, plan.notWhole);
}

// What the merge works in, its own: what stands at the new file's name,
// one record's data, and the new file's copy.
struct MergeRooms {
    TargetFile target;
    char replacedFile[MAX_PATH_LENGTH + 1];
    std::uint8_t sector[AREA_BUFFER_SIZE];
    CopyRoom copy;
};
MergeRooms mergeRooms;

// The merge over the walk: the master disk of the first dump found, the
// others opened and checked against it, then the new image written.
class MergeVisitor final : public ImageVisitor {
public:
    MergeVisitor(const Request& request, const Workspace& workspace, MergeRooms& rooms)
        : request_(request), workspace_(workspace), rooms_(rooms) {}

    // The dumps are merged whole, whatever lies past the scan.
    WalkWays Ways() const override { return WalkWays{NoImageWay::Refused, BeyondWay::Ignored, MasterWay::ChooseOne}; }

    bool Begin(const OpenedImages& /*opened*/) override { return OpenOtherDumps(request_, workspace_, dumps_); }

    // Only the master disk that the walk chooses is merged.
    bool Visit(const SeenImage& /*image*/) override { return true; }

    bool VisitMaster(const SeenImage& image) override {
        const std::uint8_t* labelBytes = workspace_.areas.buffers[0];
        std::uint8_t room[LABEL_LENGTH];
        if (!SelectSameDisk(dumps_, workspace_.layout, image.index, labelBytes, image.recognition.labelBytes, room)) {
            return false;
        }
        PlanMerge(dumps_, plan_);
        CopyRoom& copy = rooms_.copy;
        MergeJob job{&dumps_, &plan_, rooms_.sector, copy.block, static_cast<int>(sizeof copy.block)};
        FileIdentity identity{};
        const unsigned permissions = IdentityOf(workspace_.reader.GetStream(), identity) ? identity.permissions : 0644U;
        const bool written = request_.dryRun
                                 ? CheckFileBeside(request_.mergeTarget, rooms_.target, copy)
                                 : WriteNewFile(request_.mergeTarget, rooms_.target, permissions, WriteMergedImage,
                                                &job, copy);
        if (written) {
            SaySummary(request_, dumps_, plan_);
        }
        return written;
    }

    int End() override { return EXIT_OK; }

private:
    const Request& request_;
    const Workspace& workspace_;
    MergeRooms& rooms_;
    DumpSet dumps_{};
    MergePlan plan_{};
};

// What stands at the new file's name, checked against every dump.
int CheckTarget(const Request& request, MergeRooms& rooms) {
    for (int d = 0; d < request.dumpCount; ++d) {
        if (d > 0) {
            CloseTarget(rooms.target);
        }
        if (CheckNewImageTarget(request.mergeTarget, request.dumps[d], rooms.target, rooms.replacedFile,
                                sizeof rooms.replacedFile) != 0) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int MergeDumps(const Request& request, const Workspace& workspace) {
    MergeRooms& rooms = mergeRooms;
    if (CheckTarget(request, rooms) != 0) {
        CloseTarget(rooms.target);
        return EXIT_FAILED;
    }
    MergeVisitor merge(request, workspace, rooms);
    const int status = WalkImageFile(request, workspace, merge);
    CloseTarget(rooms.target);
    return status;
}
