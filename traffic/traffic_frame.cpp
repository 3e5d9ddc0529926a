// The routine frame: calls by x86 address and the scratch stack.
#include "traffic/traffic_frame.h"

#include <bit>
#include <cstdio>

#include "bridge/fresh_blocks.h"
#include "install/embedded_exe_ranges.h"

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {

std::string refusal_text(u32 address, const std::string& text) {
    char head[16];
    std::snprintf(head, sizeof head, "PC %X: ", address);
    return head + text;
}

}  // namespace VLR_UNITY_ID
}  // namespace

TrafficUnported::TrafficUnported(u32 x86, const std::string& text)
    : std::runtime_error(VLR_UNITY_ID::refusal_text(x86, text)), address(x86) {}

u32 T::call(u32 x86, std::initializer_list<u32> args, u32 ecx, u32 further) {
    return call(x86, args.begin(), args.size(), ecx, further);
}

u32 T::call(u32 x86, const u32* args, std::size_t count, u32 ecx, u32) {
    if (count > 12) throw std::logic_error("race traffic: too many PC call arguments");
    PcRaceCall c;
    c.address = x86;
    c.eax = 0;
    c.ecx = ecx;
    c.count = static_cast<u32>(count);
    for (std::size_t i = 0; i < count; ++i) c.args[i] = args[i];
    if (!context->service) throw std::logic_error("race traffic: no service for PC call");
    return context->service(c);
}

float T::image_f32(u32 address) const {
    if (memory->find(address, 4) == nullptr)
        if (const EmbeddedExeRange* r = image_range_covering(address, 4))
            return std::bit_cast<float>(driving::Bytes::load32(r->bytes + (address - r->address)));
    return memory->f32(address);
}

u32 T::image_u32(u32 address) const { return std::bit_cast<u32>(image_f32(address)); }

std::uint16_t T::image_u16(u32 address) const {
    if (memory->find(address, 2) == nullptr)
        if (const EmbeddedExeRange* r = image_range_covering(address, 2))
            return static_cast<std::uint16_t>(r->bytes[address - r->address] |
                                              (r->bytes[address - r->address + 1] << 8));
    return memory->u16(address);
}

u32 T::reserve(u32 n) {
    const u32 next = scratch - n;
    scratch = next & ~u32{15};
    if (next < kScratchFloor) throw std::logic_error("race traffic: scratch stack overflow");
    // The block keeps what the last frame left, as the game's stack does;
    // a rig's frame pattern, where one is set, makes it the same stale byte
    // the translation's fresh frame holds (bridge/fresh_blocks.h).
    if (const std::uint8_t fill = fresh_frame_fill(); fill != 0 && memory->find(scratch, n) != nullptr)
        std::memset(memory->at(scratch, n, true), fill, n);
    return scratch;
}

}  // namespace velora::platform::traffic_module
