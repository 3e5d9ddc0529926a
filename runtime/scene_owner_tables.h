// The game's small tables and table walks the scene-owner service answers
// from: the descriptor fields of 0x44C220, the resource tables of 0x46BBE0
// and 0x4BABE0, the record lookup of 0x488090 and the course's descriptor
// words.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// The course's first record copy (guest 0x7D30A8): its record id (+4), its
// descriptor entry id (+20, "P") and its secondary descriptor word (+24,
// "S").
std::uint32_t course_record_id(const NativeRuntimeContext& context);
std::uint32_t course_descriptor_entry(const NativeRuntimeContext& context);
std::uint32_t course_secondary_descriptor(const NativeRuntimeContext& context);

// 0x44C220: which descriptor (the secondary one, else the entry) and which
// offset field `index` reads; null for an index above 15.
struct SceneDescriptorField {
    bool secondary = false;
    std::uint32_t offset = 0;
};
const SceneDescriptorField* scene_descriptor_field_44c220(std::uint32_t index);

// 0x46BBE0 (table A) and 0x4BABE0 (table B): entry `index`; false for an
// index above 29.
bool scene_table_a_46bbe0(std::uint32_t index, std::uint32_t& out);
bool scene_table_b_4babe0(std::uint32_t index, std::uint32_t& out);

// 0x488090: the first word of the record the selector, the race variant and
// `which` choose in the game's record table at 0x654868. False with the
// routine to blame in `fault_address` (0x488090, or 0x505340 when the class
// table at 0x6AF268 cannot be read).
bool scene_record_488090(const NativeRuntimeContext& context, std::uint32_t which, std::uint32_t& out,
                         std::uint32_t& fault_address);

}  // namespace velora::platform
