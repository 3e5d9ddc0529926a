// The layout records and colour lists of the car models, bound from the
// installed executable, and the matrix angles the car code shares.
#include "install/exe_image.h"
#include "render/pc_vehicle_draw.h"

#include <cstring>
#include <stdexcept>

namespace velora::platform {

const std::uint8_t* EmbeddedVehicleLayouts = nullptr;
std::array<std::uint32_t, kVehicleLayoutCount> EmbeddedVehicleColourIds{};

void bind_embedded_vehicle_draw_tables() {
    // The builders index the records directly, so a table that does not
    // name 30 back-to-back records would send them into foreign bytes.
    for (std::uint32_t i = 0; i < kVehicleLayoutCount; ++i) {
        if (exe_image_u32(kVehicleLayoutTable + 4 * i) != kVehicleLayouts + kVehicleLayoutBytes * i)
            throw std::runtime_error("vehicle layout table is not consecutive");
    }
    EmbeddedVehicleLayouts = exe_image_bytes(kVehicleLayouts, kVehicleLayoutBytes * kVehicleLayoutCount);
    const std::uint8_t* colours = exe_image_bytes(kVehicleColourIds, 4 * kVehicleLayoutCount);
    for (std::uint32_t i = 0; i < kVehicleLayoutCount; ++i)
        EmbeddedVehicleColourIds[i] = driving::Bytes::load32(colours + 4 * i);
}

namespace {
const ExeBind bind_vehicle_draw_tables(&bind_embedded_vehicle_draw_tables);

// The layouts are the image's own bytes: unbound again when it goes.
void forget_embedded_vehicle_draw_tables() {
    EmbeddedVehicleLayouts = nullptr;
    EmbeddedVehicleColourIds.fill(0);
}
struct VehicleDrawDrop {
    VehicleDrawDrop() { exe_image_on_drop(forget_embedded_vehicle_draw_tables); }
} const vehicle_draw_drop;
}  // namespace

}  // namespace velora::platform
