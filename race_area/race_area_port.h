// The race area's state access: the stage-record lookups (0x44C8D0,
// 0x44C940) over the race memory map, and `Port`, the layer through which
// every area routine reaches guest memory, the matrix stack and other game
// routines. A Port owns nothing; one is built on the stack per routine call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "bridge/translated_bridge.h"
#include "race/race_area_record.h"

namespace velora::platform {

// (0x44C8D0, the record lookup, is declared with its other users in
// race/race_area_record.h.)
// 0x44C940: the stage property (+8) of a key's record, 0 for none, through
// the cache at 0x635F2C (key) and 0x635F30 (property).
std::uint32_t race_area_value_44c940(PcRaceMemory& memory, std::uint32_t key);

namespace race_area {

class Port {
public:
    Port(PcRaceContext* context, PcRaceMemory* memory) : context_(context), memory_(memory) {}

    // One game call through the context's call service; its eax.
    std::uint32_t call(std::uint32_t routine, std::initializer_list<std::uint32_t> args = {});
    // The same without arguments: whether the low byte of eax is set.
    bool byte_call(std::uint32_t routine);
    // The stage number of record `index` (66 for -1; no range test).
    std::uint32_t kind(std::uint32_t index);
    // Whether the record's two link words (+44, +48) are both -1.
    bool both_none(std::uint32_t record);
    // 0x44DC50: the layout word of the stage of `key`, else that of the
    // stage record at 0x7D2DE0.
    std::uint32_t course_value_44dc50(std::uint32_t key);
    // 0x44BA00: the race statistics to 0, the word at 0x7D308C to 1000.
    void stats_reset_44ba00();
    void push_load(std::uint32_t address);
    void load(std::uint32_t address);
    void load_rotation(std::uint32_t address);
    void get(std::uint32_t address);
    void translate_at(std::uint32_t address);
    // The angles of the matrix's first three rows (normalised in place) to
    // three floats at `out`.
    void angles(std::uint32_t out, std::uint32_t matrix);
    // The stage number of the current record's second successor: 66 when
    // 0x48B310 and then 0x48B350 answer true.
    std::uint32_t kind_b();
    // Whether a network session runs (0x7F94C0).
    bool net();
    // 0x44CA00: the twelve stage-table words of the area data image.
    void stage_tables_44ca00();
    // 0x44C4B0: the shaders of the current stage's sky models.
    void sky_objects_44c4b0();
    // 0x44BD50: the scene-effect switches of the current stage's flags.
    void weather_44bd50();
    // Appends one draw entry (at most six words) with the current matrix.
    void draw(std::uint32_t routine, std::initializer_list<std::uint32_t> args);
    // One callback of an object set: the known ones play their effects at
    // their frames; any other runs as the game routine it names.
    void event_callback(std::uint32_t callback, bool with_frame, std::uint32_t frame);

private:
    PcRaceContext* context_;
    PcRaceMemory* memory_;
};

}  // namespace race_area

}  // namespace velora::platform
