// The game's object table: model handles found by the hash of their names
// (game routines 0x448A70, 0x448AB0, 0x448B10, 0x448B90). The table is the
// context's PcObjectDb (runtime/race_records.h).
#pragma once

#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "runtime/race_records.h"

namespace velora::platform {

// x86 0x448A70: h = h * 131 + upper-case byte, wrapping at 32 bits. A byte
// of 0x80 or more throws (the game's toupper of a negative char).
std::uint32_t object_db_hash_448a70(const std::string& name);

// x86 0x448AB0: clears the three words; entries, count and flags stay.
void object_db_reset_448ab0(PcObjectDb& db);

// x86 0x448B90: appends the 43 lists of the object list `file` and returns
// the file offset just past the last list's terminating pair. A table that
// would pass 3,200 entries throws; entries added before a throw stay.
std::uint32_t object_db_build_448b90(PcObjectDb& db, driving::Bytes file);

// x86 0x448B10: the handle of `name`, or 0xFFFFFFFF. Sorts the table on the
// first find after a change.
std::uint32_t object_db_find_448b10(PcObjectDb& db, const std::string& name);

}  // namespace velora::platform
