// A small robots world: the robot works, globals and data image mapped at
// their guest addresses, a car work and its model record, a scene light
// record, and a call service that records every call and answers from a
// table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::robots_test {

using platform::PcRaceCall;
using platform::PcRaceContext;
using platform::PcRaceMemory;

// Copies the float's four bytes unchanged instead of converting its value, so 1.0f gives
// 0x3F800000, not 1.
inline std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The maps point straight into the vectors below and the service captures this, so a world must
// stay where it was built and its mapped vectors must not be resized.
struct RobotsWorld {
    static constexpr std::uint32_t kCar = 0x600000;  // a car work of 4,336 bytes
    static constexpr std::uint32_t kModel = 0x610000;  // its model record
    static constexpr std::uint32_t kLight = 0x899B98;  // scene light records
    static constexpr std::uint32_t kWords = 0x79F000;  // 0x79F010 and its neighbours

    // Room for eight records of 144 bytes.
    std::vector<std::uint8_t> works = std::vector<std::uint8_t>(1152);
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(2592);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(1120);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336);
    std::vector<std::uint8_t> model = std::vector<std::uint8_t>(512);
    std::vector<std::uint8_t> light = std::vector<std::uint8_t>(2400);
    std::vector<std::uint8_t> words = std::vector<std::uint8_t>(64);
    std::vector<std::uint8_t> models = std::vector<std::uint8_t>(4 * 32);  // 0x5B2F68
    // Four separate guest words share this buffer; each is mapped alone with 4 bytes, at offsets
    // 0, 4, 8 and 12.
    std::vector<std::uint8_t> misc = std::vector<std::uint8_t>(16);        // 0x7F94C0, 0x799D18, 0x85A714, 0x84D974
    std::vector<std::uint8_t> one_thirtieth = std::vector<std::uint8_t>{0x89, 0x88, 0x08, 0x3D};
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 16);
    // Takes its pointer and size from the arena, which must stay declared above it because members
    // initialise in declaration order. The 1,024 bytes hold 16 matrices of 64 bytes.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceMemory memory;
    std::vector<PcRaceCall> calls;
    // Looked up on each call, so a test can add or replace an answer after construction.
    std::map<std::uint32_t, std::function<std::uint32_t(const PcRaceCall&)>> answers;
    std::unique_ptr<PcRaceContext> ctx;

    RobotsWorld() {
        memory.map(0x7A01E0, works.data(), works.size());
        memory.map(0x82F0F0, globals.data(), globals.size());
        memory.map(0x654568, data.data(), data.size());
        memory.map(kCar, car.data(), car.size());
        memory.map(kModel, model.data(), model.size());
        memory.map(kLight, light.data(), light.size());
        memory.map(kWords, words.data(), words.size());
        memory.map(0x5B2F68, models.data(), models.size());
        memory.map(0x7F94C0, misc.data(), 4);
        memory.map(0x799D18, misc.data() + 4, 4);
        memory.map(0x85A714, misc.data() + 8, 4);
        memory.map(0x84D974, misc.data() + 12, 4);
        memory.map_const(0x5A91BC, one_thirtieth.data(), 4);
        // Writes go through the map, so they must follow the mapping calls. This one lands 0x10
        // bytes into the words block and holds the base address of the works.
        memory.put32(0x79F010, 0x7A01E0);
        memory.put32(0x799D18, kCar);
        // Every model index from 0 to 31 leads to the same record; the last write, at offset 124,
        // fills the 128-byte table exactly.
        for (std::uint32_t m = 0; m < 32; ++m) memory.put32(0x5B2F68 + 4 * m, kModel);
        // Gives the first light record whatever the arguments are.
        answers[0x4082B0] = [](const PcRaceCall&) { return kLight + 160 * 0; };
        ctx = std::make_unique<PcRaceContext>(PcRaceContext{memory, stack, [this](const PcRaceCall& c) {
                                                                // Recorded before the answer runs, so a call made
                                                                // from inside an answer is listed after its caller.
                                                                // An address with no answer is still recorded and
                                                                // returns 0.
                                                                calls.push_back(c);
                                                                auto it = answers.find(c.address);
                                                                return it == answers.end() ? 0u : it->second(c);
                                                            },
                                                            nullptr});
    }

    // Addresses in call order, with repeats kept.
    std::vector<std::uint32_t> callees() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : calls) out.push_back(c.address);
        return out;
    }
    void put_matrix(std::uint32_t at, const std::array<float, 16>& m) {
        for (std::uint32_t i = 0; i < 16; ++i) memory.putf(at + 4 * i, m[i]);
    }
    std::array<float, 16> matrix(std::uint32_t at) const {
        std::array<float, 16> m;
        for (std::uint32_t i = 0; i < 16; ++i) m[i] = memory.f32(at + 4 * i);
        return m;
    }
};

// The offsets sit in elements 12 to 14, so after put_matrix the x of translation(5, 0, 0) is at
// byte 48.
inline std::array<float, 16> translation(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

}  // namespace velora::robots_test
