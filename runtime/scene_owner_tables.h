// The game's small tables and table walks the scene-owner service answers
// from: the descriptor fields of 0x44C220, the resource tables of 0x46BBE0
// and 0x4BABE0, the record lookup of 0x488090 and the course's descriptor
// words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velora::platform {

struct RetailAssetStore;
struct NativeRuntimeContext;

// The course's first record copy (guest 0x7D30A8): the word at `offset`;
// its record id (+4), its descriptor entry id (+20, "P"), its secondary
// descriptor word (+24, "S") and its descriptor index (+28).
std::uint32_t course_first_record_word(const NativeRuntimeContext& context, std::size_t offset);
std::uint32_t course_record_id(const NativeRuntimeContext& context);
std::uint32_t course_descriptor_entry(const NativeRuntimeContext& context);
std::uint32_t course_secondary_descriptor(const NativeRuntimeContext& context);
std::uint32_t course_descriptor_index(const NativeRuntimeContext& context);

// The installation the start sequence reads files from: the frontend's,
// else the game mode's; null when neither has one.
RetailAssetStore* scene_retail_store(NativeRuntimeContext& context);

// The numbered resources' installation paths: the guest string the game's
// pointer table at 0x633558 names for ids 0 to 546; empty for a higher id,
// a null pointer or a table the image does not hold.
inline constexpr std::uint32_t kLastResourceId = 546;
std::string resource_path_633558(std::uint32_t id);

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
