// Course tables of one lane from the input, then the network-car set's
// course routines over them: the course placement, the road height in plane
// and spline modes, the road info of a placement and the four neighbour
// lookups. Input: a 32-byte head (probe, lane hint, polygon, grid entry,
// placement length index and route code), then the lane's polygon records,
// corner normals, kinds, section table, run table, header and area lists,
// each a small block of its own, so every loop over them meets the end of a
// mapping within a few steps. The same tables stand for lanes 0 and 2. A
// bad table may only fault (latched by the traffic runtime as any fault);
// nothing outside the mapped blocks is touched and the work is bounded.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network_cars/network_cars_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kLane = 0x0E000000, kData = 0x0C000000, kSlots = 0x0D000000, kGrid = 0x0E100000;
// Guest address and size of each lane block, in the input's order.
constexpr std::array<std::array<u32, 2>, 7> kBlocks = {{{kLane, 1024},           // polygons: 16
                                                         {kLane + 0x1000, 768},  // normals
                                                         {kLane + 0x2000, 16},   // kinds
                                                         {kLane + 0x3000, 64},   // sections: 32
                                                         {kLane + 0x4000, 64},   // runs: 16
                                                         {kLane + 0x5000, 64},   // header
                                                         {kLane + 0x6000, 64}}};  // area lists
constexpr std::array<u32, 7> kTables = {0x780110, 0x780120, 0x780100, 0x780228, 0x780218, 0x780140, 0x7801F8};

std::uint32_t head_word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    return v;
}

struct Run {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x300, 0);
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> small = std::vector<std::uint8_t>(0x10, 0);
    TranslatedModule module = network_cars_module(nullptr, nullptr);
    PcCallService service;

    u32 block(u32 guest, u32 size) {
        blocks.emplace_back(size, 0);
        memory.map(guest, blocks.back().data(), size);
        return guest;
    }
    static void putf(std::vector<std::uint8_t>& b, u32 at, float v) { std::memcpy(b.data() + at, &v, 4); }

    Run() {
        block(0x780100, 0x160);
        block(0x89B560, 0x20);
        block(kSlots, 64 * 64);
        block(kData, 0x400);
        block(0x7D2D00, 0x600);
        block(kGrid, 0x20000);
        block(kGuestStackBase, kGuestStackSize);
        putf(image, 0x64, 0.5f);
        putf(image, 0x6C, 1.0f);
        putf(image, 0xB0, 2.0f);
        putf(image, 0x254, 9.58738e-05f);
        putf(image, 0x260, 1.5707964f);
        putf(image, 0x2A4, 3.0f);
        const double floor = 0.0001;
        std::memcpy(image.data() + 0x2A8, &floor, 8);
        putf(image, 0x2C0, 10430.378f);
        memory.map_const(0x628000, image.data(), image.size());
        putf(course, 0x00, 3072.0f);
        putf(course, 0x04, 1.01f);
        putf(course, 0x08, -0.01f);
        putf(course, 0x0C, 1.001f);
        putf(course, 0x10, -0.001f);
        putf(course, 0x14, 1e-5f);
        putf(course, 0x1C, 3.4028235e38f);
        putf(course, 0x20, -123.5f);
        memory.map_const(0x599420, course.data(), course.size());
        memory.map_const(0x619A30, small.data(), small.size());
        block(0x5C1D40, 4);
        memory.putf(0x5C1D40, -3.0f);
        block(0x67D94C, 8);
        memory.putf(0x67D94C, 0.5f), memory.putf(0x67D950, 0.25f);
        memory.put32(0x89B564, kSlots);
        memory.put32(0x89B56C, 64);
        memory.put32(0x780238, 16);
        for (u32 i = 0; i < 16; i += 5) memory.putf(0x7D2DA0 + 4 * i, 1.0f), memory.putf(0x7D3190 + 4 * i, 1.0f);
        module.code_data = nullptr;
        service = [](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x44BEA0: return 0x7D2DA0;
            case 0x44BEC0: return 0x7D3190;
            case 0x44BED0: return c.args[0] == 0 ? 0x7D2DA0u : 0x7D3190u;
            case 0x43D390:
            case 0x44BDD0:
            case 0x44BE00:
            case 0x450560:
            case 0x44C940:
            case 0x451350: return 0;
            default: throw std::runtime_error("traffic service not ported");
            }
        };
    }
    void call(u32 address, std::vector<u32> args) {
        try {
            translated_call_list(memory, service, module, address, {}, args);
        } catch (const std::exception&) {
            // A fault ends the call; the traffic runtime latches it.
        }
        memory.put32(0x89B564, kSlots);
        memory.put32(0x89B568, 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Run run;
    std::size_t at = 32;
    for (std::size_t b = 0; b < kBlocks.size(); ++b) {
        const auto [guest, bytes] = kBlocks[b];
        run.block(guest, bytes);
        const std::size_t n = at < size ? std::min<std::size_t>(bytes, size - at) : 0;
        if (n != 0) std::memcpy(run.memory.at(guest, n, true), data + at, n);
        at += bytes;
        for (const u32 lane : {0u, 2u}) run.memory.put32(kTables[b] + 4 * lane, guest);
    }
    const u32 entry = head_word(data, size, 16) & 0xFFFF;
    {
        // Every cell names the same entry, little-endian as the game stores it.
        std::uint8_t* cells = run.memory.at(kGrid, 2 * 65536, true);
        const std::uint8_t cell[2] = {static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(entry >> 8)};
        for (u32 i = 0; i < 65536; ++i) std::memcpy(cells + 2 * i, cell, 2);
    }
    run.memory.put32(0x7801E8, kGrid);
    run.memory.put32(0x7801E8 + 8, kGrid);
    run.memory.put8(0x780190, static_cast<std::uint8_t>(head_word(data, size, 20) & 1));

    const u32 probe = kData, place = kData + 0x20, outs = kData + 0x40, info = kData + 0x80;
    for (u32 i = 0; i < 3; ++i) run.memory.put32(probe + 4 * i, head_word(data, size, 4 * i));
    const u32 hint = head_word(data, size, 12) % 5, polygon = head_word(data, size, 24) & 0x1F;
    run.call(0x43F730, {probe, place, hint});
    run.call(0x43ED20, {hint & 3, 256, probe, outs, outs + 4, outs + 8});
    run.call(0x43ED20, {hint & 3, 1024, probe, outs, outs + 4, outs + 8});
    run.memory.put32(place, (hint & 1) * 2);
    run.memory.put32(place + 4, head_word(data, size, 28) % 4 + 100);
    run.memory.put16(place + 8, static_cast<std::uint16_t>(head_word(data, size, 20) >> 16));
    run.call(0x43E3B0, {info, place, polygon});
    for (const u32 x86 : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) run.call(x86, {outs, polygon, (hint & 1) * 2});
    return 0;
}
