// Car works, collision boxes, contact records, flags and the pass's game
// words from the input, then the network-car set's collision pass 0x4F9EA0
// over them, with its box tests, separation, reactions and exchanges all
// within the set. Input: an 8-byte head (car count word, race state, game
// mode, present-slot mask), then per car of slots 8 to 15 a 224-byte record
// laid over its car work's fields (flags, state byte, participant, model,
// poses, velocity, speed, timers, gate levels, classes, box count and box
// shift, the two boxes' geometry and contact records). A bad input may only
// fault (latched by the traffic runtime as any fault); nothing outside the
// mapped blocks is touched and the work is bounded: 24 cars, pairs once,
// at most two boxes a car (the box count byte is the input's, and a higher
// count is refused before the pass writes anything).
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network_cars/network_cars_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kPlayer = 0x7804B0, kFirst = 0x7815A0, kWork = 4336;
constexpr u32 kHead = 8, kCarBytes = 224, kCars = 8;

// Where each 4-byte group of a car's record goes in its car work.
constexpr std::array<u32, 56> kFields = {
    4,    8,    16,   20,   24,   28,   32,   36,   40,   44,   48,   364,  368,  372,  380,  384,  452,  620,  712,
    732,  752,  760,  768,  800,  804,  808,  820,  2892, 2904, 2908, 3168, 3364, 3488, 3492, 3508, 4144, 824,  828,
    832,  836,  844,  848,  880,  884,  888,  892,  1300, 1316, 1320, 1324, 1328, 1336, 1368, 1372, 1376, 1380};

u32 work_of(u32 k) { return k == 0 ? kPlayer : kFirst + kWork * (k - 1); }

struct Run {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    u32 seed = 0;
    TranslatedModule module = network_cars_module(&stack, &seed);
    std::array<std::uint8_t, 0x100> trace{};
    std::array<TranslatedCodeData, 2> code_data{};
    PcCallService service;

    u32 block(u32 guest, u32 size) {
        blocks.emplace_back(size, 0);
        memory.map(guest, blocks.back().data(), size);
        return guest;
    }

    Run() {
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(arena.data(), unit, 64);
        block(kGuestStackBase, kGuestStackSize);
        block(0x780000, 0x20000);  // game words, car works, event records and slot flags
        block(0x680000, 0x1000);
        block(0x7F9000, 0x1000);
        block(0x802000, 0x2000);
        block(0x804000, 0x400);
        block(0x80F000, 0x1000);
        block(0x89B560, 0x20);
        for (const u32 at : {0x5A2000u, 0x5A9000u, 0x5AF000u, 0x5B0000u, 0x5B4000u, 0x5C4000u, 0x5E0000u, 0x619000u,
                             0x628000u, 0x650000u, 0x6AC000u, 0x599000u})
            block(at, 0x1000);
        const struct {
            u32 at;
            float v;
        } constants[] = {{0x628064, 0.5f},      {0x62806C, 1.0f},         {0x6280C4, -1.0f},  {0x6280B0, 2.0f},
                         {0x628070, 4294967296.0f}, {0x6281F0, 1.1920929e-7f}, {0x628254, 9.58738e-5f},
                         {0x59943C, 3.4028235e38f}, {0x5E0AB8, 0.01f},     {0x5E0AC0, -1000.0f}, {0x5A29E0, 0.5f},
                         {0x5B440C, 0.25f},     {0x5A923C, 0.25f},        {0x5B43A4, 0.125f}, {0x5B43EC, 1.5f},
                         {0x628128, 0.75f},     {0x628148, 3.0f},         {0x5C4044, 0.75f},  {0x6280E4, 0.25f},
                         {0x5AFD28, 0.5f},      {0x5B0068, 0.875f},       {0x5C403C, 0.7f},   {0x628324, 0.5f},
                         {0x6282CC, 50.0f}};
        for (const auto& c : constants) memory.putf(c.at, c.v);
        const double limit = 0.0001;
        std::memcpy(memory.bytes(0x6282A8, 8).data, &limit, 8);
        memory.put32(0x6AC898, 4), memory.put32(0x6AC89C, 12), memory.put32(0x6AC8A0, 2), memory.put32(0x6AC8A4, 6);
        for (u32 i = 0; i < 6; ++i) memory.putf(0x6AC8A8 + 4 * i, 0.125f * static_cast<float>(i + 1));
        for (u32 i = 0; i < 8; ++i) memory.put32(0x6AC8C0 + 4 * i, 3 + i);
        for (u32 i = 0; i < 3; ++i) memory.putf(0x6AC8E0 + 4 * i, 0.25f * static_cast<float>(i + 1));
        for (u32 i = 0; i < 49; ++i) memory.putf(0x6AC8F0 + 4 * i, 0.125f * static_cast<float>(i % 8));
        for (u32 k = 0; k < 20; ++k) memory.put8(0x5E0990 + 12 * k, static_cast<std::uint8_t>(3 * k + 1));
        for (u32 m = 0; m < 30; ++m) memory.putf(0x650518 + 68 * m, 3.0f);
        memory.put32(0x89B564, 0);
        trace.fill(2);
        trace[6] = 0;
        code_data = {{{0x4F76D0, 0x100, trace.data()}, {0, 0, nullptr}}};
        module.code_data = code_data.data();
        for (u32 k = 0; k < 24; ++k) memory.put32(0x799B38 + 60 * (8 + k), work_of(k));
        // Every call out answers 0, as a router with nothing to say: the
        // ground keeps the pushed height, the display matrix is not rebuilt,
        // the lane ends at index 0, the stage levels agree.
        service = [](const PcRaceCall&) -> u32 { return 0; };
    }
};

u32 word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Run run;
    run.memory.put32(0x680AD4, static_cast<u32>(static_cast<std::int8_t>(word(data, size, 0) & 0xFF)));
    run.memory.put32(0x78026C, (word(data, size, 0) >> 8) & 0x1F);
    run.memory.put32(0x780258, (word(data, size, 0) >> 16) & 7);
    const u32 present = word(data, size, 4);
    for (u32 k = 0; k < 24; ++k) {
        const u32 w = work_of(k);
        run.memory.put8(0x79FB48 + 8 + k, k < kCars && ((present >> k) & 1u) != 0 ? 2 : 0);
        for (const u32 at : {2792u, 3168u, 3488u, 3540u}) run.memory.put32(w + at, 410);
        for (u32 b = 0; b < 2; ++b)
            for (u32 g = 0; g < 2; ++g)
                for (u32 j = 0; j < 4; ++j) run.memory.put32(w + 824 + 492 * b + 52 + 212 * g + 4 + 52 * j + 8, 0xFFFFFFFFu);
        if (k >= kCars) continue;
        const std::size_t base = kHead + kCarBytes * k;
        for (u32 i = 0; i < kFields.size(); ++i)
            if (base + 4 * i + 4 <= size) run.memory.put32(w + kFields[i], word(data, size, base + 4 * i));
    }
    try {
        translated_call_list(run.memory, run.service, run.module, 0x4F9EA0, {}, {});
    } catch (const std::exception&) {
        // A fault ends the call; the traffic runtime latches it.
    }
    return 0;
}
