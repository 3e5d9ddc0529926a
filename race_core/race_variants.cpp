#include "race_core/race_variants.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"
#include "install/race_asset_packs.h"
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race/race_hud_draws.h"
#include "race_core/race_accessors.h"
#include "runtime/course_loading.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/vehicle_records.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using i32 = std::int32_t;
using driving::X87;

constexpr u32 kIndexWord = 0x686254;
constexpr u32 kTargetWord = 0x686258;
constexpr u32 kLastRank = 0x68625C;
constexpr u32 kStageRanks = 0x686260;
constexpr u32 kRaceRunning = 5;
constexpr std::size_t kCarSpeed = 452;  // f32, per frame
constexpr u32 kCurrentStagePointer = 0x7D3188;
constexpr u32 kLayoutTarget = 124;      // i16 of the current stage's record

u32 argument(const u32* args, u32 count, u32 n) {
    if (args == nullptr || n >= count) throw std::invalid_argument("variant 9 accessor without its argument");
    return args[n];
}

// The target that a stored -1 stands for: the current stage's i16 at +124
// less 10, or -10 without a current stage.
i32 layout_target(NativeRuntimeContext& context) {
    if (!native_race_area_bind_records(context))
        throw std::runtime_error("44B780: course record table (7D33BC) not identified");
    PcRaceMemory& memory = native_race_area_memory(context, nullptr, false);
    const u32 stage = memory.u32(kCurrentStagePointer);
    if (stage == 0) return -10;
    return static_cast<i32>(memory.i16(stage + kLayoutTarget)) - 10;
}

// The common save's record tables: ten entries sorted by score, highest
// first.
constexpr u32 kCommonSave = 0x7B17F8;
constexpr u32 kStageTables = 0x7BDC8C;  // codes 0..64, 280 bytes each
constexpr u32 kStageTableBytes = 280, kStageEntryBytes = 28;
constexpr u32 kGoalTables = 0x7BB70C;   // 58 tables of 480 bytes
constexpr u32 kGoalTableBytes = 480, kGoalEntryBytes = 48;
constexpr u32 kEntries = 10;
constexpr std::size_t kScore = 20;
constexpr std::size_t kNameBytes = 16;

driving::Bytes common_table(NativeRuntimeContext& context, u32 address, u32 bytes) {
    auto& common = context.frontend.g_7b17f8;
    return driving::Bytes(common.data(), common.size()).sub(address - kCommonSave, bytes);
}

// Places `total` in a table: before the first entry whose score is not
// greater, the later entries moved down and the last dropped; nothing when
// it is below the last entry's score. The entry's place, or kEntries.
u32 insert_score(driving::Bytes table, u32 entry_bytes, u32 total) {
    if (total < table.u32(std::size_t{entry_bytes} * (kEntries - 1) + kScore)) return kEntries;
    u32 place = 0;
    while (place < kEntries - 1 && table.u32(std::size_t{entry_bytes} * place + kScore) > total) ++place;
    std::uint8_t* at = table.data + std::size_t{entry_bytes} * place;
    std::memmove(at + entry_bytes, at, std::size_t{entry_bytes} * (kEntries - 1 - place));
    std::memset(at, 0, entry_bytes);
    return place;
}

// The player's name and marks of a new entry.
void fill_entry(NativeRuntimeContext& context, driving::Bytes entry, u32 total, std::size_t flags_offset) {
    const auto& active = context.frontend.g_7c23e0;
    for (std::size_t i = 0; i < kNameBytes; ++i) {
        entry.data[i] = active[i];
        if (active[i] == 0) break;
    }
    entry.data[16] = active[0x7C23FC - 0x7C23E0];
    entry.put32(kScore, total);
    const std::uint8_t flags = static_cast<std::uint8_t>((context.frontend.g_830374[0] == 1 ? 1 : 0) |
                                                         (context.start.g_83036d[0] == 1 ? 2 : 0) |
                                                         (context.start.g_655b59[0] << 2));
    entry.data[flags_offset] = flags;
}

i32 goal_code(NativeRuntimeContext& context) { return static_cast<i32>(guest_word(context.start.g_656234)); }

void clear_kind_points(Variant8& v) {
    v.kind_points.fill(0);
    v.spare = 0;
}

// The four request-course tables go back to empty with their storage.
void release_course_tables(NativeRuntimeContext& context) {
    for (FrontendCourseTable& table : context.frontend.course_tables) {
        std::vector<std::uint8_t>().swap(table.records);
        table.count = 0;
    }
}

constexpr u32 kRaceStateDriving = 16;
constexpr u32 kManagerKind = 0x7D3874, kManagerStage = 0x7D3944;
constexpr std::size_t kMissionRecordBytes = 68, kMissionKind = 32;

// Whether the current mission record of the race pack is of kind 3.
bool mission_kind3(const NativeRuntimeContext& context) {
    const RaceAssetPack* pack = context.start.race_pack;
    if (pack == nullptr) return false;
    const u32 index = driving::Bytes::load32(context.race.manager.g_83637c.data());
    if (index >= pack->count) return false;
    const std::uint64_t at = pack->records_offset + std::uint64_t{kMissionRecordBytes} * index + kMissionKind;
    if (at + 4 > pack->bytes.size()) return false;
    return driving::Bytes::load32(pack->bytes.data() + at) == 3;
}

}  // namespace

void native_race_variant8_init_495740(NativeRuntimeContext& context) {
    context.start.g_8361b4[0] = 1;
    context.race.manager.variant8_active = 1;
    Variant8& v = variant8(context);
    v.kind_points.fill(0);
    v.spare = 0;
    v.spare_pair.fill(0);
    v.stage_points.fill(0);
    v.total = 0;
    v.goal_load_state = 1;
}

void native_race_variant8_destroy_4957a0(NativeRuntimeContext& context) {
    context.start.g_8361b4[0] = 0;
    context.race.manager.variant8_active = 0;
    release_course_tables(context);
    Variant8& v = variant8(context);
    v.goal_load_state = 1;
    v.spare_pair.fill(0);
}

void native_race_variant8_control_495790(NativeRuntimeContext& context) {
    Variant8& v = variant8(context);
    if (!native_goal_course_48b550(context, static_cast<u32>(goal_code(context)), 0, v.goal_load_state)) return;
    if (context.mode.current != kRaceStateDriving) return;
    if (race_over_state_450240(context.race.manager) != 0) return;
    const driving::Bytes car(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size());
    if (static_cast<std::int8_t>(car.sub(driving::car::rear_grip_counter, 1).data[0]) < 1) return;
    const float speed = (X87(car.f32(kCarSpeed)) * X87(216.72f)).stored();
    if (!(speed > 10.0f)) return;
    float threshold =
        (((X87(native_race_variants(context).speed_reference) + X87(-2.3f)) * X87(-131.38678f)) + X87(318.0f)).stored();
    if (!mission_kind3(context)) threshold = (X87(threshold) * X87(0.95f)).stored();
    const u32 points = speed > threshold ? 2 : 1;
    const u32 kind = context.race.manager.state.u32(kManagerKind);
    const u32 stage = context.race.manager.state.u32(kManagerStage);
    const u32 k = kind == 3 ? 0 : kind;
    if (k < v.kind_points.size()) v.kind_points[k] += points;
    v.total += points;
    const u32 y = kind == 3 ? stage + 1 : stage;
    if (y < v.stage_points.size()) v.stage_points[y] += points;
}

bool native_race_variant_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack&) {
    void (*body)(NativeRuntimeContext&) = nullptr;
    switch (routine) {
    case 0x495740: body = &native_race_variant8_init_495740; break;
    case 0x495790: body = &native_race_variant8_control_495790; break;
    case 0x4957A0: body = &native_race_variant8_destroy_4957a0; break;
    case 0x4B0400: driving::service_hole("race_variant9_init_4b0400", "native rewrite"); return false;
    case 0x4B0780: driving::service_hole("race_variant9_control_4b0780", "native rewrite"); return false;
    case 0x4B07A0: driving::service_hole("race_variant9_destroy_4b07a0", "native rewrite"); return false;
    default: return false;
    }
    try {
        body(context);
    } catch (const std::exception& e) {
        NativeRaceVariants& records = native_race_variants(context);
        if (records.failed_routine == 0) {
            records.failed_routine = routine;
            records.failure = e.what();
        }
    }
    return true;
}

void native_race_variant8_stage_end_495610(NativeRuntimeContext& context) {
    Variant8& v = variant8(context);
    const i32 code = goal_code(context);
    if (code > 59) {
        clear_kind_points(v);
        return;
    }
    const u32 zero = 0;
    u32 result = 0;
    if (native_race_manager_call(context, 0x451350, &zero, 1, result, true) == 0)
        throw std::runtime_error("495610: 451350 refused");
    if (result == 1) race_set_flag2_44fef0(context.race.manager.state, 1);
    if (static_cast<u32>(code) >= 65) throw std::out_of_range("4483D0: record table outside the common save");
    driving::Bytes table = common_table(context, kStageTables + kStageTableBytes * static_cast<u32>(code), kStageTableBytes);
    const u32 place = insert_score(table, kStageEntryBytes, v.total);
    if (place < kEntries) fill_entry(context, table.sub(std::size_t{kStageEntryBytes} * place, kStageEntryBytes), v.total, 24);
    v.stage_points[0] = v.total;
    v.total = 0;
    clear_kind_points(v);
}

void native_race_variant8_goal_4956c0(NativeRuntimeContext& context) {
    Variant8& v = variant8(context);
    const i32 code = goal_code(context);
    if (code < 60) return;
    const u32 d = static_cast<u32>(code - 60) & 0xFF;
    if (d >= 58) throw std::out_of_range("448230: record table outside the common save");
    driving::Bytes table = common_table(context, kGoalTables + kGoalTableBytes * d, kGoalTableBytes);
    const u32 place = insert_score(table, kGoalEntryBytes, v.total);
    if (place == kEntries) return;
    driving::Bytes entry = table.sub(std::size_t{kGoalEntryBytes} * place, kGoalEntryBytes);
    fill_entry(context, entry, v.total, 44);
    for (std::size_t k = 0; k < 5; ++k) entry.put32(24 + 4 * k, v.stage_points[k]);
}

Variant9::Variant9() {
    set_block_word(kIndexWord, 0xFFFFFFFF);
    set_block_word(kTargetWord, 0xFFFFFFFF);
    for (u32 a = kLastRank; a < kBlock + 32; a += 4) set_block_word(a, 7);
}

u32 Variant9::block_word(u32 address) const {
    if (address < kBlock || address - kBlock > guest_block.size() - 4)
        throw std::out_of_range("variant 9 block word outside 686254");
    return driving::Bytes::load32(guest_block.data() + (address - kBlock));
}

void Variant9::set_block_word(u32 address, u32 value) {
    if (address < kBlock || address - kBlock > guest_block.size() - 4)
        throw std::out_of_range("variant 9 block word outside 686254");
    driving::Bytes::store32(guest_block.data() + (address - kBlock), value);
}

NativeRaceVariants& native_race_variants(NativeRuntimeContext& context) {
    return native_runtime_state(context.race_variants);
}
Variant8& variant8(NativeRuntimeContext& context) { return native_race_variants(context).variant8; }
Variant9& variant9(NativeRuntimeContext& context) { return native_race_variants(context).variant9; }

void select_record(NativeRuntimeContext& context, u32 index) {
    Variant9& v = variant9(context);
    if (index >= v.count) {
        v.selected = 0;
        return;
    }
    const std::uint64_t address = std::uint64_t{v.records} + std::uint64_t{Variant9::kRecordBytes} * index;
    const std::uint64_t offset = address - Variant9::kImageBase;
    if (address < Variant9::kImageBase || offset + Variant9::kRecordBytes > v.image.size())
        throw std::out_of_range("DaveZavovo record outside the file");
    v.selected = static_cast<u32>(address);
    const driving::Bytes record(v.image.data() + offset, Variant9::kRecordBytes);
    i32 target = static_cast<i32>(record.u32(24));
    if (target == -1) target = layout_target(context);
    v.set_block_word(kTargetWord, static_cast<u32>(target));
    record.put32(24, 0xFFFFFFFF);
}

u32 native_race_attack_value(NativeRuntimeContext& context, u32 x86, const u32* args, u32 count) {
    const u32 state = context.race.manager.variant9_state;
    switch (x86) {
    case 0x4B00D0: return state != 0 ? 1 : 0;
    case 0x4B00E0: return state == kRaceRunning ? 1 : 0;
    case 0x4B00F0: return variant9(context).block_word(kLastRank);
    case 0x4B0100: {
        const u32 stage = argument(args, count, 0);
        if (stage > 4) throw std::out_of_range("4B0100: stage outside 686260");
        return variant9(context).block_word(kStageRanks + 4 * stage);
    }
    case 0x4B0110: {
        static constexpr u32 kFirst[] = {0, 12, 21, 26};
        const u32 a0 = argument(args, count, 0), a1 = argument(args, count, 1);
        const u32 index = a0 + (a1 <= 3 ? kFirst[a1] : 0);
        variant9(context).set_block_word(kIndexWord, index);
        select_record(context, index);
        return 0;
    }
    case 0x4B0190: return variant9(context).grade;
    case 0x4B01A0: {
        if (state != kRaceRunning) return 0;
        if (variant9(context).active == 0) return argument(args, count, 0);
        static constexpr float kShare[] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
        const u32 rank = argument(args, count, 1) & 0xFF;
        if (rank > 6) throw std::out_of_range("4B01A0: rank outside 686274");
        const float speed = driving::Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size()).f32(kCarSpeed);
        const float value = ((X87(kShare[rank]) + X87(0.95f)) * X87(speed)).stored();
        return std::bit_cast<u32>(value);
    }
    case 0x4B02A0: return variant9(context).block_word(kTargetWord);
    default: throw std::invalid_argument("not a variant 9 accessor");
    }
}

void native_race_attack_map(NativeRuntimeContext& context, PcRaceMemory& memory) {
    Variant9& v = variant9(context);
    memory.map(Variant9::kBlock, v.guest_block.data(), v.guest_block.size());
    if (!v.image.empty()) memory.map(Variant9::kImageBase, v.image.data(), v.image.size());
}

}  // namespace velora::platform
