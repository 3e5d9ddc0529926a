#include "race_core/race_variants.h"

#include <bit>
#include <map>
#include <stdexcept>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "runtime/native_runtime_context.h"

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

std::map<const NativeRuntimeContext*, Variant8>& variant8_records() {
    static std::map<const NativeRuntimeContext*, Variant8> records;
    return records;
}
std::map<const NativeRuntimeContext*, Variant9>& variant9_records() {
    static std::map<const NativeRuntimeContext*, Variant9> records;
    return records;
}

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

}  // namespace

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

Variant8& variant8(NativeRuntimeContext& context) { return variant8_records()[&context]; }
Variant9& variant9(NativeRuntimeContext& context) { return variant9_records()[&context]; }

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
