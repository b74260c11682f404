#include "put/put_safety.h"

#include <algorithm>
#include <cstdio>

#include "disk/byte_range.h"
#include "put/put_document.h"
#include "text/messages.h"

namespace {

ByteRange SpanRange(const SectorSpan& span) { return ByteRange{span.data, span.length}; }

// Every track index that a cut of the master disk looks in: the label's,
// and those of each area's whole run, as far as it would go.
int TouchedTracks(const MasterModel& model, int* tracks) {
    bool touched[d88::MAX_TRACKS] = {};
    touched[LABEL_SECTOR.Track()] = true;
    for (int k = 0; k < model.Layout().areaCount; ++k) {
        model.MarkTracks(k, touched);
    }
    int count = 0;
    for (int track = 0; track < d88::MAX_TRACKS; ++track) {
        if (touched[track]) {
            tracks[count++] = track;
        }
    }
    return count;
}

// Marks each sector of a changed area whose bytes share one with `header`.
void MarkSectorsOver(PutPlan& plan, const ByteRange& header) {
    for (int k = 0; k < plan.areaCount; ++k) {
        AreaPlan& area = plan.areas[k];
        for (int i = 0; area.change != AreaChange::None && i < area.sectorCount; ++i) {
            area.overHeader[i] = area.overHeader[i] || Overlap(SpanRange(area.sectors[i]), header);
        }
    }
}

// Every record header that a walk of `track` reads: those of its records,
// 256 at a time, and the one that ends the walk.
void MarkHeadersOfTrack(D88Reader& reader, int track, PutPlan& plan) {
    constexpr int ROOM = 256;
    D88Reader::RecordPlace places[ROOM];
    std::int64_t endHeader = -1;
    int total = 0;
    for (int first = 0; first == 0 || first < total; first += ROOM) {
        total = reader.ListRecordPlaces(track, first, places, ROOM, endHeader);
        const int listed = std::min(ROOM, total - first);
        for (int i = 0; i < listed; ++i) {
            MarkSectorsOver(plan, ByteRange{places[i].header, d88::SECTOR_HEADER_SIZE});
        }
    }
    if (endHeader >= 0) {
        MarkSectorsOver(plan, ByteRange{endHeader, d88::SECTOR_HEADER_SIZE});
    }
}

// Marks each sector of a changed area whose bytes share one with a record
// header that the walks of the touched tracks read. Each track is walked
// once, in index order, and its headers met against every such sector.
void MarkSectorsOverHeaders(MasterModel& model, PutPlan& plan) {
    int tracks[d88::MAX_TRACKS];
    const int trackCount = TouchedTracks(model, tracks);
    for (int t = 0; t < trackCount; ++t) {
        MarkHeadersOfTrack(model.Reader(), tracks[t], plan);
    }
}

// The sector of any area, other than `self`, whose bytes a cut reads where
// `range` lies, or null.
const MasterArea* OverlappingSector(const PutPlan& plan, const SectorSpan* self, const ByteRange& range, const SectorSpan*& other) {
    for (int k = 0; k < plan.areaCount; ++k) {
        const AreaPlan& area = plan.areas[k];
        for (int i = 0; i < area.sectorCount; ++i) {
            if (&area.sectors[i] != self && Overlap(range, SpanRange(area.sectors[i]))) {
                other = &area.sectors[i];
                return area.area;
            }
        }
    }
    return nullptr;
}

void ReportUnsafe(const MasterArea& area, const SectorSpan& span, const char* what, const Landing& landing) {
    ReportError(Line::Unsafe, area.name, span.at.c,
                span.at.h, span.at.r, what);
    TellUnsafe(area.name, span.at, landing);
}

// Whether `range` lands on an image's header, on another image, or outside
// its own; `what` and `landing` then say which.
bool LandsOutsideItsImage(const PutPlan& plan, const ByteRange& range, char* what, std::size_t room, Landing& landing) {
    const ImageRange* images = plan.images;
    for (int k = 0; k < plan.imageCount; ++k) {
        if (Overlap(range, ByteRange{images[k].offset, d88::D88_HEADER_SIZE})) {
            FormatErrorText(what, room, Line::OnImageHeader, k + 1);
            landing = Landing{"image-header", k + 1, nullptr, {}};
            return true;
        }
    }
    for (int k = 0; k < plan.imageCount; ++k) {
        if (k != plan.master && Overlap(range, ByteRange{images[k].offset, images[k].size})) {
            FormatErrorText(what, room, Line::OnImage, k + 1);
            landing = Landing{"image", k + 1, nullptr, {}};
            return true;
        }
    }
    if (!Within(range, ByteRange{images[plan.master].offset, images[plan.master].size})) {
        std::snprintf(what, room, "%s", ErrorText(Line::OutsideImage));
        landing = Landing{"outside-image", 0, nullptr, {}};
        return true;
    }
    return false;
}

// Whether the bytes of sector `i` of `area` may be written; says why not.
bool SectorIsSafe(const PutPlan& plan, const AreaPlan& area, int i, const ByteRange& label) {
    const SectorSpan& span = area.sectors[i];
    const ByteRange range = SpanRange(span);
    char what[64];
    const SectorSpan* other = nullptr;
    Landing landing{};
    if (LandsOutsideItsImage(plan, range, what, sizeof what, landing)) {
    } else if (Overlap(range, label)) {
        std::snprintf(what, sizeof what, "%s", ErrorText(Line::OnLabelSector));
        landing = Landing{"label-sector", 0, nullptr, {}};
    } else if (const MasterArea* owner = OverlappingSector(plan, &span, range, other)) {
        FormatErrorText(what, sizeof what, Line::OnSector, owner->name, other->at.c, other->at.h, other->at.r);
        landing = Landing{"sector", 0, owner->name, other->at};
    } else if (area.overHeader[i]) {
        std::snprintf(what, sizeof what, "%s", ErrorText(Line::OnRecordHeader));
        landing = Landing{"record-header", 0, nullptr, {}};
    } else {
        return true;
    }
    ReportUnsafe(*area.area, span, what, landing);
    return false;
}

// "missing C 14 H 1 R 3, C 14 H 1 R 4 (300 of 1024 bytes)": the sectors that
// the area lacks, as the listing finds them.
void ReportDamage(MasterModel& model, int index) {
    const MasterArea& area = model.Layout().areas[index];
    AreaSurvey survey;
    model.Survey(index, survey);
    char text[MAX_AREA_SECTORS * 48];
    std::size_t used = 0;
    int told = 0;
    for (int i = 0; i < survey.lackCount && used < sizeof text; ++i) {
        const SectorLack& lack = survey.lacks[i];
        if (!BytesLacking(lack)) {
            continue;
        }
        const int written = std::snprintf(text + used, sizeof text - used, "%sC %d H %d R %d", told++ > 0 ? ", " : "",
                                          lack.at.c, lack.at.h, lack.at.r);
        used += written > 0 ? static_cast<std::size_t>(written) : 0;
        if (lack.held != 0 && used < sizeof text) {
            const int held = FormatErrorText(text + used, sizeof text - used, Line::SectorHeld, lack.held,
                                             lack.needed);
            used += held > 0 ? static_cast<std::size_t>(held) : 0;
        }
    }
    ReportError(Line::DamagedArea, area.name, text);
    TellDamage(area.name, survey);
}

// Where the label sector's bytes that a cut reads lie, or an empty range.
ByteRange LabelRange(D88Reader& reader) {
    D88Reader::RecordPlace place{};
    const SectorAddress& l = LABEL_SECTOR;
    if (!reader.LocateSector(l.Track(), l.c, l.h, l.r, l.n, place)) {
        return ByteRange{0, 0};
    }
    return ByteRange{place.data, std::min(place.dataLength, LABEL_LENGTH)};
}

}  // namespace

void CheckWhereBytesLand(MasterModel& model, PutPlan& plan) {
    const ByteRange label = LabelRange(model.Reader());
    MarkSectorsOverHeaders(model, plan);
    for (int k = 0; k < plan.areaCount; ++k) {
        const AreaPlan& area = plan.areas[k];
        if (area.change == AreaChange::None) {
            continue;
        }
        if (area.delivered < area.area->length) {
            ReportDamage(model, k);
            ++plan.faults;
            continue;
        }
        for (int i = 0; i < area.sectorCount; ++i) {
            if (!SectorIsSafe(plan, area, i, label)) {
                ++plan.faults;
            }
        }
    }
}
