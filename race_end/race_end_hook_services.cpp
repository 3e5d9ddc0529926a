// The hook's rows served by other modules: records, ghosts and the race
// manager, the miles file, the race input, sound and music, modes, events and
// resources, and the routines the modes after a race share.
#include "race_end/race_end_hook_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "bridge/bytes.h"
#include "bridge/sound_ring.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_ui_resources.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race/race_score.h"
#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "race_end/race_end_local.h"
#include "race_core/driving_routines.h"
#include "race_core/race_sound_module.h"
#include "race_core/race_variants.h"
#include "race_end/race_end_arcade.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_miles.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_records_book.h"
#include "install/category_files.h"
#include "install/retail_asset_store.h"
#include "runtime/event_control.h"
#include "runtime/frontend_links.h"
#include "runtime/frontend_loader.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/frontend_resources.h"
#include "runtime/native_runtime_context.h"
#include "hud/navi_pub.h"
#include "robots/object_db.h"
#include "robots/robot_work.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform::race_end_rows {

// ---- Sound and records -------------------------------------------------------------------

u32 row_volume_427aa0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const NativeRaceSound& sound = f.context->race.sound;
    // The volume is a float, returned as its bit pattern because a row can answer only with a
    // 32-bit word.
    return std::bit_cast<u32>(race_end_volume_427aa0(sound.sound_flags, sound.race_volume, c.args[0]));
}
u32 row_rankings_save_4165f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return sp_rankings_save_4165f0(*f.context, *f.memory, nullptr);
}
u32 row_race_close_49a4f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    race_close_49a4f0(*f.race);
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
// Fetches the ghost runtime's fault text. The rows below ask for it straight after a records call
// has failed, so that the text belongs to that failure.
std::string ghost_fault(RaceEndHookFrame& f) { return native_race_ghosts(*f.context).fault; }
u32 row_stage_flags_47ee70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::array<u32, 32> values{};
    std::array<bool, 32> flags{};
    // The values land in local arrays first, so a failure throws before any guest word is written.
    if (!native_records_stage_flags_47ee70(*f.context, values, flags)) throw EndUnported(c.address, "47EE70: " + ghost_fault(f));
    // Only flagged stages are written, and the guest's other words keep their contents. Stage 3
    // goes to a0 + 12.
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
// The loaded ghosts as the ghost runtime maps them, asked of their one body.
u32 row_ghost_tag_465f70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // A fresh memory filled only by the ghost runtime, so the question is answered from the loaded
    // ghosts and not from the race end's maps. The row below does the same.
    PcRaceMemory ghosts;
    native_race_ghosts(*f.context).map(ghosts);
    return ghost_present_465f70(ghosts, c.args[0]);
}
u32 row_ghost_word_466190(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory ghosts;
    native_race_ghosts(*f.context).map(ghosts);
    return ghost_time_466190(ghosts, c.args[0]);
}
u32 row_records_bind_49f7d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The second address lies 8 bytes before the first, so a0 must point at least 8 bytes into its
    // object. The record block is chosen by a1 in steps of 0xFD4: a1 = 1 gives 0x83EB44.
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
    // A refused request is reported under 0x4F2060, not under this row's own address, with the
    // group number and the module's error text.
    if (!native_rob_motion_group_request_4f2020(*f.context, c.args[0], c.args[1], error))
        throw EndUnported(0x4F2060, "motion group " + hex(c.args[0]) + ": " + error);
    return 0;
}
u32 row_road_tables_46fc30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The release is noted before the road tables are asked for, so the note stands whatever that
    // call does.
    race_end_released(*f.end, c.address);
    return native_race_road_tables_46fc30(*f.context, c.args[0]);
}

u32 row_tire_reset_41fb10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Zero is the failure answer here, and the reason is taken from the effects' particle message.
    if (native_race_effects_tire_reset(*f.context, *f.stack) == 0)
        throw EndUnported(c.address, "41FB10: " + f.context->effects.particle_message);
    return 0;
}
// The scene effects' accessors work on the work of their event (387), which
// must be open.
u32 row_scene_effects_setter(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // A nonzero work_end is the sign that the event's work is open. The test stands before the
    // call, so a closed event gets its own message instead of the general setter fault below.
    if (f.context->events.slots[387].work_end == 0) throw EndUnported(c.address, "SCN_EFC (event 387) work not open");
    u32 eax = 0;
    if (native_race_effects_setter(*f.context, c, eax) == 0) throw EndUnported(c.address, "SCN_EFC setter");
    return eax;
}

u32 row_area_release_44fd00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    // A row runs only inside a run, whose maps may point into the area's
    // blocks: it lives until the outermost run ends.
    f.end->kept_in_run.push_back(f.context->race_area);
    // This drops the context's reference only; the copy pushed just before keeps the blocks alive.
    // From here on, rows that test race_area for null find no area, even within the same run.
    f.context->race_area.reset();
    return 0;
}
u32 row_area_word_44c500(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // The word comes from the race area's memory, not from f.memory, as does the one in the next
    // row.
    return native_race_area_memory(*f.context).u32(0x7D2E90);
}
u32 row_area_word_44c510(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return native_race_area_memory(*f.context).u32(0x7D31E4);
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
    // 0x4F8 is 0x4F4 plus the four bytes of the word read below, the smallest size that makes the
    // read valid.
    if (tables.size() < 0x4F8) throw EndUnported(c.address, "motion tables not loaded");
    // The sense is turned round: a stored 1 answers 0, and any other value answers 1 for tables
    // that still wait.
    return driving::Bytes::load32(tables.data() + 0x4F4) != 1 ? 1 : 0;
}
u32 row_vehicle_resource_46bbe0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    u32 value = 0;
    // The table has 8-byte rows and only the first word of a row is read: a0 = 3 reads 0x5B2FF8.
    // An address the embedded image doesn't hold gives the fault.
    if (!race_end_image_word(0x5B2FE0 + 8 * c.args[0], value)) throw EndUnported(c.address, "vehicle resource table");
    return value;
}

// ---- The miles data file -------------------------------------------------------------------

constexpr u32 kMilesBase = kRaceEndMilesBase;

u32 row_miles_load_4f12a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Serves one file and one file block, recognised by their guest addresses. The file's path is
    // fixed further down and isn't read from the guest's memory.
    if (c.args[0] != 0x5CEE0C || c.args[1] != 0x84BCB0) throw EndUnported(c.address, "unexpected category file");
    RetailAssetStore* store = f.context->frontend.retail_store;
    if (store == nullptr) throw EndUnported(c.address, "no retail store");
    NativeRaceEnd& end = *f.end;
    std::string error;
    std::vector<u8> bytes;
    // The bytes go into a local vector first, so a failed read leaves the earlier file and its
    // open state as they were.
    if (!retail_asset_read_relative(*store, "Scripts/bin/VeloraMiles.bin", bytes, 0x100000, error))
        throw EndUnported(c.address, "VeloraMiles.bin: " + error);
    // A row runs only inside a run, whose maps may still point at the bytes
    // of an earlier load: they live until the outermost run ends.
    if (!end.miles_file.empty()) end.released_in_run.push_back(std::move(end.miles_file));
    end.miles_file = std::move(bytes);
    // Lowered before the new bytes are checked. If the blob is rejected, the two rows that read
    // records and counts fault instead of using it.
    end.miles_file_open = false;
    if (!driving::course_reloc_blob_open_r077(end.miles_file.data(), end.miles_file.size(), end.miles_blob))
        throw EndUnported(c.address, "VeloraMiles.bin: category blob rejected");
    end.miles_file_open = true;
    // Mapped without a copy, so miles_file mustn't be resized or reassigned while the map is in
    // use. The parsed blob points into the same bytes.
    f.memory->map_const(kMilesBase, end.miles_file.data(), end.miles_file.size());
    // A host pointer becomes a guest address by way of its offset in the file: data that starts
    // 0x40 bytes in is seen by the guest at kMilesBase + 0x40.
    const u32 data = static_cast<u32>(end.miles_blob.data - end.miles_file.data());
    f.memory->put32(0x84BCB0, kMilesBase + data);
    // The block keeps the file's start apart from the data address above. This start is the one
    // address row_block_delete_580c38 accepts.
    f.memory->put32(0x84BCB4, kMilesBase);
    f.memory->put32(0x84BCB8, 2);
    f.memory->put32(0x84BCBC, static_cast<u32>(end.miles_file.size()));
    return 1;
}
u32 row_miles_records_4f1a90(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The category is known by the guest address of its name, and two addresses are accepted;
    // others leave name null and fault below.
    const char* name = c.args[0] == 0x5CEDFC ? "PRICES" : c.args[0] == 0x5CEE04 ? "SETUP" : nullptr;
    if (name == nullptr || c.args[1] != 0x84BCB0 || !f.end->miles_file_open) throw EndUnported(c.address, "unexpected category");
    try {
        // A read past the end of the file surfaces as out_of_range and is turned into the race
        // end's fault, with the file named.
        return race_end_miles_records(f.end->miles_file, f.end->miles_blob, name);
    } catch (const std::out_of_range& e) {
        throw EndUnported(c.address, std::string("VeloraMiles.bin: ") + e.what());
    }
}
u32 row_miles_count_4f1210(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The flag is raised only after the blob has been accepted, so this test also covers a load
    // that failed halfway.
    if (!f.end->miles_file_open) throw EndUnported(c.address, "no category blob");
    try {
        return race_end_miles_count(f.end->miles_file, f.end->miles_blob, c.args[0]);
    } catch (const std::out_of_range& e) {
        throw EndUnported(c.address, std::string("VeloraMiles.bin: ") + e.what());
    }
}
u32 row_block_delete_580c38(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] != kMilesBase) throw EndUnported(c.address, "delete of an unknown block");
    // Nothing is freed here. The bytes belong to the race-end state and stay mapped, so a later
    // row can still read them after the guest's delete.
    ++f.end->block_deletes;
    return 0;
}

// Words only these routine pairs use, kept in the race-end state.
NativeRaceEnd::PairWords& pair_words(RaceEndHookFrame& f) { return f.end->pair_words; }
u32 row_word_46c3f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).word_46c3f0; }
u32 row_set_word_46c400(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Readable afterwards through row_word_46c3f0. This setter answers with the new value, while
    // the byte setters beside it answer 0.
    pair_words(f).word_46c3f0 = c.args[0];
    return c.args[0];
}
u32 row_set_byte_4957d0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // The call's argument plays no part: the byte goes to 1, and row_byte_4957f0 reads it back.
    pair_words(f).byte_4957d0 = 1;
    return 0;
}
u32 row_byte_4957f0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).byte_4957d0; }
u32 row_set_byte_48b150(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Only the low byte is kept, so 0x1FF is read back as 0xFF by row_byte_48b160.
    pair_words(f).byte_655b5a = static_cast<u8>(c.args[0]);
    return 0;
}
u32 row_byte_48b160(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).byte_655b5a; }
u32 row_words_40ec60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    pair_words(f).word_40ec60 = c.args[0];
    return 0;
}
u32 row_word_40ecb0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return pair_words(f).word_40ecb0; }
// The request manager's release clears the race's course service state.
u32 row_course_clear_44bf10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    driving::course_clear_service_state_44bf10(f.context->race.course_service);
    return 0;
}
u32 row_byte_44c0a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    driving::course_set_mode_byte_44c0a0(f.context->race.course_service, static_cast<u8>(c.args[0]));
    return 0;
}
u32 row_blocks_44c0b0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // The second word is copied over the first and keeps its own value, so a repeated call changes
    // nothing more.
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
    // The argument is a mask and the answer holds the matching bits, not a plain 1: mask 0x30 with
    // 0x12 held gives 0x10.
    return c.args[0] & race_input(f).switches.current;
}
u32 row_input_pressed_4536f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Same masking over the pressed mask instead of the held one, so a caller has to choose the
    // row by which of the two it needs.
    return c.args[0] & race_input(f).switches.pressed;
}
u32 analog_channel(const PcInputAnalog::Values& values, const PcRaceCall& c) {
    // Channels run from 0 to 6, and the test keeps the index inside the seven words below.
    if (c.args[0] >= 7) throw EndUnported(c.address, "analogue channel");
    std::array<u32, 7> words;
    // The values are a struct of named members, copied into an array so that a number can pick
    // one. The assertion stops the build if the struct's size no longer matches seven words. The
    // bits are returned as they are stored.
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
    // Only channels 1 and 2 have an edge, accelerator and brake in that order. Other numbers
    // fault, even those the two channel rows above accept.
    if (c.args[0] == 1) return race_input(f).analog.accel_edge;
    if (c.args[0] == 2) return race_input(f).analog.brake_edge;
    throw EndUnported(c.address, "analogue channel edge");
}

u32 row_close_overlays_443ea0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The method is served for one object, known by the address in ecx. Another object would need
    // state this call doesn't reach.
    if (c.ecx != 0x5E000000) throw EndUnported(c.address, "443EA0 on another object");
    native_event36_close_overlays_443ea0(*f.context);
    return 0;
}

// ---- Host callbacks, sound and music ------------------------------------------------------

u32 row_music_401000(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The request and its track are noted before the player is looked up, so they count even when
    // no music callback is set. The answer is 1 in both cases.
    ++f.end->music_requests;
    f.end->last_music_track = c.args[1];
    const NativeFrontendMusic& music = f.context->session.music;
    if (music.play != nullptr) music.play(music.user, c.args[0], c.args[1], c.args[2]);
    return 1;
}
// 0x401030 stops the channel a0; 0x401050 stops channel 0 and answers 0.
u32 row_music_stop(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Counted whether or not a stop callback exists; the answer depends only on which of the two
    // addresses was called.
    ++f.end->music_stops;
    const bool first = c.address == 0x401030;
    const NativeFrontendMusic& music = f.context->session.music;
    if (music.stop != nullptr) music.stop(music.user, first ? c.args[0] : 0);
    return first ? 1 : 0;
}
u32 row_sound_queue_424940(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceSound& sound = f.context->race.sound;
    // The queue object is built for this call over the ring and indices of the race sound state,
    // so the queued sound outlives it.
    driving::PcSoundQueue queue{driving::Bytes(sound.ring.data(), sound.ring.size()),
                                driving::Bytes(sound.ring_indices.data(), sound.ring_indices.size()), sound.ring_gate};
    driving::pc_enqueue_sound(queue, c.args[0]);
    return 0;
}
u32 row_menu_sound_4249f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const NativeFrontendEffect& effect = f.context->session.effect;
    // A missing effect player or a refused sound isn't a fault: the routine is only noted as
    // released and the caller still gets 0.
    if (effect.play == nullptr || !effect.play(effect.user, c.args[0])) race_end_released(*f.end, c.address);
    return 0;
}
// Common part of the two reset rows. The front end's sound and the race's own sound are cleared
// separately, and the race's clearing is skipped while its callback isn't set.
void reset_sounds(RaceEndHookFrame& f) {
    ++f.end->sound_resets;
    f.context->sound.clear_all_427630();
    if (f.context->race.sound.clear_all) f.context->race.sound.clear_all();
}
u32 row_sound_reset_424ae0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    reset_sounds(f);
    RaceSoundState& state = f.context->race.sound.state;
    // Clears the first word of each of the 17 channels, which lie 24 bytes apart, the last one at
    // kChannels + 384. The rest of a channel's record keeps its contents.
    for (u32 channel = 0; channel < 17; ++channel) state.put32(race_sound::kChannels + 24 * channel, 0);
    // This suspension and the loop above are what separate this reset from row_sound_reset_427630,
    // which only clears the sounds.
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
    // The full number is kept for the race area, while the unload below takes only bits 8 to 15:
    // 0x1234 is unloaded as bank 0x12.
    f.context->race_area_inputs.unloaded_sound_banks.push_back(c.args[0]);
    f.context->sound.unload_4278d0((c.args[0] >> 8) & 0xFF);
    return 0;
}
u32 row_sound_preview_427b10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The stored byte is widened with its sign, so 0xFF is passed as -1. Of the call's arguments
    // only the third counts, reduced to zero or nonzero.
    race_sound_preview_427b10(f.context->race.sound.state, static_cast<std::int8_t>(f.context->race.g_83036c[0]),
                              c.args[2] != 0);
    return 0;
}

// ---- Modes, events, embedded slots and resources ----------------------------------------

u32 row_request_mode_43f990(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    context.start.owned.hold_43f9c0 = 0;
    f.end->pair_words.byte_43f990 = 0;
    // Cleared so that an argument left by an earlier request doesn't go along with the new mode.
    context.mode.argument = 0;
    driving::clr_ev_pause_flag_4409c0(context.events, race_end_pause_services(context));
    // The row changes no mode itself: it leaves the number and the pending mark in context.mode,
    // and a second request made before it is taken up replaces the first.
    context.mode.requested = c.args[0];
    context.mode.request_pending = 1;
    return 0;
}
u32 row_vehicle_event_4406a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    driving::event_setup_440110(context.events, 8, 0x2B, context.event_descriptors, context.routine_descriptors);
    // The low byte is read as signed and then held in 1 to 8: 0 and 0xFF (-1) both become 1, and
    // 12 becomes 8.
    const std::int32_t colour = std::clamp<std::int32_t>(static_cast<std::int8_t>(c.args[1]), 1, 8);
    // The record joins the creation queue after event 8 has been set up. If the queue doesn't take
    // it, the fault leaves that event set up.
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
    // The slots live in the race-end state's block for this guest address, so they last from call
    // to call.
    u8* block = f.end->guest(0x84A320, kSlotsBytes);
    NativeRuntimeContext& context = *f.context;
    // The resource object is put together anew for each call from the context's sprites, frame
    // time and sound hook. What has to last is in the slot block and the UI globals passed to
    // commands.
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
// Both conditions are needed: in mode 24 without an area the two rows below fall back to the front
// end's loader.
bool area_mode_24(RaceEndHookFrame& f) { return f.context->mode.current == 24 && f.context->race_area != nullptr; }
u32 row_resource_busy_448980(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The area's answer is taken as it is, with no renderer passed, while the front end's path
    // below yields only 0 or 1.
    if (area_mode_24(f)) return native_race_area_call(*f.context, nullptr, c);
    return driving::runtime_resource_ready_448980(f.context->frontend.loader.busy) ? 1 : 0;
}
u32 row_resource_request_448ad0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (area_mode_24(f)) return native_race_area_call(*f.context, nullptr, c);
    NativeFrontendLoaderState& loader = f.context->frontend.loader;
    // These two resources bypass the general request and use entries 0 and 1 of the loader's own
    // table, so 0xBB lands in entry 1.
    if (c.args[0] == 0xBA || c.args[0] == 0xBB) {
        driving::PcRuntimeResourceEntry448ad0& entry = loader.resources[c.args[0] - 0xBA];
        // An accepted request is put straight into state 7. One that isn't accepted leaves the
        // state to the request routine, and the guest gets 0 either way.
        if (driving::runtime_resource_request_448ad0(entry, c.args[0], c.args[1], loader.busy)) entry.state = 7;
        return 0;
    }
    // A resource the front end can't request stops with its number and mode in the text, so the
    // missing case can be told from the fault alone.
    if (!native_frontend_resource_request(*f.context, c.args[0], c.args[1]))
        throw EndUnported(c.address, "resource request " + hex(c.args[0]) + " mode " + hex(c.args[1]));
    return 0;
}
u32 row_object_db_find_448cd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    // Tested before the lookup, since an unbuilt table would report each name as missing. The
    // fault names 0x448B90, not the lookup itself.
    if (context.object_table.built == 0) throw EndUnported(0x448B90, "object db not built");
    // The name is read from guest memory with a bound of 256, which keeps an unterminated string
    // from running on.
    const std::string name = bounded_guest_string(*f.memory, c.args[0], 256);
    ++context.object_db.lookups;
    const u32 handle = object_db_find_448b10(context.object_table, name);
    // 0xFFFFFFFF means not found. It is counted and still returned, so the caller has to deal with
    // it.
    if (handle == 0xFFFFFFFF) ++context.object_db.misses;
    return handle;
}
// The racer table (the 28-byte rank records the racer set-up makes, one
// more than its count), mapped by the runner at 0x5C000000.
u32 row_racer_476710(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const RacerSetupState& racers = f.context->mission_events.racer_setup;
    const std::int32_t rank = static_cast<std::int32_t>(c.args[0]);
    // A rank equal to the count is allowed because the table has one record more than its count:
    // with a count of 8, ranks 0 to 8 pass. Negative ranks answer 0.
    if (rank < 0 || static_cast<u32>(rank) > racers.count) return 0;
    // The end of the wanted record, worked out in 64 bits so a large rank can't wrap: rank 8 needs
    // 252 bytes.
    const u64 end = 28 * (u64{static_cast<u32>(rank)} + 1);
    if (end > racers.table28.size()) throw EndUnported(c.address, "racer table 80FB20 shorter than its count");
    // 0xFF in byte 16 marks a record that is answered like a missing one, with address 0.
    if (racers.table28[28 * static_cast<u32>(rank) + 16] == 0xFF) return 0;
    // The answer is an address in the mapped copy, not a host pointer: rank 2 gives 0x5C000038.
    return 0x5C000000 + 28 * static_cast<u32>(rank);
}
u32 row_reward_499890(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    const u32 variant = f.context->frontend.event.race_variant;
    // Only variants 5 and 6 go on to a reward; the others answer 0 and leave the guest's word
    // alone.
    if (variant != 5 && variant != 6) return 0;
    PcRaceMemory& m = *f.memory;
    // All ones means no reward has been settled yet. Any other value shows an earlier call did so,
    // and answering 1 here keeps the reward from being granted and counted twice.
    if (m.u32(0x67EE4C) != 0xFFFFFFFF) return 1;
    const u32 reward = native_mission_reward_499730(*f.context, true);
    // The result is stored even when it is 0xFFFFFFFF; the word then still reads as unsettled, and
    // the next call asks again.
    m.put32(0x67EE4C, reward);
    if (reward == 0xFFFFFFFF) return 0;
    ++f.end->rewards;
    f.end->last_reward = static_cast<std::int32_t>(reward);
    return 1;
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
    // A call without arguments passes 0 on. On failure the reason comes from the text the robots'
    // autoscene keeps.
    if (!native_autoscene_call(*f.context, c.address, c.count == 0 ? 0 : c.args[0], result))
        throw EndUnported(c.address, "AUTOSCENE: " + f.context->race.robots.autoscene_text);
    return result;
}
u32 row_motion_connect_487b70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_robot_motion_connect_487b70(*f.race, c.args[0], c.args[1], c.args[2]);
    return 0;
}
u32 row_hud_voice_45bd30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Each argument is cut to 16 bits and read as signed, so 0xFFFF arrives as -1 whatever the
    // upper half of the word holds.
    return native_race_hud_voice_45bd30(*f.context, static_cast<std::int16_t>(c.args[0]),
                                        static_cast<std::int16_t>(c.args[1]), static_cast<std::int16_t>(c.args[2]));
}
u32 row_score_mean_45bf30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Argument and result are both signed numbers carried in unsigned words, so a mean of -1 is
    // answered as 0xFFFFFFFF.
    return static_cast<u32>(navi_score_mean_45bf30(*f.memory, static_cast<std::int32_t>(c.args[0])));
}

// ---- The shared routines of the modes after a race ----------------------------------------

u32 row_camera_reset_487240(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // The shared routines from here on work on the race behind f.race and not on the hook frame,
    // so they don't see the other members of the frame.
    camera_reset_487240(*f.race);
    return 0;
}
u32 row_arcade_entry(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 result = 0;
    // The whole call goes in, address included, so one row can serve several arcade entries. The
    // result starts at 0, which is the answer if the entry sets none.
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
    // The routine's own value is the answer here, unlike the reset and animation rows above, which
    // answer 0.
    return result_input_4bfb20(*f.race);
}

}  // namespace velora::platform::race_end_rows
