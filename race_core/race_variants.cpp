/*
 * Runs two race variants whose state the context keeps in one NativeRaceVariants record.
 * native_race_variant_invoke turns a routine address into an init, control or destroy call and
 * holds back what that call throws. Variant 8 adds points while the player's car qualifies, then a
 * stage end or the goal ranks the total in the common save's tables. Variant 9 is a state machine:
 * control loads the race file, selects a record, sets up racers, starts the race and finishes it,
 * then waits for another selection. Its index, target and ranks lie in a guest block that the
 * accessors and mapped race memory share, so they are read and written by guest address.
 */
#include "race_core/race_variants.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "install/category_files.h"
#include "install/native_runtime_platform.h"
#include "install/race_asset_packs.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race/race_area_record.h"
#include "race/race_traffic.h"
#include "race_core/race_core_local.h"
#include "runtime/exe_view.h"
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
namespace VLR_UNITY_ID {

// Holds the chosen record's index; 0xFFFFFFFF means that no race has been chosen yet. Readers that
// compare it cast it to signed.
constexpr u32 kIndexWord = 0x686254;
using race_core_local::kTargetWord;
constexpr u32 kLastRank = 0x68625C;
// Five words for stages 0 to 4. The last one, 0x686260 + 16 = 0x686270, is also the last word of
// the 32-byte guest block, which is why a stage above 4 is refused wherever this is indexed.
constexpr u32 kStageRanks = 0x686260;
// The variant9_state value of a race under way; state 4 leads into it, and destroy releases the
// racers when it finds this value.
constexpr u32 kRaceRunning = 5;
constexpr std::size_t kCarSpeed = 452;  // f32, per frame
constexpr u32 kCurrentStagePointer = 0x7D3188;
constexpr u32 kLayoutTarget = 124;      // i16 of the current stage's record

// A missing argument throws instead of reading past the array, and a null pointer is refused
// whatever the count says.
u32 argument(const u32* args, u32 count, u32 n) {
    if (args == nullptr || n >= count) throw std::invalid_argument("variant 9 accessor without its argument");
    return args[n];
}

// The target that a stored -1 stands for: the current stage's i16 at +124
// less 10, or -10 without a current stage.
i32 layout_target(NativeRuntimeContext& context) {
    // The bind has to succeed before the stage record is read through guest memory, so a table
    // that is not identified throws instead of producing a target.
    if (!native_race_area_bind_records(context))
        throw std::runtime_error("44B780: course record table (7D33BC) not identified");
    PcRaceMemory& memory = native_race_area_memory(context, nullptr, false);
    const u32 stage = memory.u32(kCurrentStagePointer);
    if (stage == 0) return -10;
    // The field is read as signed before the subtraction: a stored 300 gives 290, and a stored -1
    // gives -11.
    return static_cast<i32>(memory.i16(stage + kLayoutTarget)) - 10;
}

// The common save's record tables: ten entries sorted by score, highest
// first.
constexpr u32 kCommonSave = 0x7B17F8;
constexpr u32 kStageTables = 0x7BDC8C;  // codes 0..64, 280 bytes each
// A stage table is ten entries of 28 bytes. The two sizes have to stay in step with kEntries,
// because insert_score works out the last entry's position from the entry size alone.
constexpr u32 kStageTableBytes = 280, kStageEntryBytes = 28;
constexpr u32 kGoalTables = 0x7BB70C;   // 58 tables of 480 bytes
constexpr u32 kGoalTableBytes = 480, kGoalEntryBytes = 48;
constexpr u32 kEntries = 10;
// Both entry kinds share their start: name at 0, one byte at 16, score at 20. After that a stage
// entry has its flags at 24, while a goal entry has five stage totals at 24 to 43 and its flags at
// 44.
constexpr std::size_t kScore = 20;
constexpr std::size_t kNameBytes = 16;

// Turns a guest address into an offset in the save, so what is written through the result changes
// the save itself. Stage code 2 gives 0x7BDC8C + 560, which is offset 50,884 from 0x7B17F8.
// Callers check the table number first.
driving::Bytes common_table(NativeRuntimeContext& context, u32 address, u32 bytes) {
    auto& common = context.frontend.g_7b17f8;
    return driving::Bytes(common.data(), common.size()).sub(address - kCommonSave, bytes);
}

// Places `total` in a table: before the first entry whose score is not
// greater, the later entries moved down and the last dropped; nothing when
// it is below the last entry's score. The entry's place, or kEntries.
u32 insert_score(driving::Bytes table, u32 entry_bytes, u32 total) {
    // Being equal to the last score is enough to enter. With scores 90, 70, 70 and lower ones
    // after them, a total of 70 takes place 1, ahead of the older equal entries.
    if (total < table.u32(std::size_t{entry_bytes} * (kEntries - 1) + kScore)) return kEntries;
    u32 place = 0;
    while (place < kEntries - 1 && table.u32(std::size_t{entry_bytes} * place + kScore) > total) ++place;
    // The place is at most 9 here: the loop stops at the last entry, which the test above has
    // already shown to be no greater than the total.
    std::uint8_t* at = table.data + std::size_t{entry_bytes} * place;
    // Source and target overlap, hence memmove. Place 7 of a stage table moves two entries, 56
    // bytes, from offset 196 to 224 and ends exactly at 280; place 9 moves nothing.
    std::memmove(at + entry_bytes, at, std::size_t{entry_bytes} * (kEntries - 1 - place));
    // The entry has to be cleared because fill_entry stops at the name's terminator and would
    // otherwise leave bytes of the displaced entry behind it.
    std::memset(at, 0, entry_bytes);
    return place;
}

// The player's name and marks of a new entry.
void fill_entry(NativeRuntimeContext& context, driving::Bytes entry, u32 total, std::size_t flags_offset) {
    const auto& active = context.frontend.g_7c23e0;
    // The terminator is copied before the loop ends. A name that uses all 16 bytes is stored
    // without one, so readers must limit the length themselves.
    for (std::size_t i = 0; i < kNameBytes; ++i) {
        entry.data[i] = active[i];
        if (active[i] == 0) break;
    }
    entry.data[16] = active[0x7C23FC - 0x7C23E0];
    entry.put32(kScore, total);
    // Bits 0 and 1 are yes or no marks and the third byte is shifted in from bit 2 up. With both
    // marks set and a third value of 1 the result is 1 + 2 + 4 = 7; the cast keeps the low eight
    // bits.
    const std::uint8_t flags = static_cast<std::uint8_t>((context.frontend.g_830374[0] == 1 ? 1 : 0) |
                                                         (context.start.g_83036d[0] == 1 ? 2 : 0) |
                                                         (context.start.g_655b59[0] << 2));
    entry.data[flags_offset] = flags;
}

// Signed, so that a word with its top bit set counts as below 60. Codes up to 59 belong to the
// stage tables and codes from 60 to the goal tables.
i32 goal_code(NativeRuntimeContext& context) { return static_cast<i32>(guest_word(context.start.g_656234)); }

// Leaves the total and the stage points alone, since a stage end still needs them when the kind
// points are reset.
void clear_kind_points(Variant8& v) {
    v.kind_points.fill(0);
    v.spare = 0;
}

// The four request-course tables go back to empty with their storage.
void release_course_tables(NativeRuntimeContext& context) {
    for (FrontendCourseTable& table : context.frontend.course_tables) {
        // Swapping with an empty vector gives the storage back, which clear() need not do. The
        // count is reset with it so that it does not promise records that are gone.
        std::vector<std::uint8_t>().swap(table.records);
        table.count = 0;
    }
}

constexpr u32 kRaceStateDriving = 16;
constexpr u32 kManagerKind = 0x7D3874, kManagerStage = 0x7D3944;
constexpr std::size_t kMissionRecordBytes = 68, kMissionKind = 32;

// Whether the current mission record of the race pack is of kind 3.
bool mission_kind3(const NativeRuntimeContext& context) {
    // A missing pack, an index past its count or a field past its bytes all answer false, so the
    // caller then uses the reduced threshold.
    const RaceAssetPack* pack = context.start.race_pack;
    if (pack == nullptr) return false;
    const u32 index = driving::Bytes::load32(context.race.manager.g_83637c.data());
    if (index >= pack->count) return false;
    // Computed in 64 bits so that a large index cannot wrap around and pass the size test. For
    // index 2 the field lies 2 * 68 + 32 = 168 bytes after records_offset.
    const std::uint64_t at = pack->records_offset + std::uint64_t{kMissionRecordBytes} * index + kMissionKind;
    if (at + 4 > pack->bytes.size()) return false;
    return driving::Bytes::load32(pack->bytes.data() + at) == 3;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Starts a run from zero: control only adds to these counters, so points of an earlier run would
// otherwise carry over into the new total.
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

// The total and the points stay as they are, and init clears them for the next run. What goes here
// is the active marks and the storage of the course tables.
void native_race_variant8_destroy_4957a0(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    context.start.g_8361b4[0] = 0;
    context.race.manager.variant8_active = 0;
    release_course_tables(context);
    Variant8& v = variant8(context);
    v.goal_load_state = 1;
    v.spare_pair.fill(0);
}

void native_race_variant8_control_495790(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    Variant8& v = variant8(context);
    // Comes before the mode test so that the goal course call is made on every control call,
    // driving or not. A false answer ends the call without points.
    if (!native_goal_course_48b550(context, static_cast<u32>(goal_code(context)), 0, v.goal_load_state)) return;
    if (context.mode.current != kRaceStateDriving) return;
    if (race_over_state_450240(context.race.manager) != 0) return;
    const driving::Bytes car(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size());
    // The counter byte is taken as signed, so values from 0x80 up are negative and earn nothing.
    if (static_cast<std::int8_t>(car.sub(driving::car::rear_grip_counter, 1).data[0]) < 1) return;
    const float speed = (X87(car.f32(kCarSpeed)) * X87(216.72f)).stored();
    // Written as a negated comparison so that a NaN speed also leaves. The limit of 10 is reached
    // at about 0.0461 in the car's per-frame unit.
    if (!(speed > 10.0f)) return;
    // The threshold falls as the reference rises: a reference of 2.3 gives 318, and 3.3 gives
    // about 186.6. Without a kind 3 mission it is cut by 5 percent, so 318 becomes 302.1.
    float threshold =
        (((X87(native_race_variants(context).speed_reference) + X87(-2.3f)) * X87(-131.38678f)) + X87(318.0f)).stored();
    if (!mission_kind3(context)) threshold = (X87(threshold) * X87(0.95f)).stored();
    const u32 points = speed > threshold ? 2 : 1;
    const u32 kind = context.race.manager.state.u32(kManagerKind);
    const u32 stage = context.race.manager.state.u32(kManagerStage);
    // Kind 3 shares slot 0 with kind 0. A kind above 3 fits no slot and is left out of
    // kind_points, though its points still go into the total.
    const u32 k = kind == 3 ? 0 : kind;
    if (k < v.kind_points.size()) v.kind_points[k] += points;
    v.total += points;
    // Kind 3 is booked one stage further on: stage 2 goes to slot 3 for kind 3 and to slot 2 for
    // the other kinds.
    const u32 y = kind == 3 ? stage + 1 : stage;
    if (y < v.stage_points.size()) v.stage_points[y] += points;
}

bool native_race_variant_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack) {
    // The lambdas adapt the routines that take no matrix stack to one signature, so a single call
    // site, and a single try block, covers all six.
    void (*body)(NativeRuntimeContext&, driving::PcMatrixStack&) = nullptr;
    switch (routine) {
    case 0x495740: body = [](NativeRuntimeContext& c, driving::PcMatrixStack&) { native_race_variant8_init_495740(c); }; break;
    case 0x495790: body = [](NativeRuntimeContext& c, driving::PcMatrixStack&) { native_race_variant8_control_495790(c); }; break;
    case 0x4957A0: body = [](NativeRuntimeContext& c, driving::PcMatrixStack&) { native_race_variant8_destroy_4957a0(c); }; break;
    case 0x4B0400: body = [](NativeRuntimeContext& c, driving::PcMatrixStack&) { native_race_variant9_init_4b0400(c); }; break;
    case 0x4B0780: body = &native_race_variant9_control_4b0780; break;
    case 0x4B07A0: body = &native_race_variant9_destroy_4b07a0; break;
    // False means that the address belongs to neither variant and nothing ran. A routine that ran
    // and threw still answers true.
    default: return false;
    }
    try {
        body(context, stack);
    } catch (const std::exception& e) {
        NativeRaceVariants& records = native_race_variants(context);
        // Later failures are dropped so that the first one, which may have caused the rest, stays
        // readable.
        if (records.failed_routine == 0) {
            records.failed_routine = routine;
            records.failure = e.what();
        }
    }
    return true;
}

void native_race_variant8_stage_end_495610(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    Variant8& v = variant8(context);
    const i32 code = goal_code(context);
    // Goal codes leave the total untouched here, because native_race_variant8_goal_4956c0 ranks
    // that same total; only the per-kind points start again.
    if (code > 59) {
        clear_kind_points(v);
        return;
    }
    const u32 zero = 0;
    u32 result = 0;
    if (native_race_manager_call(context, 0x451350, &zero, 1, result, true) == 0)
        throw std::runtime_error("495610: 451350 refused");
    if (result == 1) race_set_flag2_44fef0(context.race.manager.state, 1);
    // Codes above 59 have already left, so it is a negative code, huge once unsigned, that fails
    // here before it can be turned into a table address.
    if (static_cast<u32>(code) >= 65) throw std::out_of_range("4483D0: record table outside the common save");
    driving::Bytes table = common_table(context, kStageTables + kStageTableBytes * static_cast<u32>(code), kStageTableBytes);
    const u32 place = insert_score(table, kStageEntryBytes, v.total);
    // A place of kEntries means that the total did not rank and there is no entry to fill. The 24
    // is the flags offset of the short stage entry.
    if (place < kEntries) fill_entry(context, table.sub(std::size_t{kStageEntryBytes} * place, kStageEntryBytes), v.total, 24);
    if (place == 0) native_race_variants(context).new_record = 1;
    // The total may be moved and cleared only now, after the table and the entry have taken their
    // copies.
    v.stage_points[0] = v.total;
    v.total = 0;
    clear_kind_points(v);
}

void native_race_variant8_goal_4956c0(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    Variant8& v = variant8(context);
    const i32 code = goal_code(context);
    if (code < 60) return;
    // Code 60 is table 0 and code 117 is table 57, the last one; 118 throws. Only the low byte
    // counts, so code 316 comes out at table 0 again.
    const u32 d = static_cast<u32>(code - 60) & 0xFF;
    if (d >= 58) throw std::out_of_range("448230: record table outside the common save");
    driving::Bytes table = common_table(context, kGoalTables + kGoalTableBytes * d, kGoalTableBytes);
    const u32 place = insert_score(table, kGoalEntryBytes, v.total);
    if (place == kEntries) return;
    if (place == 0) native_race_variants(context).new_record = 1;
    driving::Bytes entry = table.sub(std::size_t{kGoalEntryBytes} * place, kGoalEntryBytes);
    fill_entry(context, entry, v.total, 44);
    // Five words fill bytes 24 to 43, directly between the score and the flags at 44.
    for (std::size_t k = 0; k < 5; ++k) entry.put32(24 + 4 * k, v.stage_points[k]);
}

Variant9::Variant9() {
    using namespace VLR_UNITY_ID;
    set_block_word(kIndexWord, 0xFFFFFFFF);
    set_block_word(kTargetWord, 0xFFFFFFFF);
    // Covers six words, the last rank and the five stage ranks. 7 is the value they hold until a
    // race is finished.
    for (u32 a = kLastRank; a < kBlock + 32; a += 4) set_block_word(a, 7);
}

u32 Variant9::block_word(u32 address) const {
    // The lower bound is tested first because the unsigned difference would wrap below the block.
    // The highest offset allowed is 28, where a four-byte word still fits into 32 bytes.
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
    using namespace VLR_UNITY_ID;
    Variant9& v = variant9(context);
    // An index past the count only drops the selection; the target word keeps its earlier value.
    if (index >= v.count) {
        v.selected = 0;
        return;
    }
    const std::uint64_t address = std::uint64_t{v.records} + std::uint64_t{Variant9::kRecordBytes} * index;
    const std::uint64_t offset = address - Variant9::kImageBase;
    // The offset wraps when the address is below the image base, so the address test has to stand
    // first to keep the wrapped value out of the sum.
    if (address < Variant9::kImageBase || offset + Variant9::kRecordBytes > v.image.size())
        throw std::out_of_range("DaveZavovo record outside the file");
    v.selected = static_cast<u32>(address);
    const driving::Bytes record(v.image.data() + offset, Variant9::kRecordBytes);
    i32 target = static_cast<i32>(record.u32(24));
    // The stored -1 is replaced before it reaches the guest block, so readers of the target word
    // get a real course position.
    if (target == -1) target = layout_target(context);
    v.set_block_word(kTargetWord, static_cast<u32>(target));
    // The record's own target is used up by the selection. If it held 400, this selection sets 400
    // and a second selection of the same record finds -1 and takes the stage's target.
    record.put32(24, 0xFFFFFFFF);
}

// Answers by the guest address of the accessor. The result is one word, so a float goes back as
// its bits, a routine without a result answers 0 and an address not listed throws.
u32 native_race_attack_value(NativeRuntimeContext& context, u32 x86, const u32* args, u32 count) {
    using namespace VLR_UNITY_ID;
    const u32 state = context.race.manager.variant9_state;
    switch (x86) {
    case 0x4B00D0:
    case 0x4B00E0: {
        const NativeRaceManager& manager = context.race.manager;
        const std::optional<bool> answer =
            x86 == 0x4B00D0 ? race_attack_on_4b00d0(manager) : race_attack_running_4b00e0(manager);
        // An empty optional means that the answer is not known, which must not be passed on as a
        // plain no.
        if (!answer) throw std::runtime_error("8421C0 unknown");
        return *answer ? 1 : 0;
    }
    case 0x4B00F0: return variant9(context).block_word(kLastRank);
    case 0x4B0100: {
        const u32 stage = argument(args, count, 0);
        if (stage > 4) throw std::out_of_range("4B0100: stage outside 686260");
        return variant9(context).block_word(kStageRanks + 4 * stage);
    }
    case 0x4B0110: {
        // The second argument picks a group and the first counts within it: 2 in group 1 is record
        // 12 + 2 = 14. A group above 3 adds nothing, so the first argument is then the index
        // itself.
        static constexpr u32 kFirst[] = {0, 12, 21, 26};
        const u32 a0 = argument(args, count, 0), a1 = argument(args, count, 1);
        const u32 index = a0 + (a1 <= 3 ? kFirst[a1] : 0);
        // The index word is written even when select_record finds no such record, so a valid index
        // word does not prove that a record is selected.
        variant9(context).set_block_word(kIndexWord, index);
        select_record(context, index);
        return 0;
    }
    case 0x4B0190: return variant9(context).grade;
    case 0x4B01A0: {
        if (state != kRaceRunning) return 0;
        // While the race runs but active is clear, the caller's first argument goes back
        // unchanged, bits and all; the share below applies during the short active phase.
        if (variant9(context).active == 0) return argument(args, count, 0);
        static constexpr float kShare[] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
        const u32 rank = argument(args, count, 1) & 0xFF;
        if (rank > 6) throw std::out_of_range("4B01A0: rank outside 686274");
        const float speed = driving::Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size()).f32(kCarSpeed);
        // Scales the player's speed by rank: rank 0 gets 0.6 + 0.95 = 1.55 times the speed and
        // rank 6 gets 0.95 times.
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
    // Loading and destroying replace the image's storage, so a pointer passed here does not
    // outlive either of them; map again after a load. An empty image has no bytes to offer and is
    // left out.
    if (!v.image.empty()) memory.map(Variant9::kImageBase, v.image.data(), v.image.size());
}

// ---- race variant 9: the races of DaveZavovo.bin, one after another

namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kCarModel = 17;         // u8
using race_core_local::kCarPosition;  // i16, the course position
constexpr std::size_t kCarStageKey = 104;     // u32
constexpr std::size_t kCarValue = 606;        // u16
constexpr std::size_t kCarRank = 3126;        // u8
constexpr u32 kRacerNameText = 983;
constexpr std::uint64_t kRaceFileLimit = 1u << 20;
constexpr const char* kRaceFile = "Scripts/bin/DaveZavovo.bin";
constexpr const char* kRaceCategory = "DaveZavovo_Velora2Course_Races";
constexpr u32 kStartField = 20;
// Counted in control calls. Control lowers the countdown before it looks at the state, so the
// result shows on the 150th call after the finish.
constexpr i32 kResultCountdown = 150;

driving::Bytes player_car(NativeRuntimeContext& context) {
    return driving::Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size());
}

i32 player_position(NativeRuntimeContext& context) { return player_car(context).i16(kCarPosition); }

// The selected record's bytes inside the image.
driving::Bytes selected_record(Variant9& v) {
    const std::uint64_t offset = std::uint64_t{v.selected} - Variant9::kImageBase;
    // Also catches an empty selection, because 0 lies below the image base.
    if (v.selected < Variant9::kImageBase || offset + Variant9::kRecordBytes > v.image.size())
        throw std::out_of_range("DaveZavovo record outside the file");
    return driving::Bytes(v.image.data() + offset, Variant9::kRecordBytes);
}

RetailAssetStore* retail_store(NativeRuntimeContext& context) {
    if (context.frontend.retail_store != nullptr) return context.frontend.retail_store;
    return context.game_mode.retail_store;
}

// The message object's UI service, as the frontend's screens build theirs.
FrontendUiResources message_service(NativeRuntimeContext& context) {
    FrontendUiResources ui;
    ui.sprites = &context.frontend.sprites;
    // The service is built anew for every control call so that it carries the current frame's
    // seconds; what must last between calls is in Variant9's message_object.
    ui.step = context.frontend.frame_seconds;
    ui.sound = FrontendSoundHook{context.session.effect.user, context.session.effect.play};
    return ui;
}

bool message_call(FrontendUiResources& ui, Variant9& v, u32 routine, const u32* words, std::size_t count) {
    u32 result = 0;
    return ui.call(routine, driving::Bytes(v.message_object.data(), v.message_object.size()), words, count, result);
}

void print_load_failure(Variant9& v, const std::string& why) {
    // Control tries the load again on each call while it stays in state 2, and without this mark
    // the same line would be printed every time.
    if (v.failure_printed != 0) return;
    v.failure_printed = 1;
    std::fprintf(stderr, "[variant9] DaveZavovo.bin not loaded: %s\n", why.c_str());
}

// State 2: the race file into the image at 0x31000000. True once loaded; a
// read that fails prints once and is tried again on the next frame.
bool load_races(NativeRuntimeContext& context, Variant9& v) {
    RetailAssetStore* store = retail_store(context);
    if (store == nullptr) {
        print_load_failure(v, "no retail store");
        return false;
    }
    std::vector<std::uint8_t> file;
    std::string error;
    if (!retail_asset_read_relative(*store, kRaceFile, file, kRaceFileLimit, error)) {
        print_load_failure(v, error);
        return false;
    }
    // Unlike a failed read, a file with the wrong contents throws. The exception passes through
    // control before the state changes, so state 2 is tried again on the next call.
    variant9_load_races(v, file);
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Works on locals and touches the variant only after the last check, so a throw leaves the earlier
// image, records and count together as they were.
void variant9_load_races(Variant9& v, const std::vector<std::uint8_t>& file) {
    using namespace VLR_UNITY_ID;
    driving::PcRelocCategoryBlobR077 blob;
    std::vector<std::uint8_t> image;
    if (!driving::course_reloc_blob_open_r077(file.data(), file.size(), blob) ||
        !pc_relocate_blob(file, Variant9::kImageBase, image))
        throw std::runtime_error("4F12A0: DaveZavovo.bin is not a category file");
    u32 records = 0, count = 0;
    if (const std::uint8_t* first = driving::runtime_category_records_4f1a90(kRaceCategory, blob)) {
        // The lookup runs on the unrelocated file and the pointer it gives is turned into an
        // offset, which is then used for the relocated copy.
        const std::uint64_t offset = static_cast<std::uint64_t>(first - file.data());
        const std::int32_t n = static_cast<std::int32_t>(driving::runtime_category_count_4f1ba0(kRaceCategory, blob));
        // A negative count is treated as no records, which keeps it from becoming a huge unsigned
        // number in the size test.
        count = n > 0 ? static_cast<u32>(n) : 0;
        if (offset + std::uint64_t{Variant9::kRecordBytes} * count > image.size())
            throw std::runtime_error("4F1BA0: DaveZavovo records outside the file");
        // Kept as a guest address, not a host pointer: an offset of 64 becomes 0x31000040. A value
        // of 0 means that the category was not found.
        records = Variant9::kImageBase + static_cast<u32>(offset);
    }
    v.image = std::move(image);
    v.records = records;
    v.count = records != 0 ? count : 0;
}

namespace {
namespace VLR_UNITY_ID {

// The view the racer set-up reads a race record through: the image, then
// the executable's read-only ranges.
PcAddressView race_view(const Variant9& v) {
    // The view points into the variant's image without owning it, so it must be dropped before the
    // image is replaced.
    PcAddressView view;
    view.add(Variant9::kImageBase, v.image.data(), v.image.size());
    view.add_exe();
    return view;
}

void set_up_racers(NativeRuntimeContext& context, Variant9& v) {
    const driving::Bytes car = player_car(context);
    const PcAddressView view = race_view(v);
    RacerSetupServices services;
    // Points to a local view, which is enough because the setup call ends before this function
    // does.
    services.records = &view;
    services.player_flag = 1;
    services.player_model = car.data[kCarModel];
    services.player_value = car.u16(kCarValue);
    // The target comes from the guest block because select_record has already overwritten the
    // record's own field with -1.
    services.base_value = v.block_word(kTargetWord);
    services.flag_byte = context.race.manager.g_836374[0];
    if (const FrontendTextTable* texts = context.session.text_table)
        if (const char* name = texts->get(kRacerNameText)) services.name_prefix = name;
    RacerSetupState& state = context.mission_events.racer_setup;
    if (!racer_setup_47cf40(state, services, v.selected, true))
        throw std::runtime_error("47CF40: racer setup stopped at " + std::to_string(services.stop_address));
    // Set after a successful setup only, so a failed one leaves the manager's earlier word in
    // place.
    context.race.manager.racer_word = state.record_address;
}

// The grade moves by the rank of a finished race: up for a win (or a place
// in the first two while the grade is at most 1), down for a rank of 4 or
// better otherwise.
u32 next_grade(u32 grade, u32 rank) {
    // From grade 1 a second place leads to 2; from grade 2 the same second place leads back to 1.
    // Rank 5 or worse changes nothing, and grade 0 does not go lower.
    if (grade > 1 ? rank == 1 : rank < 3) return grade + 1;
    if (rank <= 4 && grade != 0) return grade - 1;
    return grade;
}

void finish_race(NativeRuntimeContext& context, Variant9& v, driving::PcMatrixStack& stack) {
    const driving::Bytes car = player_car(context);
    const u32 rank = car.data[kCarRank];
    // The race at index 0 leaves the grade as it is; it starts to move with the later ones.
    if (v.block_word(kIndexWord) != 0) v.grade = next_grade(v.grade, rank);
    PcRaceMemory& memory = native_race_area_memory(context, nullptr, true);
    // The car holds a key, not a stage number; the area manager's lookup turns it into the stage
    // whose rank word is written.
    const u32 stage = race_area_value_44c940(memory, car.u32(kCarStageKey));
    if (stage > 4) throw std::out_of_range("4B0590: stage rank outside 686260");
    v.set_block_word(kStageRanks + 4 * stage, rank);
    v.set_block_word(kLastRank, rank);
    racers_release_47da40(context, stack);
    v.selected = 0;
    // State 6 holds the result back until the countdown is over. The selection is already empty by
    // then, so the next race needs a new one.
    if (static_cast<i32>(v.block_word(kIndexWord)) < 10) {
        context.race.manager.variant9_state = 6;
        v.countdown = kResultCountdown;
    } else {
        v.set_block_word(kIndexWord, 3);
    }
}

void show_result(NativeRuntimeContext& context, Variant9& v, FrontendUiResources& ui) {
    // Messages exist for grades 1 to 3, which map to 0x2B0040 to 0x2B0042. Any other grade ends
    // the race without one.
    if (v.grade < 1 || v.grade > 3) return;
    const u32 message = 0x2B003F + v.grade;
    // The call takes plain words, so the float arguments are handed over as their bit patterns.
    const u32 zero = std::bit_cast<u32>(0.0f), one = std::bit_cast<u32>(1.0f);
    const u32 words[11] = {message, 0xFFFFFFFF, 0xFFFFFFFF, 10, 3, zero, zero, one, one, one, zero};
    if (!message_call(ui, v, 0x465860, words, 11) || !message_call(ui, v, 0x465970, nullptr, 0))
        throw std::runtime_error("4B01E0: message resource refused");
    (void)context;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void native_race_variant9_init_4b0400(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    Variant9& v = variant9(context);
    v.active = 0;
    v.records = 0;
    v.count = 0;
    v.selected = 0;
    v.grade = 0;
    // Control moves state 1 on to 2 in its first call, so the file is loaded on the second call
    // and not during init.
    context.race.manager.variant9_state = 1;
    context.race.manager.variant9_known = 1;
    v.set_block_word(kIndexWord, 0xFFFFFFFF);
    for (u32 a = kLastRank; a < Variant9::kBlock + 32; a += 4) v.set_block_word(a, 7);
    context.frontend.event.race_variant = 9;
}

void native_race_variant9_destroy_4b07a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    Variant9& v = variant9(context);
    u32& state = context.race.manager.variant9_state;
    // Has to come before the state is cleared: state is a reference to the manager's field, and
    // the test would fail afterwards.
    if (state == kRaceRunning) racers_release_47da40(context, stack);
    state = 0;
    context.race.manager.variant9_known = 1;
    v.selected = 0;
    v.records = 0;
    v.count = 0;
    v.set_block_word(kIndexWord, 0xFFFFFFFF);
    release_course_tables(context);
    // Frees the image after selected and records have been zeroed, so no kept guest address refers
    // to it any more.
    std::vector<std::uint8_t>().swap(v.image);
    v.grade = 0;
    v.active = 0;
}

void native_race_variant9_control_4b0780(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    Variant9& v = variant9(context);
    // Runs ahead of the state switch in every state, which the waiting times set in states 4 and 6
    // rely on.
    if (v.countdown > 0) --v.countdown;
    FrontendUiResources ui = message_service(context);
    // The message object is prepared once and then kept with the variant; the 0x4659F0 call below
    // is made on every control call.
    if (v.message_ready == 0) {
        message_call(ui, v, 0x465160, nullptr, 0);
        v.message_ready = 1;
    }
    if (!message_call(ui, v, 0x4659F0, nullptr, 0)) throw std::runtime_error("4659F0: message resource refused");

    u32& state = context.race.manager.variant9_state;
    switch (state) {
    case 1: state = 2; break;
    case 2: {
        const bool loaded = load_races(context, v);
        if (loaded) state = 3;
        // Done after a failed read too. The count is still 0 then if nothing was loaded before, so
        // nothing is selected while the load is repeated.
        v.set_block_word(kIndexWord, 0);
        if (v.count != 0)
            select_record(context, 0);
        else
            v.selected = 0;
        break;
    }
    case 3:
        // Waits for both a selection and a player position of at least 1. After a finished race
        // the selection is empty, so the machine rests here until 0x4B0110 picks a record.
        if (v.selected == 0 || player_position(context) < 1) break;
        set_up_racers(context, v);
        if (!native_race_traffic_hook(context, 0x47D8B0, stack))
            throw std::runtime_error("47D8B0 not run by the traffic module");
        // The state moves on only after both steps have worked; if one throws, the next control
        // call begins again with the racer setup.
        state = 4;
        break;
    case 4: {
        const i32 start = static_cast<i32>(selected_record(v).u32(kStartField));
        // The race starts seven positions ahead of its start field, which counts as at least 17: a
        // start of 40 triggers at 33, and a start of 5 at 10.
        if (player_position(context) < std::max(start, 17) - 7) break;
        if (!native_race_traffic_hook(context, 0x4B0330, stack))
            throw std::runtime_error("4B0330 not run by the traffic module");
        // Keeps active set until the next control call. From 0 this makes 1; the next call lowers
        // it to 0 at the top and state 5 then clears active.
        v.countdown += 1;
        state = kRaceRunning;
        v.active = 1;
        break;
    }
    case kRaceRunning:
        if (player_position(context) >= static_cast<i32>(v.block_word(kTargetWord))) finish_race(context, v, stack);
        if (v.countdown == 0) v.active = 0;
        break;
    case 6:
        if (v.countdown > 0) break;
        show_result(context, v, ui);
        // Reached after the message was accepted. A refusal throws first and leaves state 6, so
        // the message is tried again on the next call.
        state = 3;
        break;
    default: break;
    }
}

}  // namespace velora::platform
