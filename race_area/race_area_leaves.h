// The small game routines the race area's call service answers itself:
// pure computations over a byte view or over the race memory map. The
// service chooses the memory and passes the arguments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "race/race_area_manager.h"

namespace velora::platform {

// A stage file as the game receives it: its bytes (after the size word of
// an inflated .sz file when `sized`) followed by the trailer {base, flags}.
bool race_area_loader_image(const std::vector<std::uint8_t>& data, bool sized, std::uint32_t base,
                            std::uint32_t flags, std::vector<std::uint8_t>& out, std::string& error);

// The stage record table inside a course file: the offset of the first
// 120-byte block (at a multiple of 4) equal to `current` that lies at least
// 120 x `index` bytes in, less those bytes; -1 when there is none.
std::int64_t race_course_table_scan(driving::Bytes file, const std::uint8_t* current, std::uint64_t index);

// 0x44FC60: takes a finished slot's result; the data word when the caller
// did not ask for it through `data`, else 0.
std::uint32_t race_async_take_44fc60(PcRaceAsyncSlot& slot, std::uint32_t* base, std::uint32_t* fifth,
                                     std::uint32_t* data);

// The offset of light record (a, kind, c) in the renderer's light table.
std::uint32_t race_light_offset(std::uint32_t a, std::uint32_t kind, std::uint32_t c);
// 0x407C30: the light word of a record.
void race_light_word_407c30(driving::Bytes table, std::uint32_t a, std::uint32_t kind, std::uint32_t c,
                            std::uint32_t value);
// 0x407E40: the three values of a record, and the word after them cleared.
void race_light_words_407e40(driving::Bytes table, std::uint32_t a, std::uint32_t kind, std::uint32_t c,
                             std::uint32_t x, std::uint32_t y, std::uint32_t z);
// 0x4103A0: the shader mode of (mode, flags).
std::array<std::uint32_t, 3> race_shader_mode_4103a0(std::uint32_t mode, std::uint32_t flags);
// 0x406780: how many of an object's meshes share a flag bit with `mask`.
std::uint32_t race_mesh_count_406780(driving::Bytes table, std::uint32_t count, std::uint32_t key,
                                     std::uint32_t mask);
// The same over a bank's system block whose object records start at
// `records` (the mesh offsets count from the block's start).
std::uint32_t race_mesh_count_in(driving::Bytes view, std::uint64_t records, std::uint32_t count, std::uint32_t key,
                                 std::uint32_t mask);
// 0x43F960: whether the preset is one of the course presets 2 and 3.
bool race_preset_43f960(std::uint32_t preset);

// Opens one event slot for an object: (user, event slot, event routine number).
using RaceOpenEvent = void (*)(void* user, std::uint32_t event, std::uint32_t routine);

// 0x4F0430's relocation of a course-object file mapped at `base`.
void race_objects_relocate_4f0430(const PcRaceMemory& memory, std::uint32_t base);
// 0x4F0910: stores the object frame word and returns the one it held.
std::uint32_t race_objects_frame_4f0910(const PcRaceMemory& memory, std::uint32_t frame);
// 0x4F0CB0: opens a dynamic object's event and fills its record.
void race_objects_dynamic_open_4f0cb0(const PcRaceMemory& memory, std::uint32_t event, std::uint32_t a1,
                                      std::uint32_t source, RaceOpenEvent open_event, void* user);
// 0x4F0D10: opens the event of every object of a lane's file; how many.
std::uint32_t race_objects_open_4f0d10(const PcRaceMemory& memory, std::uint32_t lane, std::uint32_t data,
                                       RaceOpenEvent open_event, void* user);
// 0x4EFD20: copies the object defaults (flag non-zero) or the row entries.
void race_objects_copy_4efd20(const PcRaceMemory& memory, std::uint32_t source, std::uint32_t flag);

}  // namespace velora::platform
