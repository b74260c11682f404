/*
 * Sets a plan to its starting state and later turns it into writes. StartPlan fills each area's
 * bytes as read; once planning has rewritten them and set `change`, CollectPatches pairs sector
 * places with slices of those bytes. ChangesAnything needs only `change`.
 */
#include "put/put_plan.h"

#include <algorithm>

void StartPlan(MasterModel& model, std::uint8_t* const* staging, PutPlan& plan) {
    const MasterLayout& layout = model.Layout();
    plan.areaCount = layout.areaCount;
    plan.itemsPerSeries = layout.itemsPerSeries;
    plan.patchCount = 0;
    plan.changedCount = 0;
    for (int k = 0; k < layout.areaCount; ++k) {
        AreaPlan& area = plan.areas[k];
        // Resets `change` to None and the staged count to 0, so it must precede the assignments
        // below.
        area = AreaPlan{};
        area.bytes = model.Area(k).bytes;
        // Items may lie past the area, up to the buffer's end: zeros there.
        std::fill(area.bytes, area.bytes + AREA_BUFFER_SIZE, std::uint8_t{0});
        const AreaState& state = model.Read(k);
        area.area = state.area;
        area.delivered = state.delivered;
        area.staging = staging[k];
    }
    for (int k = 0; k < layout.areaCount; ++k) {
        plan.areas[k].sectorCount = model.LocateSectors(k, plan.areas[k].sectors);
    }
}

void CollectPatches(PutPlan& plan) {
    // Starting from 0 lets a repeated call replace the list, not extend it.
    plan.patchCount = 0;
    for (int k = 0; k < plan.areaCount; ++k) {
        const AreaPlan& area = plan.areas[k];
        if (area.change == AreaChange::None) {
            continue;
        }
        const int size = area.area->start.SectorSize();
        for (int i = 0; i < area.sectorCount; ++i) {
            const SectorSpan& span = area.sectors[i];
            // Sector i's bytes start at i * size: with 1024-byte sectors, i = 2 takes them from
            // 2048.
            plan.patches[plan.patchCount++] = Patch{span.data, span.length, area.bytes + static_cast<std::ptrdiff_t>(i) * size};
        }
    }
}

bool ChangesAnything(const PutPlan& plan) {
    for (int k = 0; k < plan.areaCount; ++k) {
        if (plan.areas[k].change != AreaChange::None) {
            return true;
        }
    }
    return false;
}
