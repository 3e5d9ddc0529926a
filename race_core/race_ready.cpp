// Two answers of the player car's common step that read outside bytes: the
// LAN race's ready flag from the Races view (0x4963E0) and the leader's
// reference position over the network cars' records (0x456BB0).
#include <array>
#include <cstdint>
#include <stdexcept>

#include "network/pc_network_services.h"
#include "race_core/player_car_runner.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/race_state.h"

namespace velora::platform {

using driving::Bytes;
using u32 = std::uint32_t;

bool race_ready_4963e0(NativeRuntimeContext& context) {
    const u32 mode = context.frontend.event.race_variant;
    if (mode != 4) return false;
    const u32 record = context.mission_events.network_record;
    if (record != 0) {
        const std::uint64_t flag = std::uint64_t{record} + 16;
        if (flag < 0x84A208 || flag + 4 > 0x84AA00) throw std::out_of_range("4963E0 network record outside 84A208..");
        // The race end keeps no mirror of its LAN records yet: as with no
        // race-end state.
        return false;
    }
    const std::int32_t index = context.scene_world.start_words.mission_race_index;
    const NativeRacesRelocation& races = context.races;
    if (index < 0 || races.view_ready != 1) return false;
    u32 offset = 0;
    if (!races.view.u32(0x30000000 + 24, offset)) return false;
    const std::uint64_t address =
        std::uint64_t{0x30000000} + offset + 68 * static_cast<std::uint64_t>(index) + 16;
    u32 flag = 0;
    if (address > 0xFFFFFFFCu || !races.view.u32(static_cast<u32>(address), flag))
        throw std::out_of_range("4963E0 record outside the Races view");
    return driving::pc_race_ready_4963e0(mode, flag != 0, 1) != 0;
}

std::uint16_t reference_position_456bb0(RaceCarWorld& world, u32 network_frame) {
    const Bytes block(world.car_block_7de418.data(), world.car_block_7de418.size());
    const u32 count = block.u32(0);
    if (count == 0) return 0;
    // One 12-byte peer view per record that can fit the block, from the
    // network memory; a record past the block raises the view error before
    // its peer is needed.
    constexpr u32 kMostRecords = 77;
    const u32 n = count < kMostRecords ? count : kMostRecords;
    std::array<std::array<std::uint8_t, 12>, kMostRecords> peers{};
    std::array<Bytes, kMostRecords> views{};
    for (u32 i = 0; i < n; ++i) {
        const std::uint64_t at = 4 + 108 * std::uint64_t{i};
        if (at + 4 <= block.size) {
            const u32 peer = block.u32(static_cast<std::size_t>(at));
            for (u32 k = 0; k < 12; ++k) peers[i][k] = native_network_u8(peer + k);
        }
        views[i] = Bytes(peers[i].data(), 12);
    }
    return driving::pc_reference_course_position_456bb0(block, views.data(), n, network_frame,
                                                        native_network_u8(0x850B04));
}

}  // namespace velora::platform
