// The race end's call hook: one sorted table of the answered addresses and
// their rows, then the fallbacks.
#include "race_end/race_end_hook.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "bridge/bytes.h"
#include "bridge/sound_ring.h"
#include "bridge/checked_convert.h"
#include "bridge/guest_string.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "network/pc_network_services.h"
#include "race/lan_local_player.h"
#include "race/race_area_manager.h"
#include "race/race_area_record.h"
#include "race/race_core.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "race/race_score.h"
#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "race_end/race_end_local.h"
#include "runtime/race_services.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_port.h"
#include "race_core/race_accessors.h"
#include "race_core/race_manager.h"
#include "race_core/race_sound_module.h"
#include "race_core/race_variants.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/comm_race.h"
#include "race_end/race_end_arcade.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_miles.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_records_book.h"
#include "race_end/race_statistics.h"
#include "race_end/record_tables.h"
#include "race_end/sprani_bind.h"
#include "race/sprite_2d_runtime.h"
#include "install/category_files.h"
#include "install/retail_asset_store.h"
#include "runtime/course_loading.h"
#include "runtime/event_control.h"
#include "runtime/frontend_links.h"
#include "runtime/frontend_loader.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/frontend_resources.h"
#include "runtime/mode_control.h"
#include "runtime/course_data.h"
#include "runtime/scene_owner.h"
#include "runtime/scene_owner_tables.h"
#include "runtime/start_owned_call.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_shadows.h"
#include "hud/navi_pub.h"
#include "hud/race_hud_runtime.h"
#include "install/embedded_exe_ranges.h"
#include "robots/object_db.h"
#include "robots/robot_work.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_body_setup.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform {
namespace {

using race_end_local::hex;

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using u64 = std::uint64_t;

struct HookRow;
using Answer = u32 (*)(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow& row);

struct HookRow {
    u32 address;
    Answer answer;
    const char* standin;  // the hole line's name of a row not built yet
};

// ---- Rows of the hook itself ------------------------------------------------------

u32 row_standin(RaceEndHookFrame&, const PcRaceCall&, const HookRow& row) {
    driving::service_hole(row.standin, "native rewrite");
    return 0;
}
u32 row_zero(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 0; }
u32 row_one(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 1; }
u32 row_ten_thousand(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 10000; }
// Where the runner maps the context's current-object state block.
u32 row_object_state_4035f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 0x5E000000; }
u32 row_released(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    return 0;
}
u32 row_released_2d_42dfd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->pending_2d = 0;
    f.end->pending_2d_wide = 0;
    race_end_released(*f.end, c.address);
    return 0;
}
u32 row_released_one(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    return 1;
}

constexpr const char* kAttractData = "attract data 7F1964 held (45AE40 loader not ported)";
u32 row_attract_data_440cd0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    throw EndUnported(c.address, kAttractData);
}
u32 row_gad_pub(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    throw EndUnported(c.address, "GAD_PUB display not ported");
}
u32 row_attract_demo_49ba80(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    throw EndUnported(c.address, "attract demo race (830380) not reachable");
}
u32 row_attract_reset_45aef0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    if (m.u32(0x7F1964) != 0) throw EndUnported(0x440CD0, kAttractData);
    m.put32(0x7F195C, 0);
    m.put32(0x7F1960, 2);
    m.put32(0x7F196C, 15);
    return 0;
}

// ---- Guest C runtime ----------------------------------------------------------------

u32 row_sprintf_5802dd(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return crt_sprintf_5802dd(*f.memory, c.args, c.count);
}
u32 row_random_580f40(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return frontend_crt_random_580f40(f.context->frontend.random_seed);
}
u32 row_strstr_581000(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const std::string haystack = guest_cstring(*f.memory, c.args[0]);
    const std::string needle = guest_cstring(*f.memory, c.args[1]);
    const std::size_t at = haystack.find(needle);
    return at == std::string::npos ? 0 : c.args[0] + static_cast<u32>(at);
}
// The count is the guest's: only the mappings bound it, as in the game.
u32 row_strncpy_581780(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    bool ended = false;
    for (u32 i = 0; i < c.args[2]; ++i) {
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
        const int a = std::tolower(m.u8(c.args[0] + i));
        const int b = std::tolower(m.u8(c.args[1] + i));
        if (a != b) return static_cast<u32>(a - b);
        if (a == 0) return 0;
    }
}

// ---- Sound and records -------------------------------------------------------------------

u32 row_volume_427aa0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const NativeRaceSound& sound = f.context->race.sound;
    return std::bit_cast<u32>(race_end_volume_427aa0(sound.sound_flags, sound.race_volume, c.args[0]));
}
u32 row_rankings_save_4165f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return sp_rankings_save_4165f0(*f.context, *f.memory, nullptr);
}
u32 row_race_close_49a4f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    race_close_49a4f0(*f.race);
    return 0;
}

// ---- Sprite banks -------------------------------------------------------------------------

// A bank request: the texture packs are the sprites' own (only counted);
// an animation bank is bound now and a failure reported by the next check.
u32 bank_request(RaceEndHookFrame& f, const PcRaceCall& c, bool bind) {
    const u32 bank = c.args[0];
    if (bank <= 0x1F && native_sprite2d_xst_path(bank)) {
        race_end_released(*f.end, c.address);
        return 0;
    }
    if (bank < 0x20 || bank > 0x4A) throw EndUnported(c.address, "resource " + hex(bank));
    if (!bind) return 0;
    std::string error;
    if (bind_bank(*f.context, bank, error)) {
        ++f.end->banks;
    } else if (!f.end->bank_latched) {
        f.end->bank_latched = true;
        f.end->bank_latch_text = error;
    }
    return 0;
}
u32 row_bank_request_429920(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_request(f, c, true);
}
u32 row_bank_request_42deb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_request(f, c, false);
}
u32 row_bank_check_4299a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (f.end->bank_latched) throw EndUnported(c.address, f.end->bank_latch_text);
    return 1;
}

// ---- Game-state words and events --------------------------------------------------------

u32 row_event_destroy_440200(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The game indexes its 410-slot table with the guest's word unchecked;
    // a slot past the table does nothing, as 0x4401D0 does.
    if (c.args[0] >= driving::kEventSlotCount) return 0;
    driving::PcEventSlot& slot = f.context->events.slots[c.args[0]];
    if (slot.flags & driving::kEventOpenPending) {
        slot.flags = static_cast<u8>(slot.flags & ~driving::kEventOpenPending);
        return 0;
    }
    if ((slot.flags & driving::kEventRunning) == 0) return 0;
    slot.flags = 0;
    const u32 callback = slot.destructor;
    if (callback == 0 || callback == 0x49A650) return 0;
    if (c.args[0] == 4 && arcade_event4_invoke(*f.race, callback, kArcadeRecord)) return 0;
    throw EndUnported(c.address, "event destroy callback " + hex(callback));
}
u32 row_event_close_4401d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::event_close_4401d0(f.context->events, c.args[0]);
    return 0;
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
u32 row_game_byte_43f860(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->words.game_byte_43f870;
}
u32 row_word_43fa00(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.context->words.word_43fa00; }
u32 row_flag_46c500(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->words.word_55a930 != 0 ? 1 : 0;
}
u32 row_word_55a930(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.context->words.word_55a930; }
u32 row_language_4493c0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->word_4493c0; }
u32 row_layers_448fd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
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
    switch (address) {
    case 0x655B59: return c.start.g_655b59[0];
    case 0x830374: return c.frontend.g_830374[0];
    case 0x83036D: return c.start.g_83036d[0];
    case 0x83036C: return c.race.g_83036c[0];
    default: return c.frontend.g_830364[0];
    }
}
u32 put_game_byte(RaceEndHookFrame& f, u32 address, u32 value) {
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
    f.end->result_words[2] = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(c.args[0])));
    return 0;
}
u32 row_result_48b1f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return f.end->result_words[2]; }

u32 row_request_mode_43f8c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (!native_runtime_request_mode(*f.context, c.args[0]))
        throw EndUnported(c.address, "mode " + hex(c.args[0]) + " outside the mode table");
    return 0;
}

// A file of the installation by the game's path. The store's reader refuses
// any path that would leave the installation.
u32 row_file_4239c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::string path;
    for (u32 a = c.args[0]; path.size() < 256; ++a) {
        const u8 byte = f.memory->u8(a);
        if (byte == 0) break;
        path.push_back(byte == '\\' ? '/' : static_cast<char>(byte));
    }
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    f.end->file_buffer.clear();
    RetailAssetStore* store = f.context->frontend.retail_store;
    if (store == nullptr) return 0;
    std::string error;
    const bool read = retail_asset_read_relative(*store, path, f.end->file_buffer, 0x100000, error);
    if (!read) f.end->file_buffer.clear();
    return read && !f.end->file_buffer.empty() ? 1 : 0;
}
u32 row_picture_423cb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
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
    const u32 key = events.current < driving::kEventSlotCount ? events.slots[events.current].event_id : 0xFFFFFFFF;
    return f.end->event_work_handles[key];
}
u32 row_event_work_440a60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    RaceEndWorkUser user{f.end, f.memory};
    return driving::malloc_now_event_work_440a60(f.context->events, work_handle(f), c.args[0], c.args[1],
                                                 race_end_work_services(user));
}
u32 row_event_work_free_440b20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    RaceEndWorkUser user{f.end, f.memory};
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
    if (!native_course_world_id_44dbb0(*f.context, c.args[0], id)) throw EndUnported(c.address, "course world id");
    return id;
}
u32 row_resource_ready_448960(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    bool ready = false;
    if (!native_frontend_resource_ready(*f.context, c.args[0], ready)) throw EndUnported(c.address, "resource state");
    return ready ? 1 : 0;
}

// ---- Record tables, Races records and the race's time --------------------------------------

u32 row_record_insert(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != kRecordTables) throw EndUnported(c.address, "record table on another object");
    ++f.end->records;
    const u32 group = c.address == 0x447750 ? 0 : c.address == 0x447A60 ? 0xF00 : 0x1B80;
    const u32 t = ((c.args[0] & 0xFF) != 0 ? 5 : 0) + (c.args[1] & 0xFF);
    return record_insert_447750(*f.memory, kRecordTables, group, t, c.args[2], c.args[3], c.args[4] & 0xFF,
                                c.args[5] & 0xFF, c.args[6], c.args[7] & 0xFF);
}
u32 row_record_insert_4478f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != kRecordTables) throw EndUnported(c.address, "record table on another object");
    ++f.end->records;
    return record_insert_447750(*f.memory, kRecordTables, 0xC80, (c.args[0] & 0xFF) != 0 ? 1 : 0, c.args[1],
                                c.args[2], c.args[3] & 0xFF, c.args[4] & 0xFF, c.args[5], 0);
}
// A race manager routine for the time insert; a refusal faults with `text`.
u32 manager_value(RaceEndHookFrame& f, u32 x86, u32 argument, const char* text) {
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
    if (c < 60) return 0;
    const u32 flag_value = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(game_byte(*f.context, 0x655B59))));
    const u32 flag0 = game_byte(*f.context, 0x830374) == 1 ? 1 : 0;
    const u32 flag1 = game_byte(*f.context, 0x83036D) == 1 ? 1 : 0;
    const u32 m = w.course_preset == 0 || w.course_preset == 2 ? 1 : 0;
    std::array<u32, 15> laps;
    for (u32 i = 0; i < 15; ++i) laps[i] = manager_value(f, 0x4505A0, i, "lap time");
    const u32 total = manager_value(f, 0x451180, 0, "total time");
    ++f.end->records;
    if (c < 80) return record_insert_time(*f.memory, 0x7ACF7C + 480 * c, 48, total, laps.data(), 5, flag0, flag1, flag_value, 0x2C);
    const u32 i = (c == 81 || c == 83 ? 2 : 0) + m;
    return record_insert_time(*f.memory, 0x7BA94C + 880 * i, 88, total, laps.data(), 15, flag0, flag1, flag_value, 0x54);
}
const RaceAssetPack* races(RaceEndHookFrame& f) { return f.context->frontend.race_pack; }
std::int32_t selected(RaceEndHookFrame& f) { return races_selected_index(races(f), f.end->game.selected_race); }
u32 grade_byte(RaceEndHookFrame& f, u32 group, u32 entry) { return f.memory->u8(kGradeTable + 5 * group + entry); }
u32 row_races_open_4959e0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const NativeRaceEnd::GameWords& w = f.end->game;
    if (w.races_entry >= races_count_group(races(f), w.races_group)) return 0;
    const u32 grade = grade_byte(f, w.races_group, w.races_entry);
    return grade > 3 && grade != 7 ? 1 : 0;
}
u32 row_races_grade_495a20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const std::int32_t index = selected(f);
    const u32 slot = kGradeTable + 5 * races_selected_word(races(f), index, 0) + races_selected_word(races(f), index, 4);
    const u32 grade = f.memory->u8(slot);
    const u32 word = f.end->game.grade_word;
    if (grade == 7 || grade < word) {
        f.memory->put8(kProfileChanges, static_cast<u8>(f.memory->u8(kProfileChanges) | 2));
        f.memory->put8(slot, static_cast<u8>(word));
    }
    return 0;
}
u32 row_races_unlock_495a60(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    NativeRaceEnd::GameWords& w = f.end->game;
    if (w.grade_flag == 0) return 0;
    if (races_selected_word(races(f), selected(f), 36) > grade_byte(f, w.races_group, w.races_entry)) return 0;
    ++w.races_entry;
    if (races_has_entry(races(f), w.races_group, w.races_entry)) return 1;
    --w.races_entry;
    return 0;
}
u32 row_races_word_495b10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const std::int32_t index = selected(f);
    if (index < 0) return 0;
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
    return f.end->game.stage < 60 ? 1 : 0;
}
u32 row_set_preset_43f950(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->game.course_preset = c.args[0];
    return 0;
}
u32 row_preset_long_43f960(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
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
    mode_timer(f) = static_cast<std::int16_t>(c.args[0]);
    return 0;
}
u32 row_timer_43f910(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return static_cast<u32>(static_cast<std::int32_t>(mode_timer(f)));
}
u32 row_timer_less_43f920(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::int16_t& timer = mode_timer(f);
    timer = static_cast<std::int16_t>(timer - static_cast<std::int16_t>(c.args[0]));
    return static_cast<u32>(static_cast<std::int32_t>(timer));
}
u32 row_timer_tick_43fa90(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    std::int16_t& timer = mode_timer(f);
    if (f.context->start.owned.hold_43f9c0 == 0) timer = static_cast<std::int16_t>(timer - 1);
    return timer < 1 ? 1 : 0;
}

// ---- Draw records and race text ------------------------------------------------------------

// A zero-filled record of the display list, written as the renderer reads
// it: 42 words, the first the game routine.
void put_word(RaceHudDraw& record, u32 index, u32 value) {
    if (index == 0)
        record.kind = value;
    else if (index < 8)
        record.params[index - 1] = value;
    else if (index < 24)
        record.matrix[index - 8] = std::bit_cast<float>(value);
    else
        driving::Bytes::store32(record.data + 4 * (index - 24), value);
}
RaceHudDraw draw_record(u32 kind, std::initializer_list<std::pair<u32, u32>> words) {
    RaceHudDraw record;
    record.kind = kind;
    for (const auto& [index, value] : words) put_word(record, index, value);
    return record;
}
std::vector<RaceHudDraw>& display_list(RaceEndHookFrame& f, u32 x86, const char* text) {
    if (f.end->display_list == nullptr) throw EndUnported(x86, text);
    return *f.end->display_list;
}

u32 row_sprite_draw_428980(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    display_list(f, c.address, "sprite draw outside a display")
        .push_back(draw_record(c.address, {{1, c.args[0]}, {2, c.args[1]}}));
    return 0;
}
u32 row_sprite_draw_4289b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "sprite draw outside a display");
    RaceHudDraw record = draw_record(c.address, {{1, c.args[0]}, {2, c.args[1]}, {4, c.args[3]}});
    if (c.args[2] == 0) {
        put_word(record, 5, 1);
    } else {
        for (u32 i = 0; i < 16; ++i) put_word(record, 8 + i, f.memory->u32(c.args[2] + 4 * i));
    }
    list.push_back(record);
    return 0;
}
u32 row_hud_draw_429530(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const RaceHudDraw record = draw_record(
        c.address, {{1, c.args[0]}, {2, c.args[1]}, {3, c.args[2]}, {4, c.args[3]}, {5, c.args[4]}});
    if (f.end->display_list != nullptr)
        f.end->display_list->push_back(record);
    else if (f.end->deferred_draws)
        f.end->deferred.push_back(record);
    else
        throw EndUnported(c.address, "HUD draw outside a display");
    return 0;
}
u32 row_image_draw_seven(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    display_list(f, c.address, "2D image outside a display")
        .push_back(draw_record(c.address, {{1, c.args[0]}, {2, c.args[1]}, {3, c.args[2]}, {4, c.args[3]},
                                           {5, c.args[4]}, {6, c.args[5]}, {7, c.args[6]}}));
    return 0;
}
u32 row_image_draw_42d5c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    display_list(f, c.address, "2D image outside a display")
        .push_back(draw_record(c.address,
                               {{1, c.args[0]}, {2, c.args[1]}, {3, c.args[2]}, {4, c.args[3]}, {5, c.args[4]}}));
    return 0;
}
u32 row_image_record_42cfe0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "2D image record outside a display");
    RaceHudDraw record = draw_record(c.address, {{1, c.args[1]}});
    std::memcpy(record.data, f.memory->at(c.args[0], 72, false), sizeof record.data);
    const auto kept = f.end->image_map.find(c.args[0]);
    if (kept != f.end->image_map.end()) {
        put_word(record, 2, kept->second);
        put_word(record, 3, 1);
        f.end->image_map.erase(kept);
    }
    list.push_back(record);
    return 0;
}

NativeRaceEnd::RaceText& text_state(RaceEndHookFrame& f) { return f.end->race_text; }
const FrontendFont& text_font(RaceEndHookFrame& f, u32 x86, const char* text) {
    if (f.end->race_text.font == nullptr) throw EndUnported(x86, text);
    return *f.end->race_text.font;
}
std::vector<FrontendGlyph>& glyph_list(RaceEndHookFrame& f, u32 x86) {
    if (f.end->glyph_list == nullptr) throw EndUnported(x86, "race text outside a display");
    return *f.end->glyph_list;
}
// Where the glyphs laid out since `first` belong among the display's draws.
void glyph_marker(RaceEndHookFrame& f, u32 first) {
    const u32 count = static_cast<u32>(f.end->glyph_list->size());
    if (f.end->display_list == nullptr || count == first) return;
    f.end->display_list->push_back(draw_record(0xF0000001, {{1, first}, {2, count}}));
}

u32 row_text_font_42ca60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFontPack* pack = f.context->frontend.font_pack;
    if (pack == nullptr || c.args[0] > 9 || pack->fonts[c.args[0]].index != c.args[0])
        throw EndUnported(c.address, "race text: font not loaded");
    NativeRaceEnd::RaceText& t = text_state(f);
    t.font = &pack->fonts[c.args[0]];
    t.font_index = c.args[0];
    t.style.scale_x = 1.0f;
    t.style.scale_y = 1.0f;
    t.style.colour = 0xFFFFFFFF;
    t.style.flags = 1;
    return 0;
}
u32 row_text_cursor_42cc00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceEnd::RaceText& t = text_state(f);
    t.cursor.line_x = t.cursor.x = static_cast<std::int16_t>(c.args[0]);
    t.cursor.y = t.y_word = static_cast<std::int16_t>(c.args[1]);
    return 0;
}
u32 row_text_scales_42cc60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceEnd::RaceText& t = text_state(f);
    const float x = std::bit_cast<float>(c.args[0]), y = std::bit_cast<float>(c.args[1]);
    if (x != 0.0f) t.style.scale_x = x;
    if (y != 0.0f) t.style.scale_y = y;
    return 0;
}
u32 row_text_colour_42cca0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    text_state(f).style.colour = c.args[0];
    return 0;
}
u32 row_text_style_42ccb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    text_state(f).style.mode = c.args[0];
    return 0;
}
u32 row_text_flags_42c360(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    text_state(f).style.flags = c.args[0];
    return 0;
}
u32 row_text_width_42c370(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text width without a font");
    const std::string text = bounded_guest_string(*f.memory, c.args[0], 255);
    return static_cast<u32>(frontend_text_width_42c480(font, text_state(f).style, text, 0.3f));
}
u32 row_text_char_42ccc0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text without a font");
    std::vector<FrontendGlyph>& glyphs = glyph_list(f, c.address);
    NativeRaceEnd::RaceText& t = text_state(f);
    const u32 first = static_cast<u32>(glyphs.size());
    const u8 ch = static_cast<u8>(c.args[0]);
    FrontendGlyph glyph;
    if (frontend_text_glyph_42c720(font, t.font_index, t.style, t.cursor, ch, glyph)) glyphs.push_back(glyph);
    frontend_text_advance_42c5a0(font, t.style, t.cursor, ch);
    glyph_marker(f, first);
    return 0;
}
u32 row_text_number_42cce0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text without a font");
    std::vector<FrontendGlyph>& glyphs = glyph_list(f, c.address);
    NativeRaceEnd::RaceText& t = text_state(f);
    const std::string text = format_42cce0(*f.memory, c.args[0], c.args[1]);
    const u32 flags = t.style.flags;
    std::int32_t x = t.cursor.x, y = t.cursor.y;
    if ((flags & 1) == 0) {
        const std::int32_t w = frontend_text_width_42c480(font, t.style, text, 0.3f);
        x -= (flags & 4) == 0 ? w : w / 2;
    }
    const std::int16_t line = static_cast<std::int16_t>(font.metric_b);
    if (flags & 8) {
        // A 16-bit height times -0.5 is exact in single precision, so the
        // x87's product is this one; truncation toward zero as FISTP with
        // the game's control word.
        y += static_cast<std::int32_t>(static_cast<float>(line) * -0.5f);
    } else if (flags & 16) {
        y -= line;
    }
    t.cursor.x = static_cast<std::int16_t>(x);
    t.cursor.y = static_cast<std::int16_t>(y);
    const u32 first = static_cast<u32>(glyphs.size());
    for (char ch : text) {
        FrontendGlyph glyph;
        if (frontend_text_glyph_42c720(font, t.font_index, t.style, t.cursor, static_cast<u8>(ch), glyph))
            glyphs.push_back(glyph);
        frontend_text_advance_42c5a0(font, t.style, t.cursor, static_cast<u8>(ch));
    }
    glyph_marker(f, first);
    t.style.flags = 1;
    return 0;
}
u32 row_text_format_42cdd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text without a font");
    std::vector<FrontendGlyph>& glyphs = glyph_list(f, c.address);
    NativeRaceEnd::RaceText& t = text_state(f);
    const std::string text = race_end_guest_format(*f.memory, c.args, c.count, 1);
    const u32 first = static_cast<u32>(glyphs.size());
    // The formatted text carries the players' names, a peer's among them: a
    // byte the font has no glyph for draws nothing, as the frontend's label
    // draws it, rather than ending the race end.
    frontend_text_draw_shown(font, t.font_index, t.style, t.cursor, text, glyphs);
    glyph_marker(f, first);
    t.style.flags = 1;
    return 0;
}

u32 row_text_lookup_465eb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendTextTable* table = f.context->session.text_table;
    const char* text = table != nullptr ? table->get(c.args[0]) : nullptr;
    if (text == nullptr) throw EndUnported(c.address, "text " + hex(c.args[0]) + " not loaded");
    std::array<u8, 1024>& buffer = f.end->text_buffer;
    const std::size_t n = std::min<std::size_t>(std::strlen(text), buffer.size() - 1);
    std::memcpy(buffer.data(), text, n);
    buffer[n] = 0;
    return 0x5EF00000;
}

// The four captions of the embedded slots' current page, drawn with font 9
// at the positions the game image keeps.
u32 row_slot_captions_446a50(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != 0x84A320) throw EndUnported(c.address, "embedded slots outside 84A320");
    constexpr u32 kSlotsBytes = 0x68C;
    const u8* block = f.end->guest(0x84A320, kSlotsBytes);
    if (block == nullptr || block[0] == 0) return 0;
    // The block's own view: a word outside it faults as a guest read does.
    auto word = [&](u64 offset) -> u32 {
        if (offset + 4 > kSlotsBytes) throw PcRaceUnmapped(static_cast<u32>(0x84A320 + offset), 4);
        return driving::Bytes::load32(block + offset);
    };
    const u64 page = word(0x408);
    for (u32 i = 0; i < 4; ++i) {
        const u64 off = 4 * u64{i} + 32 * page;
        const u32 first = word(off + 8), text_id = word(off + 24);
        if (first == 0xFFFFFFFF || text_id == 0xFFFFFFFF) continue;
        const FrontendFontPack* pack = f.context->frontend.font_pack;
        if (pack == nullptr || pack->fonts[9].index != 9) throw EndUnported(0x42CA60, "slot captions: font 9 not loaded");
        if (f.end->glyph_list == nullptr) throw EndUnported(c.address, "slot captions outside a display");
        NativeRaceEnd::RaceText& t = text_state(f);
        t.font = &pack->fonts[9];
        t.font_index = 9;
        t.style.scale_x = t.style.scale_y = 1.0f;
        t.style.colour = 0xFFFFFFFF;
        t.style.mode = 14;
        t.style.flags = i < 2 ? 9 : 10;
        u32 px = 0, py = 0, d = 0;
        if (!race_end_image_word(0x59DC84 + 8 * i, px) || !race_end_image_word(0x59DC88 + 8 * i, py) ||
            !race_end_image_word(0x59DCA4 + 4 * i, d))
            throw EndUnported(0x446510, "caption positions");
        const std::int32_t x = driving::truncate_or(std::bit_cast<float>(px), 0) + (i < 2 ? 17 : -20) -
                               static_cast<std::int32_t>(d) + 320;
        const std::int32_t y = driving::truncate_or(std::bit_cast<float>(py), 0) + 240;
        t.cursor.line_x = t.cursor.x = static_cast<std::int16_t>(x);
        t.cursor.y = t.y_word = static_cast<std::int16_t>(y);
        const FrontendTextTable* table = f.context->session.text_table;
        const char* text = table != nullptr ? table->get(text_id) : nullptr;
        if (text == nullptr) throw EndUnported(0x465EB0, "slot caption text");
        if (!frontend_text_draw(*t.font, 9, t.style, t.cursor, text, *f.end->glyph_list))
            throw EndUnported(0x42CDD0, "slot caption outside the font");
        t.style.flags = 1;
    }
    return 0;
}

// ---- Records, ghosts and other modules' services --------------------------------------------

u32 row_sp_stats_count_452cd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    sp_stats_count_452cd0(*f.memory, c.args[0], c.args[1]);
    return 0;
}
u32 row_sp_stats_average_452d20(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    sp_stats_average_452d20(*f.memory, c.args[0], c.args[1]);
    return 0;
}
u32 row_sp_stats_set_452ed0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    sp_stats_set_452ed0(*f.memory, c.args[0], c.args[1]);
    return 0;
}
std::string ghost_fault(RaceEndHookFrame& f) { return native_race_ghosts(*f.context).fault; }
u32 row_stage_flags_47ee70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::array<u32, 32> values{};
    std::array<bool, 32> flags{};
    if (!native_records_stage_flags_47ee70(*f.context, values, flags)) throw EndUnported(c.address, "47EE70: " + ghost_fault(f));
    for (u32 i = 0; i < 32; ++i)
        if (flags[i]) f.memory->put32(c.args[0] + 4 * i, values[i]);
    return 0;
}
u32 row_ranking_47ef30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 rank = 0;
    if (!native_records_ranking_47ef30(*f.context, c.args[0], rank)) throw EndUnported(c.address, "47EF30: " + ghost_fault(f));
    return rank;
}
u32 row_records_store_480d00(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_records_store_480d00(*f.context);
    return 0;
}
u32 row_records_store_481180(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    native_records_store_481180(*f.context, c.args[0]);
    return 0;
}
u32 row_ghost_save_close_47ef10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_ghost_save_close_416830(*f.context);
    return 0;
}
u32 row_ghost_release_465fa0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_ghost_release_465fa0(*f.context);
    return 0;
}
u32 row_ghost_save_467880(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_ghost_save_467880(*f.context);
    return 0;
}
u32 row_ghost_save_467960(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_ghost_save_467960(*f.context);
    return 0;
}
// The ghost records as the ghost runtime maps them: 40,108-byte records from
// the guest word 0x7F9224, each tagged "NHOT" when it holds a ghost.
constexpr u32 kGhostTag = 0x544F484E;
u32 ghost_record(RaceEndHookFrame& f, PcRaceMemory& ghosts, u32 index) {
    native_race_ghosts(*f.context).map(ghosts);
    return ghosts.u32(0x7F9224) == 0 ? 0 : ghosts.u32(0x7F9224) + index * 0x9CAC;
}
u32 row_ghost_tag_465f70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory ghosts;
    const u32 record = ghost_record(f, ghosts, c.args[0]);
    return record != 0 && ghosts.u32(record) == kGhostTag ? 1 : 0;
}
u32 row_ghost_word_466190(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory ghosts;
    native_race_ghosts(*f.context).map(ghosts);
    const u32 record = ghosts.u32(0x7F9224) + c.args[0] * 0x9CAC;
    return ghosts.u32(record) != kGhostTag ? 0xFFFFFFFF : ghosts.u32(record + 4);
}
u32 row_records_bind_49f7d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    records_bind_47f260(*f.memory, c.args[0], c.args[0] - 8, 0, 0x83DB70 + c.args[1] * 0xFD4);
    return 0;
}
u32 row_name_entry_done_4b0960(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return name_entry_done_4b0960(*f.race);
}
u32 row_name_entry_record_4b1dd0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return name_entry_record_4b1dd0(*f.race);
}
u32 row_motion_group_4f2020(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::string error;
    if (!native_rob_motion_group_request_4f2020(*f.context, c.args[0], c.args[1], error))
        throw EndUnported(0x4F2060, "motion group " + hex(c.args[0]) + ": " + error);
    return 0;
}
u32 row_road_tables_46fc30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    return native_race_road_tables_46fc30(*f.context, c.args[0]);
}

u32 row_tire_reset_41fb10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (native_race_effects_tire_reset(*f.context, *f.stack) == 0)
        throw EndUnported(c.address, "41FB10: " + f.context->effects.particle_message);
    return 0;
}
// The scene effects' accessors work on the work of their event (387), which
// must be open.
u32 row_scene_effects_setter(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (f.context->events.slots[387].work_end == 0) throw EndUnported(c.address, "SCN_EFC (event 387) work not open");
    u32 eax = 0;
    if (native_race_effects_setter(*f.context, c, eax) == 0) throw EndUnported(c.address, "SCN_EFC setter");
    return eax;
}

u32 row_area_release_44fd00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    // The running maps may point into the area's blocks: it lives until the
    // outermost run ends.
    if (f.end->depth > 0) f.end->kept_in_run.push_back(f.context->race_area);
    f.context->race_area.reset();
    return 0;
}
u32 row_area_word_44c500(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return native_race_area_memory(*f.context).u32(0x7D2E90);
}
u32 row_area_word_44c510(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return native_race_area_memory(*f.context).u32(0x7D31E4);
}

// ---- Frontend sprites ------------------------------------------------------------------

// The bank of a sprite resident before it is used: bound when the sprites
// do not know the scene.
void bank_guarantee(RaceEndHookFrame& f, u32 id) {
    FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
    if (f.context->frontend.sprites.bank_scene(id, timing)) return;
    std::string error;
    if (!bind_bank(*f.context, id >> 16, error)) throw EndUnported(0x42DEB0, "SPRANI bank " + hex(id >> 16) + ": " + error);
    ++f.end->banks;
}
FrontendSprites& sprites(RaceEndHookFrame& f) { return f.context->frontend.sprites; }
// The slot a sprite id below 0x540 names; larger ids name none.
FrontendSprite* slot(RaceEndHookFrame& f, u32 id) {
    return id < FrontendSprites::kSlots ? sprites(f).get(id) : nullptr;
}

u32 row_sprite_create_428320(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    bank_guarantee(f, c.args[0]);
    return sprites(f).create(c.args[0], c.args[1], c.args[2], -1, -1, false, 0);
}
u32 row_sprite_create_428460(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    bank_guarantee(f, c.args[0]);
    return sprites(f).create(c.args[0], c.args[1], c.args[2], static_cast<std::int32_t>(c.args[3]),
                             static_cast<std::int32_t>(c.args[4]), true, 0);
}
u32 row_sprite_release_4285a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] < FrontendSprites::kSlots) sprites(f).release(c.args[0]);
    return 0;
}
u32 row_sprite_clear_428600(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    sprites(f).clear_allocations();
    return 0;
}
u32 row_sprite_shown_428730(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (FrontendSprite* s = slot(f, c.args[0])) s->shown = c.args[1] != 0 ? 1 : 0;
    return 0;
}
u32 row_sprite_user_428770(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (FrontendSprite* s = slot(f, c.args[0])) s->control = c.args[1];
    return 0;
}
u32 row_sprite_matrix_4287b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] >= FrontendSprites::kSlots) return 0;
    std::array<float, 16> matrix;
    for (u32 i = 0; i < 16; ++i) matrix[i] = f.memory->f32(c.args[1] + 4 * i);
    sprites(f).set_matrix(c.args[0], matrix);
    ++f.end->matrices;
    return 0;
}
u32 row_sprite_speed_428800(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] < FrontendSprites::kSlots) sprites(f).set_speed(c.args[0], std::bit_cast<float>(c.args[1]));
    return 0;
}
u32 row_sprite_frame_428840(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendSprite* s = slot(f, c.args[0]);
    return s != nullptr ? static_cast<u32>(s->frame) : 0;
}
u32 row_sprite_status_428880(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (static_cast<std::int32_t>(c.args[0]) < 0) return 0;
    return sprites(f).status(c.args[0]);
}
u32 row_sprite_set_frame_4288c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (!sprites(f).set_frame(c.args[0], static_cast<std::int32_t>(c.args[1]))) race_end_released(*f.end, c.address);
    return 0;
}
u32 row_sprite_half_size_4294c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
    if (!sprites(f).bank_scene(c.args[0], timing)) return 0xFFFFFFFF;
    f.memory->putf(c.args[1], static_cast<float>(driving::truncate_or(timing.width * 0.5)));
    f.memory->putf(c.args[2], static_cast<float>(driving::truncate_or(timing.height * 0.5)));
    return 0;
}
u32 row_loading_sprite_4999d0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    bank_guarantee(f, 0x480000);
    f.memory->put32(0x67F614, sprites(f).create(0x480000, 3, 0, 40, 59, true, 0));
    return 0;
}

// ---- The race HUD's words, digits and sector banners ----------------------------------------

NativeRaceHudRuntime& hud(RaceEndHookFrame& f) { return native_race_hud(*f.context); }

u32 row_hud_word_45b820(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return hud(f).word_45b820; }
u32 row_hud_word_45b830(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return hud(f).word_45b830; }
u32 row_hud_clear_4b8e20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    hud(f).word_4b8e20 = 0;
    return 0;
}
u32 row_hud_set_4b8e30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    hud(f).word_4b8e30 = c.args[0];
    return 0;
}
// The car table by the id in the guest word at a0.
u32 row_hud_car_4b99d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const u32 id = f.memory->u32(c.args[0]);
    if (id >= 32) throw EndUnported(c.address, "car id");
    race_end_released(*f.end, c.address);
    return hud(f).car_table[id];
}

// The navigation services a digits or banners call hands the HUD's
// rewrites: the run's memory, the frontend sprites, the sprite option word
// and the display list.
NaviPubServices navi_services(RaceEndHookFrame& f, std::vector<RaceHudDraw>& list) {
    NaviPubServices s;
    s.memory = f.memory;
    s.text_table = f.context->session.text_table;
    s.sprites = &f.context->frontend.sprites;
    s.sprite_option = guest_word(f.context->frontend.g_95b214);
    s.draws = &list;
    return s;
}
// Mappings added for the length of one call, removed however it ends.
struct CallMappings {
    PcRaceMemory& memory;
    std::size_t count;
    explicit CallMappings(PcRaceMemory& m) : memory(m), count(m.count()) {}
    ~CallMappings() { memory.truncate(count); }
    CallMappings(const CallMappings&) = delete;
    CallMappings& operator=(const CallMappings&) = delete;
};

u32 row_digits_4bc990(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "digits outside a display");
    const std::string text = guest_cstring(*f.memory, c.args[3]);
    NaviPubServices s = navi_services(f, list);
    bool drawn = false;
    {
        CallMappings mapped(*f.memory);
        const NaviPubGlobals::Block& block = NaviPubGlobals::kBlocks[1];
        f.memory->map(block.guest, hud(f).navi.bytes() + block.offset, block.length);
        drawn = navi_digits_4ba9d0(s, c.args[0], static_cast<std::int32_t>(c.args[1]),
                                   static_cast<std::int32_t>(c.args[2]), text, 9, 1.0f);
    }
    if (!drawn) throw EndUnported(0x4BA9D0, "digits 4BA9D0");
    return 0;
}

// The banner block is the last 512 bytes of the HUD's first navigation block.
constexpr u32 kBannerBlock = 0x844800;
constexpr u32 kBannerBytes = 0x200;
static_assert(kBannerBlock >= NaviPubGlobals::kBlocks[0].guest &&
              kBannerBlock + kBannerBytes == NaviPubGlobals::kBlocks[0].guest + NaviPubGlobals::kBlocks[0].length);

u32 row_sector_banners_4bea50(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    RaceManagerState& manager = f.context->race.manager.state;
    if (race_sector_banner_450670(manager) < 120) return 0;
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "sector banners outside a display");
    NaviPubServices s = navi_services(f, list);
    bool drawn = false;
    {
        CallMappings mapped(*f.memory);
        const NaviPubGlobals::Block& block = NaviPubGlobals::kBlocks[0];
        f.memory->map(kBannerBlock, hud(f).navi.bytes() + block.offset + (kBannerBlock - block.guest), kBannerBytes);
        f.memory->map(RaceManagerState::kBase, manager.bytes.data(), manager.bytes.size());
        drawn = navi_sector_banners_4bea50(s);
    }
    if (!drawn) {
        const u32 at = s.missing != 0 && s.missing != kNaviUnmapped ? s.missing : 0x4BE020;
        throw EndUnported(at, "sector banners 4BE020/4BE150");
    }
    return 1;
}

// The banner sprite the HUD keeps: released on 0 while shown, made on 1
// while not.
u32 row_banner_sprite_4b9c80(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceHudRuntime& h = hud(f);
    if (h.kept_sprite_flag == 1 && c.args[0] == 0) {
        if (h.kept_sprite < FrontendSprites::kSlots) sprites(f).release(h.kept_sprite);
        h.kept_sprite_flag = 0;
    } else if (h.kept_sprite_flag == 0 && c.args[0] == 1) {
        bank_guarantee(f, 0x2D0000);
        h.kept_sprite = sprites(f).create(0x2D0000, 9, 3, -1, -1, false, 0);
        h.kept_sprite_flag = 1;
    }
    return 0;
}

// ---- Scene and race manager --------------------------------------------------------------

u32 row_manager_accessor(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return race_end_manager_accessor(*f.context, c);
}
// The robots' motion tables keep no block this row could read yet.
// Whether the RobMotion tables still wait for their load: their word at
// 0x84DE64, read from the robots' own block.
u32 row_motion_tables_4f21b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const std::vector<u8>& tables = f.context->race.robots.motion.tables;
    if (tables.size() < 0x4F8) throw EndUnported(c.address, "motion tables not loaded");
    return driving::Bytes::load32(tables.data() + 0x4F4) != 1 ? 1 : 0;
}
u32 row_vehicle_resource_46bbe0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    u32 value = 0;
    if (!race_end_image_word(0x5B2FE0 + 8 * c.args[0], value)) throw EndUnported(c.address, "vehicle resource table");
    return value;
}

// ---- The miles data file -------------------------------------------------------------------

constexpr u32 kMilesBase = kRaceEndMilesBase;

u32 row_miles_load_4f12a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] != 0x5CEE0C || c.args[1] != 0x84BCB0) throw EndUnported(c.address, "unexpected category file");
    RetailAssetStore* store = f.context->frontend.retail_store;
    if (store == nullptr) throw EndUnported(c.address, "no retail store");
    NativeRaceEnd& end = *f.end;
    std::string error;
    std::vector<u8> bytes;
    if (!retail_asset_read_relative(*store, "Scripts/bin/VeloraMiles.bin", bytes, 0x100000, error))
        throw EndUnported(c.address, "VeloraMiles.bin: " + error);
    // The running maps may still point at the bytes of an earlier load:
    // they live until the outermost run ends.
    if (end.depth > 0 && !end.miles_file.empty()) end.released_in_run.push_back(std::move(end.miles_file));
    end.miles_file = std::move(bytes);
    end.miles_file_open = false;
    if (!driving::course_reloc_blob_open_r077(end.miles_file.data(), end.miles_file.size(), end.miles_blob))
        throw EndUnported(c.address, "VeloraMiles.bin: category blob rejected");
    end.miles_file_open = true;
    f.memory->map_const(kMilesBase, end.miles_file.data(), end.miles_file.size());
    const u32 data = static_cast<u32>(end.miles_blob.data - end.miles_file.data());
    f.memory->put32(0x84BCB0, kMilesBase + data);
    f.memory->put32(0x84BCB4, kMilesBase);
    f.memory->put32(0x84BCB8, 2);
    f.memory->put32(0x84BCBC, static_cast<u32>(end.miles_file.size()));
    return 1;
}
u32 row_miles_records_4f1a90(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const char* name = c.args[0] == 0x5CEDFC ? "PRICES" : c.args[0] == 0x5CEE04 ? "SETUP" : nullptr;
    if (name == nullptr || c.args[1] != 0x84BCB0 || !f.end->miles_file_open) throw EndUnported(c.address, "unexpected category");
    try {
        return race_end_miles_records(f.end->miles_file, f.end->miles_blob, name);
    } catch (const std::out_of_range& e) {
        throw EndUnported(c.address, std::string("VeloraMiles.bin: ") + e.what());
    }
}
u32 row_miles_count_4f1210(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (!f.end->miles_file_open) throw EndUnported(c.address, "no category blob");
    try {
        return race_end_miles_count(f.end->miles_file, f.end->miles_blob, c.args[0]);
    } catch (const std::out_of_range& e) {
        throw EndUnported(c.address, std::string("VeloraMiles.bin: ") + e.what());
    }
}
u32 row_block_delete_580c38(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] != kMilesBase) throw EndUnported(c.address, "delete of an unknown block");
    ++f.end->block_deletes;
    return 0;
}

// Words only these routine pairs use, kept in the race-end state.
NativeRaceEnd::PairWords& pair_words(RaceEndHookFrame& f) { return f.end->pair_words; }
u32 row_word_46c3f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).word_46c3f0; }
u32 row_set_word_46c400(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    pair_words(f).word_46c3f0 = c.args[0];
    return c.args[0];
}
u32 row_set_byte_4957d0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    pair_words(f).byte_4957d0 = 1;
    return 0;
}
u32 row_byte_4957f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).byte_4957d0; }
u32 row_set_byte_48b150(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    pair_words(f).byte_655b5a = static_cast<u8>(c.args[0]);
    return 0;
}
u32 row_byte_48b160(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).byte_655b5a; }
u32 row_words_40ec60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    pair_words(f).word_40ec60 = c.args[0];
    return 0;
}
u32 row_word_40ecb0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).word_40ecb0; }
u32 row_byte_44c0a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    pair_words(f).byte_44c0a0 = static_cast<u8>(c.args[0]);
    return 0;
}
u32 row_blocks_44c0b0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    pair_words(f).blocks_44c0b0[0] = pair_words(f).blocks_44c0b0[1];
    return 0;
}
u32 row_clear_4518c0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    pair_words(f).word_4518c0 = 0;
    return 0;
}
u32 row_byte_48b310(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).byte_48b310; }
u32 row_word_4954f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).word_4954f0; }

// The race input: held and pressed switch masks, two sets of seven
// analogue channels (this tick's and the last), the two pedal edges.
RaceInputState& race_input(RaceEndHookFrame& f) { return f.context->race.car_world.input; }
u32 row_input_held_4536c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return c.args[0] & race_input(f).switches.current;
}
u32 row_input_pressed_4536f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return c.args[0] & race_input(f).switches.pressed;
}
u32 analog_channel(const PcInputAnalog::Values& values, const PcRaceCall& c) {
    if (c.args[0] >= 7) throw EndUnported(c.address, "analogue channel");
    std::array<u32, 7> words;
    static_assert(sizeof(PcInputAnalog::Values) == sizeof(words));
    std::memcpy(words.data(), &values, sizeof words);
    return words[c.args[0]];
}
u32 row_analog_453720(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return analog_channel(race_input(f).analog.current, c);
}
u32 row_analog_previous_453750(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return analog_channel(race_input(f).analog.previous, c);
}
u32 row_analog_edge_453780(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] == 1) return race_input(f).analog.accel_edge;
    if (c.args[0] == 2) return race_input(f).analog.brake_edge;
    throw EndUnported(c.address, "analogue channel edge");
}

u32 row_close_overlays_443ea0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != 0x5E000000) throw EndUnported(c.address, "443EA0 on another object");
    native_event36_close_overlays_443ea0(*f.context);
    return 0;
}

// ---- Host callbacks, sound and music ------------------------------------------------------

u32 row_music_401000(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    ++f.end->music_requests;
    f.end->last_music_track = c.args[1];
    const NativeFrontendMusic& music = f.context->session.music;
    if (music.play != nullptr) music.play(music.user, c.args[0], c.args[1], c.args[2]);
    return 1;
}
// 0x401030 stops the channel a0; 0x401050 stops channel 0 and answers 0.
u32 row_music_stop(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    ++f.end->music_stops;
    const bool first = c.address == 0x401030;
    const NativeFrontendMusic& music = f.context->session.music;
    if (music.stop != nullptr) music.stop(music.user, first ? c.args[0] : 0);
    return first ? 1 : 0;
}
u32 row_sound_queue_424940(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceSound& sound = f.context->race.sound;
    driving::PcSoundQueue queue{driving::Bytes(sound.ring.data(), sound.ring.size()),
                                driving::Bytes(sound.ring_indices.data(), sound.ring_indices.size()), sound.ring_gate};
    driving::pc_enqueue_sound(queue, c.args[0]);
    return 0;
}
u32 row_menu_sound_4249f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const NativeFrontendEffect& effect = f.context->session.effect;
    if (effect.play == nullptr || !effect.play(effect.user, c.args[0])) race_end_released(*f.end, c.address);
    return 0;
}
void reset_sounds(RaceEndHookFrame& f) {
    ++f.end->sound_resets;
    f.context->sound.clear_all_427630();
    if (f.context->race.sound.clear_all) f.context->race.sound.clear_all();
}
u32 row_sound_reset_424ae0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    reset_sounds(f);
    RaceSoundState& state = f.context->race.sound.state;
    for (u32 channel = 0; channel < 17; ++channel) state.put32(race_sound::kChannels + 24 * channel, 0);
    driving::event_suspend_440a10(f.context->events, 383, 1);
    return 0;
}
u32 row_sound_reset_427630(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    reset_sounds(f);
    return 0;
}
u32 row_sound_unload_all(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    f.context->sound.unload_all_4276b0();
    return 0;
}
u32 row_sound_request_427700(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return f.context->sound.request_427700(c.args[0]) ? 1 : 0;
}
u32 row_sound_unload_4278c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.context->race_area_inputs.unloaded_sound_banks.push_back(c.args[0]);
    f.context->sound.unload_4278d0((c.args[0] >> 8) & 0xFF);
    return 0;
}
u32 row_sound_preview_427b10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_sound_preview_427b10(f.context->race.sound.state, static_cast<std::int8_t>(f.context->race.g_83036c[0]),
                              c.args[2] != 0);
    return 0;
}

// ---- Modes, events, embedded slots and resources ----------------------------------------

u32 row_request_mode_43f990(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    context.start.owned.hold_43f9c0 = 0;
    f.end->pair_words.byte_43f990 = 0;
    context.mode.argument = 0;
    driving::clr_ev_pause_flag_4409c0(context.events, race_end_pause_services(context));
    context.mode.requested = c.args[0];
    context.mode.request_pending = 1;
    return 0;
}
u32 row_vehicle_event_4406a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    driving::event_setup_440110(context.events, 8, 0x2B, context.event_descriptors, context.routine_descriptors);
    const std::int32_t colour = std::clamp<std::int32_t>(static_cast<std::int8_t>(c.args[1]), 1, 8);
    if (!vehicle_creation_append_49fa80(native_vehicle_creation_queue(context), 8, 0, c.args[0],
                                        static_cast<u32>(colour), 0x4081))
        throw EndUnported(0x49FA80, "49FA80 record");
    return 0;
}
u32 row_vehicle_reset_49fa60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (!vehicle_creation_reset_49fa60(native_vehicle_creation_queue(*f.context)))
        throw EndUnported(c.address, "vehicle creation queue");
    return 0;
}
u32 row_embedded_slots(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != 0x84A320) throw EndUnported(c.address, "embedded slots outside 84A320");
    constexpr u32 kSlotsBytes = 0x68C;
    u8* block = f.end->guest(0x84A320, kSlotsBytes);
    NativeRuntimeContext& context = *f.context;
    FrontendUiResources ui;
    ui.sprites = &context.frontend.sprites;
    ui.step = context.frontend.frame_seconds;
    ui.sound = FrontendSoundHook{context.session.effect.user, context.session.effect.play};
    u32 out = 0;
    if (!ui.commands(c.address, driving::Bytes(block, kSlotsBytes), c.args, c.count, context.frontend.event.ui_globals,
                     out))
        throw EndUnported(ui.error != 0 ? ui.error : c.address, "embedded slots");
    return out;
}
bool area_mode_24(RaceEndHookFrame& f) { return f.context->mode.current == 24 && f.context->race_area != nullptr; }
u32 row_resource_busy_448980(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (area_mode_24(f)) return native_race_area_call(*f.context, nullptr, c);
    return driving::runtime_resource_ready_448980(f.context->frontend.loader.busy) ? 1 : 0;
}
u32 row_resource_request_448ad0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (area_mode_24(f)) return native_race_area_call(*f.context, nullptr, c);
    NativeFrontendLoaderState& loader = f.context->frontend.loader;
    if (c.args[0] == 0xBA || c.args[0] == 0xBB) {
        driving::PcRuntimeResourceEntry448ad0& entry = loader.resources[c.args[0] - 0xBA];
        if (driving::runtime_resource_request_448ad0(entry, c.args[0], c.args[1], loader.busy)) entry.state = 7;
        return 0;
    }
    if (!native_frontend_resource_request(*f.context, c.args[0], c.args[1]))
        throw EndUnported(c.address, "resource request " + hex(c.args[0]) + " mode " + hex(c.args[1]));
    return 0;
}
u32 row_object_db_find_448cd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    if (context.object_table.built == 0) throw EndUnported(0x448B90, "object db not built");
    const std::string name = bounded_guest_string(*f.memory, c.args[0], 256);
    ++context.object_db.lookups;
    const u32 handle = object_db_find_448b10(context.object_table, name);
    if (handle == 0xFFFFFFFF) ++context.object_db.misses;
    return handle;
}
// The racer table (the 28-byte rank records the racer set-up makes, one
// more than its count), mapped by the runner at 0x5C000000.
u32 row_racer_476710(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const RacerSetupState& racers = f.context->mission_events.racer_setup;
    const std::int32_t rank = static_cast<std::int32_t>(c.args[0]);
    if (rank < 0 || static_cast<u32>(rank) > racers.count) return 0;
    const u64 end = 28 * (u64{static_cast<u32>(rank)} + 1);
    if (end > racers.table28.size()) throw EndUnported(c.address, "racer table 80FB20 shorter than its count");
    if (racers.table28[28 * static_cast<u32>(rank) + 16] == 0xFF) return 0;
    return 0x5C000000 + 28 * static_cast<u32>(rank);
}
u32 row_reward_499890(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const u32 variant = f.context->frontend.event.race_variant;
    if (variant != 5 && variant != 6) return 0;
    PcRaceMemory& m = *f.memory;
    if (m.u32(0x67EE4C) != 0xFFFFFFFF) return 1;
    const u32 reward = native_mission_reward_499730(*f.context, true);
    m.put32(0x67EE4C, reward);
    if (reward == 0xFFFFFFFF) return 0;
    ++f.end->rewards;
    f.end->last_reward = static_cast<std::int32_t>(reward);
    return 1;
}

// ---- Scene renderer, cars and the race area -------------------------------------------------

PcSceneRenderer& renderer_or(RaceEndHookFrame& f, u32 x86, const char* text) {
    PcSceneRenderer* renderer = f.context->renderer_links.renderer;
    if (renderer == nullptr) throw EndUnported(x86, text);
    return *renderer;
}
// ---- The ending's light records ----------------------------------------------------------

// The ending's light routines run over a memory of their own: the image
// and the renderer's light table and light block.
u32 row_ending_lights(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcSceneRenderer& renderer = renderer_or(f, c.address, "no renderer for the light records");
    PcRaceMemory lights;
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)
        if (r.bytes != nullptr) lights.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    std::uint8_t* environment = renderer.environment.bytes.data();
    lights.map(kShadowLightTableGuest, environment, PcSceneEnvironment::kLightBytes);
    lights.map(0x7D3A10, environment + PcSceneEnvironment::kFogOffset, PcSceneEnvironment::kFogBytes);
    try {
        return ending_light_service(lights, *f.stack, c);
    } catch (const GhostUnported& e) {
        throw EndUnported(c.address, e.what());
    }
}

PcSceneRenderer& bank_renderer(RaceEndHookFrame& f, const PcRaceCall& c) {
    PcSceneRenderer& renderer = renderer_or(f, c.address, "no renderer for the bank objects");
    const u32 bank = c.args[0] >> 16;
    if (bank <= 0x222) native_race_bank_ensure(*f.context, renderer, bank);
    return renderer;
}
u32 row_object_group_type_4066d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_renderer(f, c).object_group_type_4066d0(c.args[0], c.args[1]);
}
u32 row_object_mesh_flags_406730(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_renderer(f, c).object_mesh_flags_406730(c.args[0], c.args[1], c.args[2]);
}
u32 row_object_shaders_4103f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_renderer(f, c).object_shaders_4103f0(c.args[0], c.args[1]);
}
u32 row_area_mesh_count_406780(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (f.context->race_area == nullptr) throw EndUnported(c.address, "no AREA owner for the bank objects");
    return native_race_area_call(*f.context, f.context->renderer_links.renderer, c);
}
// The light record words the race area's body writes, over the renderer's
// light table (guest 0x899B98).
u32 row_light_words_407e40(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcSceneRenderer& renderer = renderer_or(f, c.address, "no renderer for the light records");
    const driving::Bytes lights(renderer.environment.bytes.data(), PcSceneEnvironment::kLightBytes);
    race_light_words_407e40(lights, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]);
    return 0;
}
u32 row_glow_4162b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const u8* glow = f.context->renderer_links.globals_8a8c18;
    if (glow == nullptr) throw EndUnported(c.address, "glow record 8A8C18 not bound");
    return std::bit_cast<u32>(std::bit_cast<float>(driving::Bytes::load32(glow)) * 0.25f);
}
u32 row_car_shadow(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] != 0x7804B0) throw EndUnported(c.address, "car shadow of another car");
    auto& car = f.context->frontend.g_7804b0;
    const auto& display = f.context->car_events.car_display;
    if (!display || !display(c.address, driving::Bytes(car.data(), car.size()))) ++f.end->shadow_misses;
    return 0;
}
u32 row_car_reflection_46bbc0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    PcSceneRenderer* renderer = f.context->renderer_links.renderer;
    auto& car = f.context->frontend.g_7804b0;
    if (renderer != nullptr) {
        native_car_reflection_init(*renderer);
        if (renderer->environment_map_46bbc0(driving::Bytes(car.data(), car.size())) != 0) return 0;
    }
    race_end_released(*f.end, 0x406630);
    return 0;
}
u32 row_car_collision_4f6e40(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] != 0x7804B0) throw EndUnported(c.address, "4F6E40 on another car");
    PcRaceMemory& m = *f.memory;
    const std::int32_t row = static_cast<std::int8_t>(m.u8(0x7804C1));
    std::array<u8, 60> record;
    const u32 at = 0x5E8A88 + static_cast<u32>(60 * row);
    for (u32 i = 0; i < record.size(); ++i) record[i] = m.u8(at + i);
    auto& car = f.context->frontend.g_7804b0;
    vehicle_collision_init_4f6e40(driving::Bytes(car.data(), car.size()), driving::Bytes(record.data(), record.size()));
    return 0;
}
// The placement of the course's first stage, from its primary descriptor,
// into the course state; the matrix stack is this call's own.
u32 row_course_matrix_44c0d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    if (course_descriptor_entry(context) == 0) return 0;
    const CourseAssetPack* pack = context.game_mode.course_pack;
    if (pack == nullptr) throw EndUnported(c.address, "course descriptors not loaded");
    const driving::PcCourseDescriptorTables44d720 tables = driving::course_descriptor_tables_r078(pack->descriptors);
    const u32 index = course_descriptor_index(context);
    if (tables.entries == nullptr || index >= tables.count) throw EndUnported(c.address, "course descriptor index");
    std::array<u8, 128> area{};
    for (u32 i = 0; i < 4; ++i) driving::Bytes::store32(area.data() + 20 * i, std::bit_cast<u32>(1.0f));
    driving::PcMatrixStack stack{area.data(), area.size(), 0, 0, 2};
    runtime_course_matrix_44c0d0(tables.entries[index], stack, context.game_mode.course);
    return 0;
}
u32 row_area_teardown(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    return native_race_area_teardown(*f.context, c.address, c.count == 0 ? 0 : c.args[0]);
}
u32 row_area_record_44c8d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return race_area_record_44c8d0(*f.memory, c.args[0]);
}
u32 row_stage_level_44c940(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return race_area_value_44c940(native_race_area_memory(*f.context), c.args[0]);
}
u32 row_area_loader(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceAreaRuntime* area = f.context->race_area.get();
    if (area == nullptr) {
        if (c.args[0] == 0) return 0;
        throw EndUnported(c.address, "44FCC0 / 44FCE0 with no AREA owner");
    }
    for (const NativeRaceAreaRuntime::Slot& slot : area->slots)
        if (slot.async.active != 0 && slot.async.state < 3) return 0;
    PcRaceMemory& m = *f.memory;
    try {
        m.at(0x7D34C0, 8, true);
        m.at(0x7D34A8, 4, true);
    } catch (const PcRaceUnmapped&) {
        throw EndUnported(c.address, "area loader words 7D34A8 / 7D34C0 / 7D34C4");
    }
    if (c.address == 0x44FCC0) {
        m.put32(0x7D34C4, c.args[0]);
        m.put32(0x7D34A8, 0);
    } else {
        m.put32(0x7D34C0, c.args[0]);
    }
    return 0;
}
u32 row_image_entry_42c2f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    std::array<u8, 20> entry;
    for (u32 i = 0; i < entry.size(); ++i) entry[i] = m.u8(c.args[0] + i);
    pc_image_entry_42c2f0(native_runtime_state(f.context->sprite2d).sprite_state, entry.data(), c.args[1]);
    for (u32 i = 0; i < entry.size(); ++i) m.put8(c.args[0] + i, entry[i]);
    if (driving::Bytes::load32(entry.data()) == 0) f.end->image_map[c.args[0]] = c.args[1];
    return 0;
}

// ---- Other modules' services ----------------------------------------------------------------

u32 row_attack_value_4b0100(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return native_race_attack_value(*f.context, c.address, c.args, c.count);
}
u32 row_variant8_goal_4956c0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    native_race_variant8_goal_4956c0(*f.context);
    return 0;
}
u32 row_autoscene(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 result = 0;
    if (!native_autoscene_call(*f.context, c.address, c.count == 0 ? 0 : c.args[0], result))
        throw EndUnported(c.address, "AUTOSCENE: " + f.context->race.robots.autoscene_text);
    return result;
}
u32 row_motion_connect_487b70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_robot_motion_connect_487b70(*f.race, c.args[0], c.args[1], c.args[2]);
    return 0;
}
u32 row_hud_voice_45bd30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return native_race_hud_voice_45bd30(*f.context, static_cast<std::int16_t>(c.args[0]),
                                        static_cast<std::int16_t>(c.args[1]), static_cast<std::int16_t>(c.args[2]));
}
u32 row_score_mean_45bf30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return static_cast<u32>(navi_score_mean_45bf30(*f.memory, static_cast<std::int32_t>(c.args[0])));
}

// ---- LAN: the CommRace block ----------------------------------------------------------

constexpr u32 kCommRace = kCommRaceGuest;
constexpr u32 kEntryBytes = kCommRaceEntryBytes;

u8& comm_byte(RaceEndHookFrame& f, u32 guest) {
    return comm_race_byte(CommRaceBlock(f.context->race.car_world.car_block_7de418), guest);
}
u8& comm_at(RaceEndHookFrame& f, u32 offset) { return comm_byte(f, kCommRace + offset); }

u32 row_local_index_455ad0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->race.g_7dd138[0];
}
u32 lan_session() { return native_network_u32(0x7D68AC); }
u32 row_entry_cars_4591c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (lan_session() == 0) return 0;
    const u8 cars = comm_byte(f, kCommRace + kEntryBytes * c.args[0] + 14);
    return cars == 0 ? 1 : std::min<u32>(cars, 8);
}
u32 row_entry_byte_4591f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (lan_session() == 0) return 0;
    return comm_byte(f, kCommRace + kEntryBytes * c.args[0] + 13);
}
u32 row_session_byte_455ae0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    const u32 p = lan_session();
    if (p == 0) return 0;
    if (static_cast<std::int32_t>(c.args[0]) >= static_cast<std::int32_t>(native_network_u32(p + 0x14))) return 0;
    return native_network_u8(native_network_u32(native_network_u32(p + 0x18) + 4 * c.args[0]) + 0x9C);
}
u32 row_goal_service(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 out = 0;
    const std::uint32_t args[2] = {c.args[0], c.args[1]};
    if (lan_session() == 0 || !native_network_invoke(*f.context, c.address, c.ecx, args, 2, out))
        throw EndUnported(c.address, "variant 3/4 goal service: no LAN session");
    return out;
}

// A method of the game's manager object (0x7F9460), run by the bulk set.
u32 manager_method(RaceEndHookFrame& f, u32 method, std::initializer_list<u32> args) {
    const RaceEndFallbacks& fb = race_end_fallbacks();
    if (!fb.bulk_has(method)) throw EndUnported(method, "7F9460 manager method neither native nor translated");
    PcRaceCall call;
    call.address = method;
    call.ecx = 0x7F9460;
    for (u32 a : args) call.args[call.count++] = a;
    return fb.bulk_run(*f.memory, *f.service, call, f.stack, &f.context->frontend.random_seed, nullptr);
}
u32 row_manager_46c440(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return manager_method(f, 0x481760, {}); }
u32 row_manager_46c220(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return manager_method(f, 0x481A40, {}); }
u32 row_manager_46c420(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    manager_method(f, 0x5000E0, {0});
    return manager_method(f, 0x4FE290, {});
}

// Car reset: the car's motion cleared, then the car step run a1 + 1 times.
u32 row_car_reset_4a7d70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    const u32 car = m.u32(0x799B38 + 60 * c.args[0]);
    for (u32 offset : {0x14u, 0x18u, 0x1Cu, 0x16Cu, 0x170u, 0x174u, 0x178u, 0x1C4u}) m.putf(car + offset, 0.0f);
    for (u32 offset : {0x30u, 0x2Eu, 0x2Cu}) m.put16(car + offset, 0);
    m.put32(0x841F70 + 4 * c.args[0], 0);
    if (c.args[1] == 0xFFFFFFFF) return 0;
    const RaceEndFallbacks& fb = race_end_fallbacks();
    if (!fb.bulk_has(0x4A7C50)) throw EndUnported(0x4A7C50, "4A7C50 neither native nor translated");
    PcRaceCall step;
    step.address = 0x4A7C50;
    step.count = 1;
    step.args[0] = car;
    // a1 + 1 steps, counted in 64 bits so a1 = 0xFFFFFFFE does not wrap.
    for (std::uint64_t i = 0; i < std::uint64_t{c.args[1]} + 1; ++i)
        fb.bulk_run(m, *f.service, step, f.stack, &f.context->frontend.random_seed,
                    f.lan ? lan_network_module(*f.context) : nullptr);
    return 0;
}

u32 row_lan_unpack_457a60(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    lan_startup_unpack_457a60(f);
    return 0;
}
u32 row_comm_players_456d60(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return comm_at(f, 0); }
u32 row_comm_local_455b10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return comm_at(f, 0xCF2); }
u32 row_comm_local_signed_455c20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(comm_at(f, 0xCF2))));
}
u32 row_comm_local_next_455c10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return lan_local_player_455c10(*f.context);
}
u32 row_comm_byte_455b00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return comm_byte(f, 0x7DF110 + c.args[0]);
}
u32 row_comm_word_455660(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    for (u32 i = 0; i < 4; ++i) comm_at(f, 0xD88 + i) = static_cast<u8>(c.args[0] >> (8 * i));
    return 0;
}
u32 row_comm_byte_4556e0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    comm_at(f, 0xDA0) = static_cast<u8>(c.args[0]);
    return 0;
}

// Routines the race end serves only while no network manager runs: with
// one, the race stops with a named fault rather than with wrong data.
void no_network_manager(RaceEndHookFrame& f, u32 x86, const char* text) {
    if (f.context->race_area_inputs.network_manager == 1) throw EndUnported(x86, text);
}
u32 row_no_manager_4556f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "7F1930/7F1884 with a network manager");
    return 1;
}
u32 row_no_manager_zero(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "network manager present");
    return 0;
}
u32 row_no_manager_one(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "network manager present");
    return 1;
}
u32 row_route_unpack_455730(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "network manager present");
    f.context->race.g_7dd138[0] = 0;
    race_unpack_route_450490(f.context->race.manager.state, 0xAA);
    race_end_released(*f.end, c.address);
    return 0;
}
u32 row_selection_495a10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->game.selection = c.args[0];
    native_network_put32(0x83637C, c.args[0]);
    return 0;
}
u32 row_players_496440(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    if (f.context->frontend.event.race_variant != 4) return f.end->game.player_count;
    u32 out = 0;
    if (lan_session() == 0 || !native_network_invoke(*f.context, 0x456E30, 0, nullptr, 0, out))
        throw EndUnported(0x456E30, "variant 4 player count: no LAN session");
    return out;
}
u32 row_grade_496510(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    if (f.context->frontend.event.race_variant != 4) return f.end->game.grade_word;
    u32 out = 0;
    const u32 local = f.context->race.g_7dd138[0];
    if (lan_session() == 0 || !native_network_invoke(*f.context, 0x45A0B0, 0, &local, 1, out))
        throw EndUnported(0x45A0B0, "variant 4 ranking: no LAN session");
    const u32 rank = out & 0xFF;
    return rank <= 6 ? 6 - rank : 0;
}
// The LAN finish: the entry's finish words, the finish time once, and the
// finish message to the peers.
u32 row_lan_finish_457940(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    const u32 r = context.race.g_7dd138[0];
    const u32 entry = kEntryBytes * r;
    auto word = [&](u32 offset) -> u32 {
        u32 v = 0;
        for (u32 i = 0; i < 4; ++i) v |= u32{comm_at(f, entry + offset + i)} << (8 * i);
        return v;
    };
    auto put = [&](u32 offset, u32 value) {
        for (u32 i = 0; i < 4; ++i) comm_at(f, entry + offset + i) = static_cast<u8>(value >> (8 * i));
    };
    const u32 v = driving::Bytes::load32(context.race.g_7f1938.data());
    put(44, v);
    put(40, v);
    put(88, v);
    u32 t = 0;
    std::string error;
    if (!native_race_network_call(context, *f.stack, 0x456790, nullptr, std::size_t{0}, t, error))
        throw EndUnported(0x456790, "457940: CommRace 456790: " + error);
    PcRaceCall manager;
    manager.address = 0x4505D0;
    const u32 x = (*f.service)(manager);
    comm_at(f, entry + 92) = 1;
    if (word(64) == 0) put(64, x + t);
    const u32 message[3] = {word(68), 0, word(64)};
    u32 sent = 0;
    if (!native_network_invoke(context, 0x4F5F00, 0, message, 3, sent))
        throw EndUnported(0x4F5F00, "457940: finish message 4F5F00: " + native_network_stats().last_fault);
    return 0;
}

// ---- The shared routines of the modes after a race ----------------------------------------

u32 row_camera_reset_487240(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    camera_reset_487240(*f.race);
    return 0;
}
u32 row_arcade_entry(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 result = 0;
    arcade_entry_invoke(*f.race, c, result);
    return result;
}
u32 row_arcade_reset_4b6f80(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    arcade_reset_4b6f80(*f.race);
    return 0;
}
u32 row_common_anim_4b72f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    common_anim_4b72f0(*f.race, c.args[0]);
    return 0;
}
u32 row_common_anim_release_4b7630(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    common_anim_release_4b7630(*f.race);
    return 0;
}
u32 row_result_input_4bfb20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return result_input_4bfb20(*f.race);
}

// ---- The table ---------------------------------------------------------------------------

constexpr HookRow kRows[] = {
    {0x401000, &row_music_401000, nullptr},
    {0x401030, &row_music_stop, nullptr},
    {0x401050, &row_music_stop, nullptr},
    {0x4021B0, &row_zero, nullptr},
    {0x4035F0, &row_object_state_4035f0, nullptr},
    {0x4066D0, &row_object_group_type_4066d0, nullptr},
    {0x406730, &row_object_mesh_flags_406730, nullptr},
    {0x406780, &row_area_mesh_count_406780, nullptr},
    {0x407CF0, &row_ending_lights, nullptr},
    {0x407D60, &row_ending_lights, nullptr},
    {0x407DD0, &row_ending_lights, nullptr},
    {0x407E40, &row_light_words_407e40, nullptr},
    {0x407F40, &row_ending_lights, nullptr},
    {0x408030, &row_ending_lights, nullptr},
    {0x4080A0, &row_ending_lights, nullptr},
    {0x408390, &row_ending_lights, nullptr},
    {0x4083C0, &row_ending_lights, nullptr},
    {0x408880, &row_released, nullptr},
    {0x40EC60, &row_words_40ec60, nullptr},
    {0x40ECB0, &row_word_40ecb0, nullptr},
    {0x4103F0, &row_object_shaders_4103f0, nullptr},
    {0x4162B0, &row_glow_4162b0, nullptr},
    {0x4165F0, &row_rankings_save_4165f0, nullptr},
    {0x417F70, &row_zero, nullptr},
    {0x41C420, &row_zero, nullptr},
    {0x41FB10, &row_tire_reset_41fb10, nullptr},
    {0x4239C0, &row_file_4239c0, nullptr},
    {0x423BD0, &row_zero, nullptr},
    {0x423CB0, &row_picture_423cb0, nullptr},
    {0x424940, &row_sound_queue_424940, nullptr},
    {0x4249F0, &row_menu_sound_4249f0, nullptr},
    {0x424AE0, &row_sound_reset_424ae0, nullptr},
    {0x427630, &row_sound_reset_427630, nullptr},
    {0x4276B0, &row_sound_unload_all, nullptr},
    {0x427700, &row_sound_request_427700, nullptr},
    {0x4278C0, &row_sound_unload_4278c0, nullptr},
    {0x427AA0, &row_volume_427aa0, nullptr},
    {0x427B10, &row_sound_preview_427b10, nullptr},
    {0x428320, &row_sprite_create_428320, nullptr},
    {0x428460, &row_sprite_create_428460, nullptr},
    {0x4285A0, &row_sprite_release_4285a0, nullptr},
    {0x428600, &row_sprite_clear_428600, nullptr},
    {0x428730, &row_sprite_shown_428730, nullptr},
    {0x428770, &row_sprite_user_428770, nullptr},
    {0x4287B0, &row_sprite_matrix_4287b0, nullptr},
    {0x428800, &row_sprite_speed_428800, nullptr},
    {0x428840, &row_sprite_frame_428840, nullptr},
    {0x428880, &row_sprite_status_428880, nullptr},
    {0x4288C0, &row_sprite_set_frame_4288c0, nullptr},
    {0x428980, &row_sprite_draw_428980, nullptr},
    {0x4289B0, &row_sprite_draw_4289b0, nullptr},
    {0x4294C0, &row_sprite_half_size_4294c0, nullptr},
    {0x429530, &row_hud_draw_429530, nullptr},
    {0x429920, &row_bank_request_429920, nullptr},
    {0x4299A0, &row_bank_check_4299a0, nullptr},
    {0x4299C0, &row_released, nullptr},
    {0x429A10, &row_released, nullptr},
    {0x42C2F0, &row_image_entry_42c2f0, nullptr},
    {0x42C360, &row_text_flags_42c360, nullptr},
    {0x42C370, &row_text_width_42c370, nullptr},
    {0x42CA60, &row_text_font_42ca60, nullptr},
    {0x42CC00, &row_text_cursor_42cc00, nullptr},
    {0x42CC60, &row_text_scales_42cc60, nullptr},
    {0x42CCA0, &row_text_colour_42cca0, nullptr},
    {0x42CCB0, &row_text_style_42ccb0, nullptr},
    {0x42CCC0, &row_text_char_42ccc0, nullptr},
    {0x42CCE0, &row_text_number_42cce0, nullptr},
    {0x42CDD0, &row_text_format_42cdd0, nullptr},
    {0x42CFE0, &row_image_record_42cfe0, nullptr},
    {0x42D200, &row_image_draw_seven, nullptr},
    {0x42D280, &row_image_draw_seven, nullptr},
    {0x42D5C0, &row_image_draw_42d5c0, nullptr},
    {0x42DEB0, &row_bank_request_42deb0, nullptr},
    {0x42DF70, &row_one, nullptr},
    {0x42DF90, &row_one, nullptr},
    {0x42DFB0, &row_released, nullptr},
    {0x42DFD0, &row_released_2d_42dfd0, nullptr},
    {0x42E020, &row_one, nullptr},
    {0x42EBF0, &row_released, nullptr},
    {0x43DE50, &row_area_teardown, nullptr},
    {0x43F860, &row_game_byte_43f860, nullptr},
    {0x43F8C0, &row_request_mode_43f8c0, nullptr},
    {0x43F8E0, &row_requested_mode_43f8e0, nullptr},
    {0x43F8F0, &row_previous_mode_43f8f0, nullptr},
    {0x43F900, &row_set_timer_43f900, nullptr},
    {0x43F910, &row_timer_43f910, nullptr},
    {0x43F920, &row_timer_less_43f920, nullptr},
    {0x43F940, &row_race_variant_43f940, nullptr},
    {0x43F950, &row_set_preset_43f950, nullptr},
    {0x43F960, &row_preset_long_43f960, nullptr},
    {0x43F980, &row_pass_argument_43f980, nullptr},
    {0x43F990, &row_request_mode_43f990, nullptr},
    {0x43FA00, &row_word_43fa00, nullptr},
    {0x43FA90, &row_timer_tick_43fa90, nullptr},
    {0x440110, &row_event_setup_440110, nullptr},
    {0x4401D0, &row_event_close_4401d0, nullptr},
    {0x440200, &row_event_destroy_440200, nullptr},
    {0x440240, &row_event_close_all_440240, nullptr},
    {0x440330, &row_event_close_serial_440330, nullptr},
    {0x4406A0, &row_vehicle_event_4406a0, nullptr},
    {0x440A10, &row_event_suspend_440a10, nullptr},
    {0x440A30, &row_event_resume_440a30, nullptr},
    {0x440A60, &row_event_work_440a60, nullptr},
    {0x440B20, &row_event_work_free_440b20, nullptr},
    {0x440BB0, &row_control_440bb0, nullptr},
    {0x440CD0, &row_attract_data_440cd0, nullptr},
    {0x443EA0, &row_close_overlays_443ea0, nullptr},
    {0x446A50, &row_slot_captions_446a50, nullptr},
    {0x446CF0, &row_embedded_slots, nullptr},
    {0x446D90, &row_embedded_slots, nullptr},
    {0x447000, &row_embedded_slots, nullptr},
    {0x447090, &row_embedded_slots, nullptr},
    {0x4470F0, &row_embedded_slots, nullptr},
    {0x447750, &row_record_insert, nullptr},
    {0x4478F0, &row_record_insert_4478f0, nullptr},
    {0x447A60, &row_record_insert, nullptr},
    {0x447C10, &row_record_insert, nullptr},
    {0x448960, &row_resource_ready_448960, nullptr},
    {0x448980, &row_resource_busy_448980, nullptr},
    {0x448990, &row_released_one, nullptr},
    {0x4489C0, &row_sound_unload_all, nullptr},
    {0x4489F0, &row_released, nullptr},
    {0x448AD0, &row_resource_request_448ad0, nullptr},
    {0x448B90, &row_object_db_step_448b90, nullptr},
    {0x448CD0, &row_object_db_find_448cd0, nullptr},
    {0x448FD0, &row_layers_448fd0, nullptr},
    {0x4493C0, &row_language_4493c0, nullptr},
    {0x449AC0, &row_time_words_449ac0, nullptr},
    {0x449FA0, &row_word_table_449fa0, nullptr},
    {0x44A1A0, &row_area_teardown, nullptr},
    {0x44B7B0, &row_guest_byte_44b7b0, nullptr},
    {0x44C0A0, &row_byte_44c0a0, nullptr},
    {0x44C0B0, &row_blocks_44c0b0, nullptr},
    {0x44C0D0, &row_course_matrix_44c0d0, nullptr},
    {0x44C3D0, &row_sound_unload_all, nullptr},
    {0x44C500, &row_area_word_44c500, nullptr},
    {0x44C510, &row_area_word_44c510, nullptr},
    {0x44C8D0, &row_area_record_44c8d0, nullptr},
    {0x44C940, &row_stage_level_44c940, nullptr},
    {0x44DA00, &row_load_course_44da00, nullptr},
    {0x44DBB0, &row_course_world_44dbb0, nullptr},
    {0x44DC50, &row_manager_accessor, nullptr},
    {0x44FCC0, &row_area_loader, nullptr},
    {0x44FCE0, &row_area_loader, nullptr},
    {0x44FD00, &row_area_release_44fd00, nullptr},
    {0x44FF10, &row_manager_accessor, nullptr},
    {0x450230, &row_manager_accessor, nullptr},
    {0x450240, &row_manager_accessor, nullptr},
    {0x450250, &row_manager_accessor, nullptr},
    {0x4502E0, &row_manager_accessor, nullptr},
    {0x450320, &row_manager_accessor, nullptr},
    {0x450380, &row_manager_accessor, nullptr},
    {0x450560, &row_manager_accessor, nullptr},
    {0x4505A0, &row_manager_accessor, nullptr},
    {0x4505D0, &row_manager_accessor, nullptr},
    {0x4505E0, &row_zero, nullptr},
    {0x4505F0, &row_zero, nullptr},
    {0x4506A0, &row_manager_accessor, nullptr},
    {0x451180, &row_manager_accessor, nullptr},
    {0x451350, &row_manager_accessor, nullptr},
    {0x451800, &row_ending_lights, nullptr},
    {0x4518C0, &row_clear_4518c0, nullptr},
    {0x451A00, &row_released, nullptr},
    {0x452CD0, &row_sp_stats_count_452cd0, nullptr},
    {0x452D20, &row_sp_stats_average_452d20, nullptr},
    {0x452ED0, &row_sp_stats_set_452ed0, nullptr},
    {0x4532E0, &row_guest_word_4532e0, nullptr},
    {0x453320, &row_guest_word_453320, nullptr},
    {0x4536C0, &row_input_held_4536c0, nullptr},
    {0x4536F0, &row_input_pressed_4536f0, nullptr},
    {0x453720, &row_analog_453720, nullptr},
    {0x453750, &row_analog_previous_453750, nullptr},
    {0x453780, &row_analog_edge_453780, nullptr},
    {0x455660, &row_comm_word_455660, nullptr},
    {0x4556E0, &row_comm_byte_4556e0, nullptr},
    {0x4556F0, &row_no_manager_4556f0, nullptr},
    {0x455710, &row_no_manager_zero, nullptr},
    {0x455730, &row_route_unpack_455730, nullptr},
    {0x455AB0, &row_no_manager_zero, nullptr},
    {0x455AD0, &row_local_index_455ad0, nullptr},
    {0x455AE0, &row_session_byte_455ae0, nullptr},
    {0x455B00, &row_comm_byte_455b00, nullptr},
    {0x455B10, &row_comm_local_455b10, nullptr},
    {0x455B40, &row_no_manager_one, nullptr},
    {0x455B60, &row_zero, nullptr},
    {0x455BF0, &row_zero, nullptr},
    {0x455C10, &row_comm_local_next_455c10, nullptr},
    {0x455C20, &row_comm_local_signed_455c20, nullptr},
    {0x456D40, &row_goal_service, nullptr},
    {0x456D60, &row_comm_players_456d60, nullptr},
    {0x456D70, &row_goal_service, nullptr},
    {0x456E10, &row_goal_service, nullptr},
    {0x457840, &row_goal_service, nullptr},
    {0x457940, &row_lan_finish_457940, nullptr},
    {0x457A30, &row_goal_service, nullptr},
    {0x457A40, &row_goal_service, nullptr},
    {0x457A60, &row_lan_unpack_457a60, nullptr},
    {0x4591C0, &row_entry_cars_4591c0, nullptr},
    {0x4591F0, &row_entry_byte_4591f0, nullptr},
    {0x45A0B0, &row_goal_service, nullptr},
    {0x45A2B0, &row_goal_service, nullptr},
    {0x45A840, &row_no_manager_zero, nullptr},
    {0x45A920, &row_no_manager_one, nullptr},
    {0x45AA50, &row_no_manager_one, nullptr},
    {0x45AEF0, &row_attract_reset_45aef0, nullptr},
    {0x45B820, &row_hud_word_45b820, nullptr},
    {0x45B830, &row_hud_word_45b830, nullptr},
    {0x45B840, &row_ten_thousand, nullptr},
    {0x45BD30, &row_hud_voice_45bd30, nullptr},
    {0x45BF30, &row_score_mean_45bf30, nullptr},
    {0x465EB0, &row_text_lookup_465eb0, nullptr},
    {0x465F70, &row_ghost_tag_465f70, nullptr},
    {0x465FA0, &row_ghost_release_465fa0, nullptr},
    {0x466190, &row_ghost_word_466190, nullptr},
    {0x467880, &row_ghost_save_467880, nullptr},
    {0x467960, &row_ghost_save_467960, nullptr},
    {0x46BA20, &row_car_shadow, nullptr},
    {0x46BB20, &row_car_shadow, nullptr},
    {0x46BBC0, &row_car_reflection_46bbc0, nullptr},
    {0x46BBE0, &row_vehicle_resource_46bbe0, nullptr},
    {0x46C220, &row_manager_46c220, nullptr},
    {0x46C3F0, &row_word_46c3f0, nullptr},
    {0x46C400, &row_set_word_46c400, nullptr},
    {0x46C420, &row_manager_46c420, nullptr},
    {0x46C440, &row_manager_46c440, nullptr},
    {0x46C500, &row_flag_46c500, nullptr},
    {0x46FC30, &row_road_tables_46fc30, nullptr},
    {0x476710, &row_racer_476710, nullptr},
    {0x47ED40, &row_released, nullptr},
    {0x47EE70, &row_stage_flags_47ee70, nullptr},
    {0x47EF10, &row_ghost_save_close_47ef10, nullptr},
    {0x47EF20, &row_result_47ef20, nullptr},
    {0x47EF30, &row_ranking_47ef30, nullptr},
    {0x47F110, &row_zero, nullptr},
    {0x480D00, &row_records_store_480d00, nullptr},
    {0x481180, &row_records_store_481180, nullptr},
    {0x487240, &row_camera_reset_487240, nullptr},
    {0x4872E0, &row_guest_word_4872e0, nullptr},
    {0x487B70, &row_motion_connect_487b70, nullptr},
    {0x48B130, &row_set_655b59_48b130, nullptr},
    {0x48B140, &row_get_655b59_48b140, nullptr},
    {0x48B150, &row_set_byte_48b150, nullptr},
    {0x48B160, &row_byte_48b160, nullptr},
    {0x48B170, &row_set_830374_48b170, nullptr},
    {0x48B180, &row_get_830374_48b180, nullptr},
    {0x48B190, &row_set_83036d_48b190, nullptr},
    {0x48B1A0, &row_get_83036d_48b1a0, nullptr},
    {0x48B1B0, &row_set_83036c_48b1b0, nullptr},
    {0x48B1C0, &row_get_83036c_48b1c0, nullptr},
    {0x48B1D0, &row_set_830364_48b1d0, nullptr},
    {0x48B1E0, &row_get_830364_48b1e0, nullptr},
    {0x48B1F0, &row_result_48b1f0, nullptr},
    {0x48B200, &row_result_48b200, nullptr},
    {0x48B310, &row_byte_48b310, nullptr},
    {0x48B320, &row_stage_48b320, nullptr},
    {0x48B350, &row_stage_below_60_48b350, nullptr},
    {0x48B430, &row_time_insert_48b430, nullptr},
    {0x48C5F0, &row_gad_pub, nullptr},
    {0x48F970, &row_zero, nullptr},
    {0x495490, &row_byte_495490, nullptr},
    {0x4954F0, &row_word_4954f0, nullptr},
    {0x4956C0, &row_variant8_goal_4956c0, nullptr},
    {0x4957D0, &row_set_byte_4957d0, nullptr},
    {0x4957F0, &row_byte_4957f0, nullptr},
    {0x495820, &row_result_byte_495820, nullptr},
    {0x495830, &row_result_word_495830, nullptr},
    {0x495890, &row_result_word_495890, nullptr},
    {0x4959E0, &row_races_open_4959e0, nullptr},
    {0x495A10, &row_selection_495a10, nullptr},
    {0x495A20, &row_races_grade_495a20, nullptr},
    {0x495A60, &row_races_unlock_495a60, nullptr},
    {0x495B10, &row_races_word_495b10, nullptr},
    {0x495B20, &row_races_word_495b10, nullptr},
    {0x495B80, &row_grade_flag_495b80, nullptr},
    {0x495C10, &row_set_grade_flag_495c10, nullptr},
    {0x496170, &row_mission_reload, nullptr},
    {0x496180, &row_mission_reload, nullptr},
    {0x496440, &row_players_496440, nullptr},
    {0x496510, &row_grade_496510, nullptr},
    {0x497900, &row_gad_pub, nullptr},
    {0x499890, &row_reward_499890, nullptr},
    {0x4999D0, &row_loading_sprite_4999d0, nullptr},
    {0x4999F0, &row_loading_close_4999f0, nullptr},
    {0x49A060, &row_gad_pub, nullptr},
    {0x49A4F0, &row_race_close_49a4f0, nullptr},
    {0x49A650, &row_zero, nullptr},
    {0x49B460, &row_guest_word_49b460, nullptr},
    {0x49BA50, &row_scene_owner_reset_49ba50, nullptr},
    {0x49BA80, &row_attract_demo_49ba80, nullptr},
    {0x49EED0, &row_race_selection_49eed0, nullptr},
    {0x49F7C0, &row_word_array_49f7c0, nullptr},
    {0x49F7D0, &row_records_bind_49f7d0, nullptr},
    {0x49FA60, &row_vehicle_reset_49fa60, nullptr},
    {0x4A7D70, &row_car_reset_4a7d70, nullptr},
    {0x4AF550, &row_scene_effects_setter, nullptr},
    {0x4AF560, &row_scene_effects_setter, nullptr},
    {0x4AF570, &row_scene_effects_setter, nullptr},
    {0x4AF580, &row_scene_effects_setter, nullptr},
    {0x4AF590, &row_scene_effects_setter, nullptr},
    {0x4AF5A0, &row_scene_effects_setter, nullptr},
    {0x4AFB40, &row_scene_effects_setter, nullptr},
    {0x4AFB50, &row_scene_effects_setter, nullptr},
    {0x4AFB60, &row_scene_effects_setter, nullptr},
    {0x4AFB70, &row_scene_effects_setter, nullptr},
    {0x4AFB80, &row_scene_effects_setter, nullptr},
    {0x4AFB90, &row_scene_effects_setter, nullptr},
    {0x4AFBA0, &row_scene_effects_setter, nullptr},
    {0x4AFD90, &row_scene_effects_setter, nullptr},
    {0x4B0100, &row_attack_value_4b0100, nullptr},
    {0x4B0960, &row_name_entry_done_4b0960, nullptr},
    {0x4B1DD0, &row_name_entry_record_4b1dd0, nullptr},
    {0x4B5F60, &row_autoscene, nullptr},
    {0x4B5FC0, &row_autoscene, nullptr},
    {0x4B5FD0, &row_autoscene, nullptr},
    {0x4B6EE0, &row_arcade_entry, nullptr},
    {0x4B6F80, &row_arcade_reset_4b6f80, nullptr},
    {0x4B72F0, &row_common_anim_4b72f0, nullptr},
    {0x4B7630, &row_common_anim_release_4b7630, nullptr},
    {0x4B88D0, &row_arcade_entry, nullptr},
    {0x4B89B0, &row_arcade_entry, nullptr},
    {0x4B89E0, &row_arcade_entry, nullptr},
    {0x4B8C00, &row_arcade_entry, nullptr},
    {0x4B8E20, &row_hud_clear_4b8e20, nullptr},
    {0x4B8E30, &row_hud_set_4b8e30, nullptr},
    {0x4B99D0, &row_hud_car_4b99d0, nullptr},
    {0x4B9C80, &row_banner_sprite_4b9c80, nullptr},
    {0x4BB7C0, &row_zero, nullptr},
    {0x4BC990, &row_digits_4bc990, nullptr},
    {0x4BEA50, &row_sector_banners_4bea50, nullptr},
    {0x4BFB20, &row_result_input_4bfb20, nullptr},
    {0x4E85E0, &row_mission_reload, nullptr},
    {0x4E8620, &row_mission_reload, nullptr},
    {0x4EDCE0, &row_result_4edce0, nullptr},
    {0x4EF710, &row_preset_count_4ef710, nullptr},
    {0x4F0600, &row_area_teardown, nullptr},
    {0x4F11B0, &row_area_teardown, nullptr},
    {0x4F1210, &row_miles_count_4f1210, nullptr},
    {0x4F12A0, &row_miles_load_4f12a0, nullptr},
    {0x4F1A90, &row_miles_records_4f1a90, nullptr},
    {0x4F2020, &row_motion_group_4f2020, nullptr},
    {0x4F21B0, &row_motion_tables_4f21b0, nullptr},
    {0x4F2210, &row_sound_unload_all, nullptr},
    {0x4F3810, &row_record_4f3810, nullptr},
    {0x4F3870, &row_record_4f3870, nullptr},
    {0x4F3910, &row_record_4f3910, nullptr},
    {0x4F6E40, &row_car_collision_4f6e40, nullptr},
    {0x55A930, &row_word_55a930, nullptr},
    {0x5802DD, &row_sprintf_5802dd, nullptr},
    {0x580C38, &row_block_delete_580c38, nullptr},
    {0x580F40, &row_random_580f40, nullptr},
    {0x580F92, &row_zero, nullptr},
    {0x581000, &row_strstr_581000, nullptr},
    {0x581780, &row_strncpy_581780, nullptr},
    {0x58DD1E, &row_stricmp_58dd1e, nullptr},
};

constexpr bool ascending() {
    for (std::size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].address >= kRows[i].address) return false;
    return true;
}
static_assert(ascending(), "the hook's rows must be sorted, each address once");

constexpr std::array<u32, std::size(kRows)> kAddresses = [] {
    std::array<u32, std::size(kRows)> a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = kRows[i].address;
    return a;
}();

const HookRow* find_row(u32 x86) {
    const auto it = std::lower_bound(kAddresses.begin(), kAddresses.end(), x86);
    if (it == kAddresses.end() || *it != x86) return nullptr;
    return &kRows[it - kAddresses.begin()];
}

// 0.9 lowered by the sound's offset; index 0 to 15.
constexpr float kOffset[16] = {0.0f,   0.0f,  0.0f,  0.0f,  -0.15f, -0.2f, -0.2f, -0.25f,
                               -0.25f, -0.25f, -0.25f, -0.3f, -0.3f,  -0.3f, -0.3f, 0.0f};

}  // namespace

float race_end_volume_427aa0(u8 sound_flags, float race_volume, u32 sound) {
    float volume = (sound_flags & 3) == 2 ? race_volume : 0.9f;
    if (sound >= 0x22 && sound <= 0x30)
        volume += kOffset[sound - 0x21];
    else if (sound >= 1 && sound <= 15)
        volume += kOffset[sound];
    // A NaN volume from the context stays out of the clamp's comparisons as 0.
    if (!(volume > 0.0f)) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

void lan_startup_unpack_457a60(RaceEndHookFrame& f) {
    CommRaceBlock block(f.context->race.car_world.car_block_7de418);
    NativeRaceEnd& end = *f.end;
    end.lan_player_count = block[0];
    end.lan_unpacked = 1;
    u32 own = 0xFFFFFFFF;
    const u32 session = native_network_u32(0x7D68AC);
    if (session != 0) {
        const u32 q = native_network_u32(session + 0x58);
        if (q != 0) own = u32{native_network_u8(q)} | u32{native_network_u8(q + 1)} << 8;
    }
    const std::int32_t local = comm_race_unpack(
        block, own,
        [](void* user, u32 pointer, u32 number) {
            race_end_car_slot_write(*static_cast<PcRaceMemory*>(user), pointer, number);
        },
        f.memory);
    f.context->race.g_7dd138[0] = static_cast<u8>(local);
}

std::span<const u32> race_end_hook_addresses() { return kAddresses; }

bool race_end_hook_row_is_standin(u32 x86) {
    const HookRow* row = find_row(x86);
    return row != nullptr && row->answer == &row_standin;
}

u32 race_end_hook(RaceEndHookFrame& f, const PcRaceCall& call) {
    if (const HookRow* row = find_row(call.address)) return row->answer(f, call, *row);
    const RaceEndFallbacks& fb = race_end_fallbacks();
    u32 out = 0;
    if (fb.manager(*f.context, call, out)) return out;
    if (fb.crt(*f.context, *f.memory, call, out)) return out;
    if (fb.bulk_has(call.address))
        return fb.bulk_run(*f.memory, *f.service, call, f.stack, &f.context->frontend.random_seed,
                           f.lan ? lan_network_module(*f.context) : nullptr);
    throw EndUnported(call.address, "race end: PC service not ported");
}

}  // namespace velora::platform
