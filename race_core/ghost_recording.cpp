#include "race_core/ghost_recording.h"

#include <stdexcept>

#include "race/race_ghosts.h"
#include "race_core/race_core_local.h"

namespace velora::driving {

namespace {

namespace VLR_UNITY_ID {
using race_core_local::byte_at;
using race_core_local::put16;

void put_byte(Bytes b, std::size_t offset, std::uint8_t v) { b.sub(offset, 1).data[0] = v; }
}  // namespace VLR_UNITY_ID
}  // namespace

void ghost_route_frame(Bytes car, Bytes inputs, Bytes state) {
    using namespace VLR_UNITY_ID;
    const std::uint32_t mode = inputs.u32(0);
    if (mode != 16 && mode != 18) return;
    const bool session = byte_at(inputs, 8) == 1 && (byte_at(inputs, 9) & 1) != 0 && inputs.u32(12) == 4;
    if (inputs.u32(4) != 7 && !session) return;
    if (inputs.i16(16) <= 60) {
        put_byte(state, 14, 1);
        if ((byte_at(inputs, 18) & 0xF) == 0) {
            put_byte(state, 20, 1);
            state.put32(16, inputs.i32(20) < 60 ? 1u : 0u);
        }
        return;
    }
    state.put32(0, 288);
    state.put32(4, 288);
    state.put32(8, 0);
    put_byte(state, 12, byte_at(car, 17));
    put_byte(state, 13, byte_at(car, 18));
}

namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kGhostSlotBytes = 4052;

Bytes ghost_slot(Bytes records, std::int32_t t) {
    if (t < 0) throw std::out_of_range("platform ghost record slot");
    return records.sub(kGhostSlotBytes * static_cast<std::size_t>(t), kGhostSlotBytes);
}

void ghost_common_write(Bytes records, Bytes words, Bytes entries, Bytes state, std::int32_t t, std::int32_t k) {
    const Bytes slot = ghost_slot(records, t);
    const std::size_t ti = static_cast<std::size_t>(t);
    if (state.u32(0) == 1) {
        const char tag[4] = {'Q', 'H', 'O', 'T'};
        for (std::size_t i = 0; i < 4; ++i) slot.data[i] = static_cast<std::uint8_t>(tag[i]);
        slot.put32(12, state.u32(4));
        slot.put32(4, words.u32(4 * ti));
    }
    const Bytes entry = entries.sub(16 * ti, 16);
    slot.put32(20, entry.u32(0));
    slot.put32(24, entry.u32(4));
    slot.put32(28, entry.u32(8));
    slot.put32(32, words.u32(4 * ti));
    if (t == k) slot.put32(28, words.u32(4 * ti));
    state.put32(0, 1);
    state.put32(4, 0);
    state.put32(8, 0);
    for (std::size_t o : {12u, 16u, 20u}) state.put32(o, 0xC7C34FFFu);
    put16(state, 24, 0);
}

}  // namespace VLR_UNITY_ID
}  // namespace

void record_player_frame(Bytes car, Bytes records, Bytes words, Bytes entries, Bytes inputs, Bytes state) {
    using namespace VLR_UNITY_ID;
    const std::int32_t s = inputs.i32(0);
    const std::int32_t k = byte_at(inputs, 24) != 0 ? 14 : 4;
    if (inputs.u32(4) != 16 || inputs.u32(8) != 0) return;
    if ((inputs.u32(16) & 4) != 0) {
        ghost_slot(records, s).put32(8, inputs.u32(20));
        ghost_common_write(records, words, entries, state, s, k);
        return;
    }
    if ((byte_at(inputs, 12) & 1) != 0) {
        const Bytes slot = ghost_slot(records, s);
        if (s == k) slot.put32(16, inputs.u32(28));
        put_byte(slot, 47, byte_at(car, 104));
        ghost_common_write(records, words, entries, state, s - 1, k);
    }
    if (inputs.i16(26) <= 60) {
        put_byte(state, 26, 1);
        put_byte(state, 28, 1);
    } else {
        put_byte(state, 27, 1);
    }
}

}  // namespace velora::driving

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// The ghost record the race records into (u32 0x7F9228) and the recorded-car
// slot bound for the race (u32 0x810124), in the runtime's blocks.
constexpr std::uint32_t kRecordingGhost = 0x7F9228;
constexpr std::uint32_t kBoundSlot = 0x810124;

std::uint32_t block_word(const std::uint8_t* block, std::uint32_t base, std::uint32_t address) {
    return driving::Bytes::load32(block + (address - base));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The entries create the ghost runtime (their callers rely on it existing
// afterwards). With no recording and no bound slot there is nothing to write,
// which is every race of this build; once one is bound, the frame's words
// that the steps read are not gathered here, so the entry reports itself
// unported instead of dropping the packet unseen.
bool native_ghost_record_4671d0(NativeRuntimeContext& context, driving::PcMatrixStack&) {
    using namespace VLR_UNITY_ID;
    NativeGhostRuntime& runtime = native_race_ghosts(context);
    if (block_word(runtime.ghost.data(), NativeGhostRuntime::kGhostBase, kRecordingGhost) == 0) return true;
    return runtime.latch(GhostUnported(0x4671D0));
}

bool native_records_player_47f780(NativeRuntimeContext& context, driving::PcMatrixStack&) {
    using namespace VLR_UNITY_ID;
    NativeGhostRuntime& runtime = native_race_ghosts(context);
    if (block_word(runtime.records.data(), NativeGhostRuntime::kRecordsBase, kBoundSlot) == 0) return true;
    return runtime.latch(GhostUnported(0x47F780));
}

}  // namespace velora::platform
