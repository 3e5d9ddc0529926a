// The race area's status line and report: read-only views of its runtime
// for diagnosis. Neither creates the runtime.
#include <string>

#include "race/race_area_manager.h"
#include "race_area/race_area_events.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using race_area::hex;
using u32 = std::uint32_t;

// Takes a guest address and not an offset. There is no range test, so all four bytes have to lie
// inside the globals block.
u32 global(const NativeRaceAreaRuntime& runtime, u32 address) {
    return driving::Bytes::load32(runtime.area.globals.data() + (address - PcRaceAreaState::kGlobalsBase));
}

u32 word(const std::array<std::uint8_t, 4>& bytes) { return driving::Bytes::load32(bytes.data()); }

// Builds everything on one line without a newline, which lets the report append its own sections.
// Call counters read as total, then "/abort" and the aborted number.
std::string status(const NativeRuntimeContext& context, const NativeRaceAreaRuntime& r) {
    std::string s = "area 7D2E80=" + hex(word(context.race.g_7d2e80)) + " 7D2E88=" + hex(word(context.race.g_7d2e88)) +
                    " 7D2D80=" + hex(global(r, 0x7D2D80)) + " 7D306C=" + hex(global(r, 0x7D306C)) +
                    " 7D3070=" + hex(global(r, 0x7D3070));
    s += " init=" + std::to_string(r.init_count) + (r.area_failed ? "(failed)" : "");
    s += " object_events_opened=" + std::to_string(r.object_events_opened) +
         " object_ranges_closed=" + std::to_string(r.object_ranges_closed);
    s += " ctl=" + std::to_string(r.control_count) + "/abort " + std::to_string(r.control_aborts) +
         " disp=" + std::to_string(r.display_count) + "/abort " + std::to_string(r.display_aborts) +
         " draws=" + std::to_string(r.area_draws);
    s += " | sky init=" + std::to_string(r.sky_init_count) + (r.sky_failed ? "(failed)" : "") +
         " ctl=" + std::to_string(r.sky_control_count) + "/abort " + std::to_string(r.sky_control_aborts) +
         " disp=" + std::to_string(r.sky_display_count) + "/abort " + std::to_string(r.sky_display_aborts) +
         " draws=" + std::to_string(r.sky_draws);
    s += " banks=" + std::to_string(r.loaded_banks.size()) + " skipped=" + std::to_string(r.skipped_banks);
    // The list appears only when a bank was missed. A bank 0x1234 missed three times gives " (not
    // resident: 1234x3)", since hex writes no prefix.
    if (!r.not_resident.empty()) {
        s += " (not resident:";
        for (const auto& [bank, count] : r.not_resident) s += " " + hex(bank) + "x" + std::to_string(count);
        s += ")";
    }
    if (!r.last_error.empty()) s += " last=" + r.last_error;
    return s;
}

// Each entry packs the frame into the high 32 bits and the address into the low 32, as
// Service::routed and count_missing store them. Entry 0x0000000C0044F880 with a count of 5 prints
// " 44f880@12x5". The vector keeps the order of first appearance, which the map, sorted by
// address, cannot give.
void firsts(std::string& out, const std::vector<std::uint64_t>& first, const std::map<u32, u32>& counts) {
    for (const std::uint64_t entry : first) {
        const u32 address = static_cast<u32>(entry);
        // The map is const, so the lookup uses find; an address without a count prints as x0.
        const auto it = counts.find(address);
        out += " " + hex(address) + "@" + std::to_string(static_cast<u32>(entry >> 32)) + "x" +
               std::to_string(it != counts.end() ? it->second : 0);
    }
}

}  // namespace

// A context without a runtime gets a fixed text, because fetching one through native_race_area
// would create it.
std::string native_race_area_status(const NativeRuntimeContext& context) {
    if (!context.race_area) return "area: no owner";
    return status(context, *context.race_area);
}

// Starts with the same line as the status call, then adds one indented section per table. Unlike
// the status, the text ends in a newline.
std::string native_race_area_report(const NativeRuntimeContext& context) {
    if (!context.race_area) return "area: no owner\n";
    const NativeRaceAreaRuntime& r = *context.race_area;
    std::string s = status(context, r);
    s += "\n  table: " + r.course_table_source;
    s += "\n  routed (first frame):";
    firsts(s, r.routed_first, r.routed);
    s += "\n  missing (first frame):";
    firsts(s, r.missing_first, r.missing);
    s += "\n  draw leaves:";
    for (const auto& [leaf, count] : r.draw_leaves) s += " " + hex(leaf) + "x" + std::to_string(count);
    s += "\n  banks:";
    for (const u32 bank : r.loaded_banks) s += " " + hex(bank);
    s += "\n  road tables: requests=" + std::to_string(r.road_requests) + " bytes=" + std::to_string(r.road_bytes) +
         " sound 4249F0=" + std::to_string(r.sound_requests.size());
    // Each abort text takes a line of its own with its count in front, as the texts are free-form
    // and may contain spaces.
    s += "\n  aborts:";
    for (const auto& [text, count] : r.aborts) s += "\n    x" + std::to_string(count) + " " + text;
    // This is the text count_missing latches, so later refusals do not replace it.
    s += "\n  first fault: " + r.first_fault + "\n";
    return s;
}

}  // namespace velora::platform
