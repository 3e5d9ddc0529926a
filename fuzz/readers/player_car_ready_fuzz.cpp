// The handicap child's two race-entry inputs over any bytes: the first 16
// bytes give the mode word, the race index, the network record address and
// the network frame; the next two bytes the length of the network block's
// part (the rest of the block stays zero); what follows the network part is
// the Races view's bytes at 0x30000000.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "race_core/player_car_runner.h"
#include "runtime/native_runtime_context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 18) return 0;
    std::uint32_t mode, record, frame;
    std::int32_t index;
    std::memcpy(&mode, data, 4);
    std::memcpy(&index, data + 4, 4);
    std::memcpy(&record, data + 8, 4);
    std::memcpy(&frame, data + 12, 4);
    const std::size_t network = std::min<std::size_t>(data[16] | data[17] << 8, size - 18);
    static auto context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    c.frontend.event.race_variant = mode & 7;
    c.scene_world.start_words.mission_race_index = index;
    c.mission_events.network_record = record;
    c.race.car_world.car_block_7de418.fill(0);
    std::memcpy(c.race.car_world.car_block_7de418.data(), data + 18, std::min<std::size_t>(network, 8192));
    std::vector<std::uint8_t> races(data + 18 + network, data + size);
    c.races.view = PcAddressView{};
    c.races.view.add(0x30000000, races.empty() ? nullptr : races.data(), races.size());
    c.races.view_ready = (mode >> 8) & 1;
    try {
        (void)race_ready_4963e0(c);
    } catch (const std::exception&) {
    }
    try {
        (void)reference_position_456bb0(c.race.car_world, frame);
    } catch (const std::exception&) {
    }
    return 0;
}
