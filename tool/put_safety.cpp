/*
 * Finds where each area's sectors lie in the image file and checks the bytes a put would write
 * there against everything else a cut depends on. LocateSectors fills the spans in the plan;
 * CheckWhereBytesLand reads them, so it must run later, once each area's `change` and `delivered`
 * are set as well. The checks compare byte ranges counted from the start of the image file.
 * Nothing is written to the image here: findings are reported and added to `plan.faults`.
 */
#include "put_safety.h"

#include <algorithm>
#include <iterator>

#include "areas.h"
#include "messages.h"
#include "sectorstep.h"

namespace {

struct Range {
    std::int64_t start;
    std::int64_t length;
};

// The ends are exclusive, so ranges that only touch do not overlap: 100 to 150 and 150 to 200
// share nothing. An empty range overlaps nothing, which lets a label that was not found stand as
// {0, 0}.
bool Overlap(const Range& a, const Range& b) {
    return a.length > 0 && b.length > 0 && a.start < b.start + b.length && b.start < a.start + a.length;
}

bool Within(const Range& inner, const Range& outer) {
    return inner.start >= outer.start && inner.start + inner.length <= outer.start + outer.length;
}

Range SpanRange(const SectorSpan& span) { return Range{span.data, span.length}; }

// Every track index that a cut of the master disk looks in: the label's,
// and those of each area's whole run, as far as it would go.
int TouchedTracks(int* tracks) {
    // One flag per track, so that a track shared by several areas is listed, and later walked,
    // only once.
    bool touched[d88::MAX_TRACKS] = {};
    touched[LABEL_SECTOR.Track()] = true;
    for (const MasterArea* area : MASTER_AREAS) {
        d88::RunPosition at{area->start.Track(), area->start.c, area->start.h, area->start.r};
        // Counts whole sectors by their start, so a partial last one is included: a length of 2500
        // in sectors of 1024 gives 0, 1024 and 2048. Sectors missing from the image do not stop
        // the run here.
        for (int done = 0; done < area->length; done += area->start.SectorSize()) {
            // A run may step past the last track; only indexes inside `touched` are marked.
            if (at.track >= 0 && at.track < d88::MAX_TRACKS) {
                touched[at.track] = true;
            }
            at = d88::NextInRun(at, MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
        }
    }
    int count = 0;
    for (int track = 0; track < d88::MAX_TRACKS; ++track) {
        if (touched[track]) {
            tracks[count++] = track;
        }
    }
    return count;
}

// Marks each sector of a changed area whose bytes share one with a record
// header that the walks of the touched tracks read. Each track is walked
// once, in index order, and its headers met against every such sector.
void MarkSectorsOverHeaders(const PutPlan& plan, bool (*overHeader)[MAX_AREA_SECTORS]) {
    static D88Reader::RecordPlace places[256];
    int tracks[d88::MAX_TRACKS];
    const int trackCount = TouchedTracks(tracks);
    const auto mark = [&](const Range& header) {
        for (int k = 0; k < AREA_COUNT; ++k) {
            const AreaPlan& area = plan.areas[k];
            // An area without a change writes nothing, so its sectors need no mark.
            for (int i = 0; area.change != AreaChange::None && i < area.sectorCount; ++i) {
                overHeader[k][i] = overHeader[k][i] || Overlap(SpanRange(area.sectors[i]), header);
            }
        }
    };
    for (int t = 0; t < trackCount; ++t) {
        // Reset for each track; -1 means that the walk gave no header beyond the listed records.
        std::int64_t endHeader = -1;
        int total = 0;
        // `total` is unknown until the first call, so the first pass is forced. With 300 records
        // the passes start at 0 and 256 and list 256 and 44.
        for (int first = 0; first == 0 || first < total; first += 256) {
            total = imageReader.ListRecordPlaces(tracks[t], first, places, 256, endHeader);
            const int listed = std::min(256, total - first);
            for (int i = 0; i < listed; ++i) {
                mark(Range{places[i].header, d88::SECTOR_HEADER_SIZE});
            }
        }
        if (endHeader >= 0) {
            mark(Range{endHeader, d88::SECTOR_HEADER_SIZE});
        }
    }
}

// The sector of any area, other than `self`, whose bytes a cut reads where
// `range` lies, or null.
const MasterArea* OverlappingSector(const PutPlan& plan, const SectorSpan* self, const Range& range, const SectorSpan*& other) {
    // Unchanged areas count too, since a cut still reads them.
    for (const AreaPlan& area : plan.areas) {
        for (int i = 0; i < area.sectorCount; ++i) {
            // `self` is told by its address, so the caller must pass the element inside `plan`,
            // not a copy. Two entries that name the same bytes therefore still count as an
            // overlap.
            if (&area.sectors[i] != self && Overlap(range, SpanRange(area.sectors[i]))) {
                other = &area.sectors[i];
                return area.area;
            }
        }
    }
    return nullptr;
}

void ReportUnsafe(const MasterArea& area, const SectorSpan& span, const char* what) {
    ReportError("cannot put back safely: the bytes of %s sector C %d H %d R %d would land on %s\n", area.name, span.c,
                span.h, span.r, what);
}

// Whether the bytes of `span` may be written; says why not.
bool SectorIsSafe(const PutPlan& plan, const AreaPlan& area, const SectorSpan& span, bool overHeader,
                  const ImageRange* images, int imageCount, int master, const Range& label) {
    // The first conflict found ends the checks, so a sector gives at most one report and one
    // fault.
    const Range range = SpanRange(span);
    char what[64];
    // The image's own header is included: it lies within the image's range, so the later range
    // check would let it pass.
    for (int k = 0; k < imageCount; ++k) {
        if (Overlap(range, Range{images[k].offset, d88::D88_HEADER_SIZE})) {
            std::snprintf(what, sizeof what, "the header of image %d", k + 1);
            ReportUnsafe(*area.area, span, what);
            return false;
        }
    }
    for (int k = 0; k < imageCount; ++k) {
        if (k != master && Overlap(range, Range{images[k].offset, images[k].size})) {
            std::snprintf(what, sizeof what, "image %d", k + 1);
            ReportUnsafe(*area.area, span, what);
            return false;
        }
    }
    // Bytes that run into another image were already reported above with its number; this catches
    // those outside every image, or before or past the end of their own.
    if (!Within(range, Range{images[master].offset, images[master].size})) {
        ReportUnsafe(*area.area, span, "nothing of its image");
        return false;
    }
    if (Overlap(range, label)) {
        ReportUnsafe(*area.area, span, "the label sector");
        return false;
    }
    const SectorSpan* other = nullptr;
    if (const MasterArea* owner = OverlappingSector(plan, &span, range, other)) {
        std::snprintf(what, sizeof what, "%s sector C %d H %d R %d", owner->name, other->c, other->h, other->r);
        ReportUnsafe(*area.area, span, what);
        return false;
    }
    if (overHeader) {
        ReportUnsafe(*area.area, span, "a sector record header");
        return false;
    }
    return true;
}

// "missing C 14 H 1 R 3, C 14 H 1 R 4 (300 of 1024 bytes)": the sectors that
// the area lacks, as the listing finds them.
void ReportDamage(const MasterArea& area) {
    static AreaSurvey survey;
    SurveyArea(area, survey);
    // A lack such as ", C 14 H 1 R 4 (300 of 1024 bytes)" takes 34 characters, within the 48
    // allowed for each.
    char text[AreaSurvey::MAX_LACKS * 48];
    std::size_t used = 0;
    for (int i = 0; i < survey.lackCount && used < sizeof text; ++i) {
        const SectorLack& lack = survey.lacks[i];
        const int written = lack.held == 0
                                ? std::snprintf(text + used, sizeof text - used, "%sC %d H %d R %d", i > 0 ? ", " : "",
                                                lack.c, lack.h, lack.r)
                                : std::snprintf(text + used, sizeof text - used, "%sC %d H %d R %d (%d of %d bytes)",
                                                i > 0 ? ", " : "", lack.c, lack.h, lack.r, lack.held, lack.needed);
        // snprintf returns the length it wanted, which may exceed the room left. The loop's test
        // of `used` then stops before the subtraction could wrap.
        used += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    ReportError("cannot put back into a damaged %s area: missing %s\n", area.name, text);
}

}  // namespace

void LocateSectors(PutPlan& plan) {
    for (AreaPlan& area : plan.areas) {
        const SectorAddress& start = area.area->start;
        const int size = start.SectorSize();
        d88::RunPosition at{start.Track(), start.c, start.h, start.r};
        area.sectorCount = 0;
        for (int done = 0; done < area.area->length && area.sectorCount < MAX_AREA_SECTORS; done += size) {
            // The last sector may be needed only in part: a length of 2500 needs 1024, 1024 and
            // 452 bytes.
            const int needed = std::min(size, area.area->length - done);
            D88Reader::RecordPlace place{};
            // A missing sector ends the run without an entry, while a short one below is kept with
            // `whole` false and then ends it.
            if (!imageReader.LocateSector(at.track, at.c, at.h, at.r, start.n, place)) {
                break;
            }
            const bool whole = place.dataLength >= needed;
            area.sectors[area.sectorCount++] = SectorSpan{at.track, at.c, at.h, at.r, place.data, needed, whole};
            if (!whole) {
                break;
            }
            at = d88::NextInRun(at, MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
        }
    }
}

void CheckWhereBytesLand(PutPlan& plan, const ImageRange* images, int imageCount, int master) {
    D88Reader::RecordPlace labelPlace{};
    const SectorAddress& l = LABEL_SECTOR;
    Range label{0, 0};
    if (imageReader.LocateSector(l.Track(), l.c, l.h, l.r, l.n, labelPlace)) {
        // Only the bytes that a label read takes are guarded, not the rest of a longer sector.
        label = Range{labelPlace.data, std::min(labelPlace.dataLength, LABEL_LENGTH)};
    }
    // Static, so marks from an earlier call must be cleared first.
    static bool overHeader[AREA_COUNT][MAX_AREA_SECTORS];
    for (bool(&area)[MAX_AREA_SECTORS] : overHeader) {
        std::fill(std::begin(area), std::end(area), false);
    }
    MarkSectorsOverHeaders(plan, overHeader);
    for (int k = 0; k < AREA_COUNT; ++k) {
        const AreaPlan& area = plan.areas[k];
        if (area.change == AreaChange::None) {
            continue;
        }
        // A damaged area counts as one fault, and its sectors are not checked further.
        if (area.delivered < area.area->length) {
            ReportDamage(*area.area);
            ++plan.faults;
            continue;
        }
        for (int i = 0; i < area.sectorCount; ++i) {
            if (!SectorIsSafe(plan, area, area.sectors[i], overHeader[k][i], images, imageCount, master, label)) {
                ++plan.faults;
            }
        }
    }
}
