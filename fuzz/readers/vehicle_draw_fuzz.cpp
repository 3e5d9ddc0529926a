// Car draw lists over arbitrary layout records and car works: byte 0 picks
// the builder (low two bits), the layout index (next five bits) and the
// mode; then come the 30 layout records (8,880 bytes), the car work (4,336
// bytes) and the physical work (1,384 bytes), each cut short when the input
// ends, so short views are reached too. The builders may refuse with a
// standard exception; nothing may read or write outside the views, and the
// matrix stack stays inside its arena.
#include "render/pc_vehicle_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

std::vector<std::uint8_t> take(const std::uint8_t*& data, std::size_t& size, std::size_t want) {
    const std::size_t n = std::min(size, want);
    std::vector<std::uint8_t> out(data, data + n);
    data += n;
    size -= n;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    std::vector<std::uint8_t> layouts = take(data, size, kVehicleLayoutBytes * kVehicleLayoutCount);
    layouts.resize(kVehicleLayoutBytes * kVehicleLayoutCount, 0xFF);
    std::vector<std::uint8_t> car = take(data, size, 4336);
    std::vector<std::uint8_t> physical = take(data, size, 1384);
    EmbeddedVehicleLayouts = layouts.data();
    for (std::uint32_t i = 0; i < kVehicleLayoutCount; ++i) EmbeddedVehicleColourIds[i] = 0x1000 + i;

    std::vector<std::uint8_t> arena(4096, 0);
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.limit = 64;
    velora::driving::pc_matrix_identity(stack);

    const Bytes car_view(car.empty() ? nullptr : car.data(), car.size());
    const Bytes physical_view(physical.empty() ? nullptr : physical.data(), physical.size());
    const std::uint32_t layout = (pick >> 2) & 31;
    const std::int32_t mode = static_cast<std::int32_t>(pick >> 7) - 1;
    PcVehicleDrawList list;
    try {
        switch (pick & 3) {
            case 0: vehicle_model_draw_46ae70({car_view, layout, 0, physical_view, mode}, stack, list); break;
            case 1: vehicle_select_model_draw_46a560({car_view, layout, 0, physical_view, mode}, stack, list); break;
            case 2: vehicle_race_model_draw_469600({car_view, layout, 0, physical_view}, stack, list); break;
            default: vehicle_ending_model_draw_469ff0(car_view, static_cast<std::int32_t>(layout), stack, list); break;
        }
    } catch (const std::exception&) {
    }
    for (const PcVehicleDrawCall& c : list)
        if (c.count > 6) std::abort();
    EmbeddedVehicleLayouts = nullptr;
    return 0;
}
