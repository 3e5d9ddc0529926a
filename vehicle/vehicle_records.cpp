#include "vehicle/vehicle_records.h"

namespace velora::driving {

std::array<Bytes, 4> embedded_wheels(Bytes physical_work) {
    // Refused before any view is built: the blocks end at 1,576.
    physical_work.require(kWheelsOffset + 4 * kWheelBytes);
    return {physical_work.sub(kWheelsOffset, kWheelBytes), physical_work.sub(kWheelsOffset + kWheelBytes, kWheelBytes),
            physical_work.sub(kWheelsOffset + 2 * kWheelBytes, kWheelBytes),
            physical_work.sub(kWheelsOffset + 3 * kWheelBytes, kWheelBytes)};
}

float ass_get_press_down(const SuspensionTuning& tuning) { return tuning.press_down; }

}  // namespace velora::driving
