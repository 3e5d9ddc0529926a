// Race routines the runtime reaches through its module entries
// (runtime/module_entries.h): the game's object database and the robots'
// motion tables.
#pragma once

#include "bridge/bytes.h"

namespace velora::platform {

struct NativeRuntimeContext;

// x86 0x448B90's table fill: the game's object table from the object list
// (the file's bytes after its size word).
void object_db_build_448b90(NativeRuntimeContext& context, driving::Bytes list);
// x86 0x448AB0: resets the game's object database.
void object_db_reset_448ab0(NativeRuntimeContext& context);
// x86 0x4F2470: the robots' motion tables.
void native_rob_motion_tables_init(NativeRuntimeContext& context);

}  // namespace velora::platform
