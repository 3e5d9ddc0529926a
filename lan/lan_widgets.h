// The network screens' widgets and the LAN race setup: the rows of the
// native dispatch that answer them, and the rewrites other files of LAN
// play (and the tests) call directly. Widget addresses the frontend already
// answers keep the frontend's bodies: these rows call them on byte views of
// the network module's memory.
#pragma once

#include <cstdint>

#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

// The rows of this file's addresses: true when answered (eax in result).
bool widget_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);

// The rows of the choice lists, menus and panels (lan_lists.cpp).
bool list_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& result);

// The allocation-state stack (four slots at guest 0x7B1194, its count at
// 0x7B11C0): a push past four slots does nothing; popping an empty stack
// answers 0 with the count left at 0.
void push_440d50(N& n, u32 value);
u32 pop_440d70(N& n);

// The message boxes' measure: the width of the guest string in font 9 at
// scale 1, layer 4, flags 0x100, through the frontend's width with the
// space factor 0.3. Raises "network: 42C370 font 9 not loaded" without a
// font table whose record 9 carries the number 9.
u32 text_width_42c370(N& n, u32 text);

// ---- The race setup record (guest 0x65A7A4) and the name checks
inline constexpr u32 kSetupRecord = 0x65A7A4;
inline constexpr u32 kSetupRecordSize = 36;

// The record's bytes into the race option words, each sign-extended, and
// its room name by the bounded copy. The whole record is read before any
// word is written: a record that does not lie whole in one mapping is
// refused (PcRaceUnmapped) with every option word as it was.
void setup_unpack_490f50(N& n, u32 record);
// The record from the option words, the course mask from the active
// profile's unlock bytes, then the group rule; its answer.
u32 setup_pack_491370(N& n, u32 record);
// The race kind, choice and three options drawn with the game's rand.
void setup_random_490fd0(N& n, u32 record);
u32 setup_course_491090(N& n, u32 record, u32 course);
// The race configuration words from the frontend's ten race option
// indices (0 meaning nothing chosen, -1 in a word meaning any); an index
// outside its choices leaves its word. EAX: the last index less 2, 0 for
// indices 0 to 2.
inline constexpr u32 kRaceConfiguration = 0x77FFEC;
u32 race_configuration_48f950(N& n, u32 record);
u32 setup_groups_491280(N& n, u32 record);
u32 course_open_447520(N& n, u32 profile, u32 course);
// At most `limit` characters (17 as the game's name check asks); the
// count written.
u32 name_map_48fd90(N& n, u32 source, u32 destination, u32 limit = 17);
u32 name_banned_48fdf0(N& n, u32 text);
u32 name_ok_48fea0(N& n, u32 name);
void message_492690(N& n, u32 kind, u32 text, u32 id, u32 layer);

}  // namespace lan
}  // namespace velora::platform
