// The hook's rows over the game's own state: the guest C runtime, the
// game-state words and events, the record tables, the Races records and the
// race's time.
#include "race_end/race_end_hook_internal.h"

#include <array>
#include <cctype>
#include <string>

#include "frontend/frontend_text.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race_end/race_end_local.h"
#include "runtime/race_services.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_statistics.h"
#include "race_end/record_tables.h"
#include "install/retail_asset_store.h"
#include "runtime/course_loading.h"
#include "runtime/event_control.h"
#include "runtime/frontend_resources.h"
#include "runtime/mode_control.h"
#include "runtime/scene_owner.h"
#include "runtime/start_owned_call.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform::race_end_rows {

// ---- Guest C runtime ----------------------------------------------------------------

u32 row_sprintf_5802dd(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return crt_sprintf_5802dd(*f.memory, c.args, c.count);
}
u32 row_random_580f40(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return frontend_crt_random_580f40(f.context->frontend.random_seed);
}
u32 row_strstr_581000(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The search runs on host copies of the two strings, so the hit comes back as an offset and is
    // turned into a guest address on the way out. With the haystack at 0x1000 holding ABCD and CD
    // as the needle, find gives 2 and the guest gets 0x1002. An empty needle matches at 0 and
    // answers the haystack itself, as the C routine does.
    const std::string haystack = guest_cstring(*f.memory, c.args[0]);
    const std::string needle = guest_cstring(*f.memory, c.args[1]);
    const std::size_t at = haystack.find(needle);
    return at == std::string::npos ? 0 : c.args[0] + static_cast<u32>(at);
}
// In place, A to Z only: the banned-word test lowers its copy of a name
// before it searches it.
u32 row_lower_58f5e4(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    for (u32 at = c.args[0];; ++at) {
        const u8 byte = m.u8(at);
        // The terminator ends the walk and the answer is the string's start, not the place where
        // the walk stopped. Bytes outside A to Z, accented letters included, stay as they are.
        if (byte == 0) return c.args[0];
        if (byte >= 'A' && byte <= 'Z') m.put8(at, static_cast<u8>(byte + ('a' - 'A')));
    }
}
// The count is the guest's: only the mappings bound it, as in the game.
u32 row_strncpy_581780(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    bool ended = false;
    for (u32 i = 0; i < c.args[2]; ++i) {
        // Once the terminator is copied the source is not read again and the rest of the count is
        // filled with zeros: AB with a count of 5 writes A, B, 0, 0, 0. A source as long as the
        // count or longer leaves the buffer without a terminator, as strncpy does.
        const u8 byte = ended ? 0 : m.u8(c.args[1] + i);
        m.put8(c.args[0] + i, byte);
        if (byte == 0) ended = true;
    }
    return c.args[0];
}
// The records book's fetches: the 16-byte record of (keys, rank) copied into
// the caller's buffer (argument 1), whose address is the answer; the caller
// removes the arguments. The keys are the game's signed words.
u32 copy_book_record(RaceEndHookFrame& f, u32 buffer, u32 record) {
    PcRaceMemory& m = *f.memory;
    for (u32 i = 0; i < 16; i += 4) m.put32(buffer + i, m.u32(record + i));
    return buffer;
}
std::int32_t book_key(const PcRaceCall& c, int i) { return static_cast<std::int32_t>(c.args[i]); }
u32 row_record_4f3810(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Argument 0 is the caller's buffer, so the keys start at argument 1 in this row and the two
    // after it.
    return copy_book_record(f, c.args[0], sp_record_4f3810(book_key(c, 1), book_key(c, 2), book_key(c, 3)));
}
u32 row_record_4f3870(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return copy_book_record(f, c.args[0], sp_record_4f3870(book_key(c, 1), book_key(c, 2), book_key(c, 3), book_key(c, 4), book_key(c, 5)));
}
u32 row_record_4f3910(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return copy_book_record(f, c.args[0], sp_record_4f3910(book_key(c, 1), book_key(c, 2), book_key(c, 3)));
}
u32 row_stricmp_58dd1e(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    for (u32 i = 0;; ++i) {
        // The bytes are read unsigned, which keeps them in the range tolower accepts. Strings of
        // different length part at the shorter one's terminator, so the loop does not run past
        // either end. The difference keeps its sign through the cast: abc against ABD gives -1,
        // which the guest sees as 0xFFFFFFFF.
        const int a = std::tolower(m.u8(c.args[0] + i));
        const int b = std::tolower(m.u8(c.args[1] + i));
        if (a != b) return static_cast<u32>(a - b);
        if (a == 0) return 0;
    }
}

// ---- Game-state words and events --------------------------------------------------------

u32 row_event_destroy_440200(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The game indexes its 410-slot table with the guest's word unchecked;
    // a slot past the table does nothing, as 0x4401D0 does.
    if (c.args[0] >= driving::kEventSlotCount) return 0;
    driving::PcEventSlot& slot = f.context->events.slots[c.args[0]];
    // An event that is still waiting to open has its request dropped and nothing else: the other
    // flags stay and the destructor is not called.
    if (slot.flags & driving::kEventOpenPending) {
        slot.flags = static_cast<u8>(slot.flags & ~driving::kEventOpenPending);
        return 0;
    }
    if ((slot.flags & driving::kEventRunning) == 0) return 0;
    // The flags are cleared before the callback is looked at, so a destroy of the same slot from
    // inside the callback finds it not running and returns at once. The slot also stays closed
    // when the throw below is reached.
    slot.flags = 0;
    const u32 callback = slot.destructor;
    // A zero callback and 0x49A650 are the two values that end the destroy here with nothing to
    // call.
    if (callback == 0 || callback == 0x49A650) return 0;
    // Slot 4 alone is offered to the arcade code. If that declines the callback, or the slot is
    // another one, the destroy ends in the throw, so a destructor is not skipped silently.
    if (c.args[0] == 4 && arcade_event4_invoke(*f.race, callback, kArcadeRecord)) return 0;
    throw EndUnported(c.address, "event destroy callback " + hex(callback));
}
// AL is the slot's flags after the close and ECX the slot, as LAN play's row
// answers them.
u32 row_event_close_4401d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::event_close_4401d0(f.context->events, c.args[0]);
    pc_answer_ecx(c, c.args[0]);
    // The bound is tested again here because the flags are read straight from the host array. A
    // slot past the table answers 0.
    return c.args[0] < driving::kEventSlotCount ? f.context->events.slots[c.args[0]].flags : 0;
}
u32 row_event_close_all_440240(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    driving::event_close_all_440240(f.context->events);
    return 0;
}
u32 row_event_close_serial_440330(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::event_close_serial_440330(f.context->events, c.args[0], c.args[1]);
    return 0;
}
u32 row_event_suspend_440a10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::event_suspend_440a10(f.context->events, c.args[0], c.args[1]);
    return 0;
}
u32 row_event_resume_440a30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::event_resume_440a30(f.context->events, c.args[0], c.args[1]);
    return 0;
}
// The byte in AL; the rest of the caller's EAX is kept.
u32 row_game_byte_43f860(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // With 0x12345678 in EAX and a game byte of 0x01 the answer is 0x12345601. A caller that tests
    // the full register therefore sees its own upper bytes.
    return (c.eax & 0xFFFFFF00u) | f.context->words.game_byte_43f870;
}
u32 row_word_43fa00(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.context->words.word_43fa00; }
u32 row_flag_46c500(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // Folds the word to 0 or 1; row_word_55a930 hands out the same word whole.
    return f.context->words.word_55a930 != 0 ? 1 : 0;
}
u32 row_word_55a930(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.context->words.word_55a930; }
u32 row_language_4493c0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->word_4493c0; }
u32 row_layers_448fd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Argument 0 is a mask with one bit for each layer and argument 1 the value to store. A mask
    // of 5 sets layers 0 and 2 and leaves the others; bits past the end of the array have no
    // effect.
    for (u32 i = 0; i < f.end->layers.size(); ++i)
        if (c.args[0] & (1u << i)) f.end->layers[i] = c.args[1];
    return 0;
}
u32 row_guest_word_4532e0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.memory->u32(0x7D6744); }
u32 row_guest_word_453320(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.memory->u32(0x7D673C); }
u32 row_guest_word_4872e0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.memory->u32(0x82E7D8); }
u32 row_guest_word_49b460(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.memory->u32(0x8369C0); }
// The race selection word, by the ghost module's one body: the arcade
// flow's set-ups, loader and restart ask it under this runner.
u32 row_race_selection_49eed0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return ghost_race_selection_49eed0(*f.memory);
}
u32 row_guest_byte_44b7b0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.memory->u8(0x7D33D0); }
// The answer is the address of the table entry, not its content: index 3 gives 0x7D26B4. The guest
// reads or writes the word itself.
u32 row_word_table_449fa0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) { return 0x7D26A8 + 4 * c.args[0]; }
u32 row_word_array_49f7c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.memory->put32(0x841B20 + 4 * c.args[0], c.args[1]);
    return 0;
}
u32 row_requested_mode_43f8e0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->mode.requested;
}
u32 row_previous_mode_43f8f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->mode.previous;
}
u32 row_pass_argument_43f980(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->mode.pass_argument;
}
u32 row_race_variant_43f940(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.context->frontend.event.race_variant = c.args[0];
    return 0;
}

// The game bytes the runner maps from context fields: the rows read and
// write the fields.
u8& game_byte(NativeRuntimeContext& c, u32 address) {
    // Setters and getters both go through this one reference, so an address cannot be written in
    // one field and read from another. The default case serves 0x830364; a new address needs a
    // case of its own, or it would land on that byte.
    switch (address) {
    case 0x655B59: return c.start.g_655b59[0];
    case 0x830374: return c.frontend.g_830374[0];
    case 0x83036D: return c.start.g_83036d[0];
    case 0x83036C: return c.race.g_83036c[0];
    default: return c.frontend.g_830364[0];
    }
}
u32 put_game_byte(RaceEndHookFrame& f, u32 address, u32 value) {
    // Just the low byte of the guest's word is kept, so 0x101 stores 1.
    game_byte(*f.context, address) = static_cast<u8>(value);
    return 0;
}
u32 row_set_655b59_48b130(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) { return put_game_byte(f, 0x655B59, c.args[0]); }
u32 row_get_655b59_48b140(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return game_byte(*f.context, 0x655B59); }
u32 row_set_830374_48b170(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) { return put_game_byte(f, 0x830374, c.args[0]); }
u32 row_get_830374_48b180(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return game_byte(*f.context, 0x830374); }
u32 row_set_83036d_48b190(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) { return put_game_byte(f, 0x83036D, c.args[0]); }
u32 row_get_83036d_48b1a0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return game_byte(*f.context, 0x83036D); }
u32 row_set_83036c_48b1b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) { return put_game_byte(f, 0x83036C, c.args[0]); }
u32 row_get_83036c_48b1c0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return game_byte(*f.context, 0x83036C); }
u32 row_set_830364_48b1d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) { return put_game_byte(f, 0x830364, c.args[0]); }
u32 row_get_830364_48b1e0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return game_byte(*f.context, 0x830364); }
u32 row_byte_495490(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.context->start.owned.byte_495490; }

// The race end's result words: 0x4EDCE0's is the one the runner maps at
// 0x83037C; 0x48B200 and 0x48B1F0 share theirs.
u32 row_result_4edce0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->result_words[0] = c.args[0];
    return 0;
}
u32 row_result_47ef20(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->result_words[1] = c.args[0];
    return 0;
}
u32 row_result_48b200(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The low byte is widened with its sign: 0xFF is kept as 0xFFFFFFFF, 0x7F as 0x7F. Row
    // 0x48B1F0 then returns the widened word without further work.
    f.end->result_words[2] = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(c.args[0])));
    return 0;
}
u32 row_result_48b1f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->result_words[2]; }

u32 row_request_mode_43f8c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // A mode the runtime refuses stops the run with its number in the message; an accepted one is
    // echoed back to the guest.
    if (!native_runtime_request_mode(*f.context, c.args[0]))
        throw EndUnported(c.address, "mode " + hex(c.args[0]) + " outside the mode table");
    return c.args[0];
}

// A file of the installation by the game's path. The store's reader refuses
// any path that would leave the installation.
u32 row_file_4239c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::string path;
    // At most 256 bytes are taken, which bounds the walk through guest memory when no terminator
    // turns up.
    for (u32 a = c.args[0]; path.size() < 256; ++a) {
        const u8 byte = f.memory->u8(a);
        if (byte == 0) break;
        path.push_back(byte == '\\' ? '/' : static_cast<char>(byte));
    }
    // The store is asked for a relative path, so one leading separator is dropped. The backslashes
    // are already turned by then: \data\a.bin becomes data/a.bin.
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    // Emptied before the early return, so that a call without a store does not leave the previous
    // file's bytes behind.
    f.end->file_buffer.clear();
    RetailAssetStore* store = f.context->frontend.retail_store;
    if (store == nullptr) return 0;
    std::string error;
    const bool read = retail_asset_read_relative(*store, path, f.end->file_buffer, 0x100000, error);
    // A failed read may have left part of a file in the buffer, and a later row must not take that
    // for content. A file that reads well but is empty also answers 0.
    if (!read) f.end->file_buffer.clear();
    return read && !f.end->file_buffer.empty() ? 1 : 0;
}
u32 row_picture_423cb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Checked before the words and the counter change, so a refused call leaves the picture state
    // as it was.
    if (c.args[3] != 1) throw EndUnported(c.address, "picture handle");
    for (u32 i = 0; i < 3; ++i) f.end->picture_words[i] = c.args[i];
    ++f.end->pictures;
    return 0;
}

u32 row_event_setup_440110(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::event_setup_440110(f.context->events, c.args[0], c.args[1], f.context->event_descriptors,
                                f.context->routine_descriptors);
    return 0;
}
// The work handle of the running event, made on first use.
driving::PcEventWorkHandle& work_handle(RaceEndHookFrame& f) {
    const driving::PcEventControlState& events = f.context->events;
    // The key is the id of the event in the current slot and not the slot number, so the handle
    // follows the event if it later runs in another slot. With no valid current slot the calls
    // share the entry under 0xFFFFFFFF.
    const u32 key = events.current < driving::kEventSlotCount ? events.slots[events.current].event_id : 0xFFFFFFFF;
    return f.end->event_work_handles[key];
}
u32 row_event_work_440a60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Carries the race end state and the guest memory to the work services. It lives on this stack
    // frame, so the services must not keep it beyond the call.
    RaceEndWorkUser user{f.end, f.memory};
    return driving::malloc_now_event_work_440a60(f.context->events, work_handle(f), c.args[0], c.args[1],
                                                 race_end_work_services(user));
}
u32 row_event_work_free_440b20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    RaceEndWorkUser user{f.end, f.memory};
    // The handle is looked up the same way as for the allocation, so the free must run while the
    // same event is current; under another event it would reach that event's handle.
    driving::free_now_event_work_440b20(f.context->events, work_handle(f), race_end_work_services(user));
    return 0;
}
u32 row_control_440bb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::change_ctrl_func_440bb0(f.context->events, c.args[0], c.args[1]);
    return 0;
}
u32 row_object_db_step_448b90(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return native_object_db_step_448b90(*f.context);
}
u32 row_mission_reload(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The call's address goes along, so the callee can tell which guest routine was asked for.
    return native_mission_reload_call(*f.context, c.address) ? 1 : 0;
}
u32 row_loading_close_4999f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_loading_animation_close_4999f0(*f.context);
    return 0;
}
u32 row_scene_owner_reset_49ba50(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_scene_owner_reset_49ba50(*f.context);
    return 0;
}
u32 row_load_course_44da00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    native_runtime_load_course(*f.context, c.args[0], static_cast<u8>(c.args[1]));
    return 1;
}
u32 row_course_world_44dbb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 id = 0;
    // A failed lookup throws instead of answering 0, which the guest could not tell from a real
    // id.
    if (!native_course_world_id_44dbb0(*f.context, c.args[0], id)) throw EndUnported(c.address, "course world id");
    return id;
}
u32 row_resource_ready_448960(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    bool ready = false;
    // Two answers are kept apart here: the return value says whether the state could be found, and
    // ready holds the state. Not ready is an ordinary 0; an unknown state throws.
    if (!native_frontend_resource_ready(*f.context, c.args[0], ready)) throw EndUnported(c.address, "resource state");
    return ready ? 1 : 0;
}

// ---- Record tables, Races records and the race's time --------------------------------------

u32 row_record_insert(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // ECX is the object pointer of the guest's member call. The insert works on the one table
    // object at kRecordTables, so another object is refused before the counter moves.
    if (c.ecx != kRecordTables) throw EndUnported(c.address, "record table on another object");
    ++f.end->records;
    // One row serves three guest routines that differ in where their group of tables starts:
    // 0x447750 at 0, 0x447A60 at 0xF00 and the remaining one at 0x1B80.
    const u32 group = c.address == 0x447750 ? 0 : c.address == 0x447A60 ? 0xF00 : 0x1B80;
    // The group holds two runs of five tables, and a nonzero low byte in argument 0 picks the
    // second: arguments 1 and 3 give table 8. Byte arguments are masked because the guest's upper
    // bytes carry no meaning.
    const u32 t = ((c.args[0] & 0xFF) != 0 ? 5 : 0) + (c.args[1] & 0xFF);
    return record_insert_447750(*f.memory, kRecordTables, group, t, c.args[2], c.args[3], c.args[4] & 0xFF,
                                c.args[5] & 0xFF, c.args[6], c.args[7] & 0xFF);
}
u32 row_record_insert_4478f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != kRecordTables) throw EndUnported(c.address, "record table on another object");
    ++f.end->records;
    // This group has two tables chosen by argument 0 alone. With no table number passed, the later
    // arguments sit one place earlier than in the row above, and the last value is fixed at 0.
    return record_insert_447750(*f.memory, kRecordTables, 0xC80, (c.args[0] & 0xFF) != 0 ? 1 : 0, c.args[1],
                                c.args[2], c.args[3] & 0xFF, c.args[4] & 0xFF, c.args[5], 0);
}
// A race manager routine for the time insert; a refusal faults with `text`.
u32 manager_value(RaceEndHookFrame& f, u32 x86, u32 argument, const char* text) {
    // Builds the call by hand, as if the guest had made it with one argument, so that the manager
    // routines can be reached from native code.
    PcRaceCall call;
    call.address = x86;
    call.count = 1;
    call.args[0] = argument;
    u32 out = 0;
    if (!race_end_fallbacks().manager(*f.context, call, out)) throw EndUnported(x86, text);
    return out;
}
u32 row_time_insert_48b430(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const NativeRaceEnd::GameWords& w = f.end->game;
    const u32 c = w.stage;
    // Stages below 60 keep no record here, and the row returns before it asks the race manager for
    // a single time.
    if (c < 60) return 0;
    // The byte is passed on as a signed value, so 0xFF becomes 0xFFFFFFFF. The two flags below are
    // stricter: they are set for exactly 1, and a byte of 2 counts as clear.
    const u32 flag_value = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(game_byte(*f.context, 0x655B59))));
    const u32 flag0 = game_byte(*f.context, 0x830374) == 1 ? 1 : 0;
    const u32 flag1 = game_byte(*f.context, 0x83036D) == 1 ? 1 : 0;
    // Presets 0 and 2 give 1, the rest 0. The value is used just for the stages from 80 up.
    const u32 m = w.course_preset == 0 || w.course_preset == 2 ? 1 : 0;
    std::array<u32, 15> laps;
    // Fifteen laps are fetched whatever the stage, although the shorter tables take five. The
    // counter rises after the last fetch, so a refusal by the manager throws before a record is
    // counted or inserted.
    for (u32 i = 0; i < 15; ++i) laps[i] = manager_value(f, 0x4505A0, i, "lap time");
    const u32 total = manager_value(f, 0x451180, 0, "total time");
    ++f.end->records;
    // Stages 60 to 79 have a table each, 480 bytes apart, which is ten strides of 48. The base is
    // the place stage 0 would have, so the stage number is used without subtracting 60: stage 60
    // lands at 0x7B3FFC.
    if (c < 80) return record_insert_time(*f.memory, 0x7ACF7C + 480 * c, 48, total, laps.data(), 5, flag0, flag1, flag_value, 0x2C);
    // Four longer tables follow, 880 bytes or ten strides of 88 apart. Stages 81 and 83 take the
    // upper pair and the preset picks within it: stage 81 with preset 2 gives 3, at 0x7BB39C. The
    // stride and the last argument are both 40 larger than for the short tables, the size of ten
    // more lap words.
    const u32 i = (c == 81 || c == 83 ? 2 : 0) + m;
    return record_insert_time(*f.memory, 0x7BA94C + 880 * i, 88, total, laps.data(), 15, flag0, flag1, flag_value, 0x54);
}
const RaceAssetPack* races(RaceEndHookFrame& f) { return f.context->frontend.race_pack; }
std::int32_t selected(RaceEndHookFrame& f) { return races_selected_index(races(f), f.end->game.selected_race); }
// The grades are one byte each, five to a group: group 2, entry 3 is byte 13 of the table.
u32 grade_byte(RaceEndHookFrame& f, u32 group, u32 entry) { return f.memory->u8(kGradeTable + 5 * group + entry); }
u32 row_races_open_4959e0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const NativeRaceEnd::GameWords& w = f.end->game;
    // An entry past the end of its group counts as closed, and its grade is not read, since that
    // byte would belong to the next group.
    if (w.races_entry >= races_count_group(races(f), w.races_group)) return 0;
    const u32 grade = grade_byte(f, w.races_group, w.races_entry);
    // Grade 7 is the exception above 3: 4, 5 and 6 answer open, 7 does not.
    return grade > 3 && grade != 7 ? 1 : 0;
}
u32 row_races_grade_495a20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const std::int32_t index = selected(f);
    // The group and entry come from the selected race's own record, at offsets 0 and 4, not from
    // races_group and races_entry as in the rows around this one.
    const u32 slot = kGradeTable + 5 * races_selected_word(races(f), index, 0) + races_selected_word(races(f), index, 4);
    const u32 grade = f.memory->u8(slot);
    const u32 word = f.end->game.grade_word;
    // A stored grade is replaced by a higher one, but 7 gives way to whatever comes: 7 with a new
    // 4 becomes 4, while 5 with a new 4 stays 5. An equal grade writes nothing.
    if (grade == 7 || grade < word) {
        // Bit 1 marks the profile as changed and is set together with the grade. The other bits
        // are kept, since they may record other changes.
        f.memory->put8(kProfileChanges, static_cast<u8>(f.memory->u8(kProfileChanges) | 2));
        f.memory->put8(slot, static_cast<u8>(word));
    }
    return 0;
}
u32 row_races_unlock_495a60(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    NativeRaceEnd::GameWords& w = f.end->game;
    if (w.grade_flag == 0) return 0;
    // The selected race's word at offset 36 is the lowest grade that unlocks the next entry; a
    // stored grade equal to it is enough.
    if (races_selected_word(races(f), selected(f), 36) > grade_byte(f, w.races_group, w.races_entry)) return 0;
    // The entry is moved on first and then tested, and put back if the group has no such entry. An
    // answer of 1 leaves it advanced, so the call is not a plain query: a second one starts from
    // the new entry. The selected race itself is not changed here.
    ++w.races_entry;
    if (races_has_entry(races(f), w.races_group, w.races_entry)) return 1;
    --w.races_entry;
    return 0;
}
u32 row_races_word_495b10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const std::int32_t index = selected(f);
    // A negative index means no race is selected, and the word is then answered as 0.
    if (index < 0) return 0;
    // Shared by two guest routines: 0x495B10 reads the word at offset 20, the other at offset 32.
    return races_selected_word(races(f), index, c.address == 0x495B10 ? 20 : 32);
}
u32 row_grade_flag_495b80(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->game.grade_flag; }
u32 row_set_grade_flag_495c10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    f.end->game.grade_flag = 1;
    return 0;
}
u32 row_result_byte_495820(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->game.byte_495820; }
u32 row_result_word_495830(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->game.word_495830; }
u32 row_result_word_495890(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->game.word_495890; }
u32 row_stage_48b320(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->game.stage; }
u32 row_stage_below_60_48b350(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // The same boundary of 60 below which row_time_insert_48b430 stores nothing.
    return f.end->game.stage < 60 ? 1 : 0;
}
u32 row_set_preset_43f950(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->game.course_preset = c.args[0];
    return 0;
}
u32 row_preset_long_43f960(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // Clearing bit 0 makes 2 and 3 compare equal, so those two presets answer 1. The count row
    // below uses the same test to choose 14 over 4.
    return (f.end->game.course_preset & ~1u) == 2 ? 1 : 0;
}
u32 row_preset_count_4ef710(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return (f.end->game.course_preset & ~1u) == 2 ? 14 : 4;
}
u32 row_time_words_449ac0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_time_words_449ac0(*f.memory, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]);
    return 0;
}

// The mode timer is the runtime's countdown word, which the start-owned
// 0x43FA90 counts too; the hold byte is the one it reads.
std::int16_t& mode_timer(RaceEndHookFrame& f) { return f.context->race_mode.countdown; }
u32 row_set_timer_43f900(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The timer is a signed 16-bit word, so the upper half of the argument is dropped: 0x12345
    // stores 0x2345.
    mode_timer(f) = static_cast<std::int16_t>(c.args[0]);
    return 0;
}
u32 row_timer_43f910(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // Widened with its sign, so a timer that has run below zero reads as a negative number: -1
    // comes back as 0xFFFFFFFF.
    return static_cast<u32>(static_cast<std::int32_t>(mode_timer(f)));
}
u32 row_timer_less_43f920(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::int16_t& timer = mode_timer(f);
    // The subtraction is cut back to 16 bits and stored before it is answered: 10 less 3 leaves 7
    // and returns 7. A negative argument lengthens the time.
    timer = static_cast<std::int16_t>(timer - static_cast<std::int16_t>(c.args[0]));
    return static_cast<u32>(static_cast<std::int32_t>(timer));
}
u32 row_timer_tick_43fa90(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    std::int16_t& timer = mode_timer(f);
    // The hold byte stops the count but not the test. A timer of 2 ticks to 1 and answers 0, the
    // next tick reaches 0 and answers 1, and a timer held at 0 goes on answering 1.
    if (f.context->start.owned.hold_43f9c0 == 0) timer = static_cast<std::int16_t>(timer - 1);
    return timer < 1 ? 1 : 0;
}

}  // namespace velora::platform::race_end_rows
