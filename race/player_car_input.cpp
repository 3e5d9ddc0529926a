/*
 * Fills the car work's steering and pedal fields from one frame's input, letting a blocked mode
 * win over the time-up counter and that over the pad; the rank lookup below shares no state with
 * it.
 */
#include "race/player_car_input.h"

#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

constexpr std::size_t kSteeringWord = 514;
constexpr std::size_t kAccelerator = 52;
constexpr std::size_t kBrake = 56;
constexpr std::size_t kForcedBraking = 760;
constexpr std::size_t kTimeUpCounter = 3408;

void put_u8(Bytes view, std::size_t offset, std::uint8_t value) { view.sub(offset, 1).data[0] = value; }

}  // namespace

void operation_input_49fad0(Bytes car_work, const PcOperationInputInputs& inputs) {
    // The furthest field read is the 16-bit counter at 3408, which ends at 3410.
    car_work.require(3410);
    // Modes 13, 15 and 18 (the bits of 0x4A000) drive nothing.
    if (inputs.mode < 32 && ((0x4A000u >> inputs.mode) & 1u) != 0) {
        put_u8(car_work, kSteeringWord, 0);
        put_u8(car_work, kSteeringWord + 1, 0);
        car_work.put32(kAccelerator, 0);
        car_work.put32(kBrake, 0);
        return;
    }
    // From 121 up, full brake replaces the pedals, while the steering word keeps its last value.
    if (car_work.i16(kTimeUpCounter) >= 121) {
        car_work.put32(kAccelerator, 0);
        car_work.put32(kBrake, 255);
        return;
    }
    car_work.puti(kAccelerator, inputs.accelerator);
    car_work.puti(kBrake, car_work.f32(kForcedBraking) > 0.0f ? 255 : inputs.brake);
    put_u8(car_work, kSteeringWord, 0);
    // The steering goes in the high byte, scaling it by 256 as a little-endian word: 64 gives
    // 0x4000, -1 gives 0xFF00.
    put_u8(car_work, kSteeringWord + 1, static_cast<std::uint8_t>(static_cast<std::uint32_t>(inputs.steering)));
}

std::uint8_t rank_provider_gateway_45a2b0(std::uint8_t position, const PcRankProviderServices& services) {
    if (services.mode != 16) return services.table.sub(position, 1).data[0];
    if (services.kind != 3 && services.kind != 4) return 0;
    if (services.callback == nullptr) {
        service_hole("rank_provider_gateway_45a2b0", "services.callback");
        return 0;
    }
    return static_cast<std::uint8_t>(services.callback(services.user, 0x45A2B0, position));
}

}  // namespace velora::driving
