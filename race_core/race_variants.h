// The records of race variants 8 (a points race ranked in record tables) and
// 9 (rival races read from the installation), and variant 9's accessors and
// guest block (declared in race/race_area_manager.h and race/race_hud_draws.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

struct Variant8 {
    std::array<std::uint32_t, 3> kind_points{};
    std::uint32_t spare = 0;
    std::array<std::uint8_t, 8> spare_pair{};
    std::uint32_t goal_load_state = 0;
    std::array<std::uint32_t, 15> stage_points{};
    std::uint32_t total = 0;
};

struct Variant9 {
    // The guest block at 0x686254: the selected record's index, its target
    // course position, the rank of the last finished race and one per stage.
    static constexpr std::uint32_t kBlock = 0x686254;
    static constexpr std::uint32_t kImageBase = 0x31000000;
    static constexpr std::uint32_t kRecordBytes = 76;

    Variant9();

    std::vector<std::uint8_t> image;  // the relocated race file, at 0x31000000
    std::uint32_t records = 0;
    std::uint32_t count = 0;
    std::uint32_t selected = 0;
    std::uint32_t grade = 0;
    std::int32_t countdown = 0;
    std::uint8_t active = 0;
    std::array<std::uint8_t, 32> guest_block{};
    std::array<std::uint8_t, 160> message_object{};
    std::uint8_t message_ready = 0;
    std::uint8_t failure_printed = 0;

    std::uint32_t block_word(std::uint32_t address) const;
    void set_block_word(std::uint32_t address, std::uint32_t value);
};

// Both variants' records, held by the context (created on first use, gone
// with the context).
struct NativeRaceVariants {
    Variant8 variant8;
    Variant9 variant9;
    // The points threshold's speed reference (an f32 of the context that
    // the racer setup also receives); the host sets it before the race.
    float speed_reference = 0.0f;
    // The first event routine of the variants that threw, and its text: the
    // dispatch keeps running the other tasks.
    std::uint32_t failed_routine = 0;
    std::string failure;
    // Raised by a record table whose new score took the first place; the
    // race end reads it.
    std::uint8_t new_record = 0;
    // The rivals' values by kind (the game's table at guest 0x8514A4, six
    // u32) that a racer release hands back.
    std::array<std::uint8_t, 24> rival_table{};
};

NativeRaceVariants& native_race_variants(NativeRuntimeContext& context);

// The context's records, created on first use.
Variant8& variant8(NativeRuntimeContext& context);
Variant9& variant9(NativeRuntimeContext& context);

// Variant 8's event routines: init (0x495740), control (0x495790) and
// destroy (0x4957A0).
void native_race_variant8_init_495740(NativeRuntimeContext& context);
void native_race_variant8_control_495790(NativeRuntimeContext& context);
void native_race_variant8_destroy_4957a0(NativeRuntimeContext& context);

// Variant 8's goal (0x4956C0): the run's total into the goal table of the
// current goal code (60 and up). Its stage end (0x495610) is declared in
// race/race_area_manager.h.
void native_race_variant8_goal_4956c0(NativeRuntimeContext& context);

// Selects race record `index` of variant 9 (none past the count).
void select_record(NativeRuntimeContext& context, std::uint32_t index);

// The race file's bytes into the image at 0x31000000, with its records and
// count; throws for a file that is no category file or whose records lie
// outside it.
void variant9_load_races(Variant9& v, const std::vector<std::uint8_t>& file);

// Variant 9's event routines: init (0x4B0400), control (0x4B0780) and
// destroy (0x4B07A0).
void native_race_variant9_init_4b0400(NativeRuntimeContext& context);
void native_race_variant9_control_4b0780(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
void native_race_variant9_destroy_4b07a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

// 0x47DA40: a finished race's racers go: their race scores are released,
// rivals hand their value back to the rival table, and the racer table is
// emptied.
void racers_release_47da40(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

// 0x4B0490, the road markers of the current race, drawn by the race HUD's
// display: the start, and while the race runs (after `ready` answered true)
// the target. False when `ready` refused.
bool native_race_attack_display_4b0490(NativeRuntimeContext& context, PcSceneRenderer& renderer,
                                       const std::function<bool()>& ready);
// 0x505CA0: one marker object `model` at course position `position`, drawn
// while the player is within 49 positions before it or one past it (true
// when drawn), and again on the second branch of a split.
bool road_marker_505ca0(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::int32_t position,
                        std::uint32_t model);
// 0x4FB090: the road point at course position `position` (searched from
// polygon hint `lane`, -1 for none) and the angles of the road there.
void road_place_4fb090(NativeRuntimeContext& context, std::int16_t position, std::uint32_t lane,
                       driving::CourseProbe& point, std::array<float, 3>& angles);

}  // namespace velora::platform
