/*
 * Copies a draw's bytes and current state into the record before it can fail, so even a draw that
 * throws is kept.
 */
#include "minimal_device.h"

#include <stdexcept>

namespace velora::test_support {

void RecordingDevice::draw_primitive_up(std::uint32_t type, std::uint32_t count, const void* vertices,
                                        std::uint32_t stride) {
    Draw d;
    d.type = type;
    d.count = count;
    d.stride = stride;
    d.fvf = fvf();
    d.lighting = get_render_state(137);
    // Type 4 takes three vertices a primitive, other types count + 2: a strip of 2 copies 4.
    const std::size_t emitted = type == 4 ? std::size_t{count} * 3 : std::size_t{count} + 2;
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    d.bytes.assign(bytes, bytes + emitted * stride);
    draws.push_back(std::move(d));
    if (fail_draw) throw std::runtime_error("draw failed");
}

}  // namespace velora::test_support
