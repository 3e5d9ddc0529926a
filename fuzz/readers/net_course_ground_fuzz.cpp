// Ground queries of the network set over a course from the input: its first
// 32 bytes are two probe points (x, y, z and a word whose low bit is the
// predicted lane), the rest a COLI0200 block. A block the loader admits
// becomes collision lanes 0 and 1 (the tables pointing into one guest copy
// of the block, the loader's run table beside it), and the network set's
// ground query 0x43EB60 is asked at each point by plane heights (256) and by
// the spline (1024). The loader's checks are all these routines rely on: a
// fault would end the call and fail the target, and the work is bounded by
// the block's own counts.
#include <algorithm>
#include <stdexcept>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "install/course_collision.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr std::size_t kHead = 32;
constexpr std::size_t kMaximumInput = kHead + (1u << 20);
constexpr u32 kSource = 0x20000000, kRuns = 0x1F000000, kData = 0x0C000000;

struct Run {
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x300, 0);
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> small = std::vector<std::uint8_t>(0x10, 0);
    TranslatedModule module;
    PcCallService service = [](const PcRaceCall& c) -> u32 {
        throw std::runtime_error("net course ground: call " + std::to_string(c.address) + " leaves the set");
    };

    u32 block(u32 guest, std::size_t size) {
        blocks.emplace_back(size, 0);
        memory.map(guest, blocks.back().data(), blocks.back().size());
        return guest;
    }
    static void putf(std::vector<std::uint8_t>& b, u32 at, float v) { std::memcpy(b.data() + at, &v, 4); }

    Run() {
        module.functions = network_functions;
        module.pops = network_pops_table();
        block(0x780100, 0x160);
        block(0x89A560, 0x1010);
        block(0x7D2D00, 0x600);
        block(kData, 0x100);
        block(kGuestStackBase, kGuestStackSize);
        putf(image, 0x64, 0.5f);
        putf(image, 0x6C, 1.0f);
        putf(image, 0xB0, 2.0f);
        putf(image, 0x2A4, 3.0f);
        const double floor = 0.0001;
        std::memcpy(image.data() + 0x2A8, &floor, 8);
        memory.map_const(0x628000, image.data(), image.size());
        putf(course, 0x00, 3072.0f);
        putf(course, 0x04, 1.01f);
        putf(course, 0x08, -0.01f);
        putf(course, 0x0C, 1.001f);
        putf(course, 0x10, -0.001f);
        putf(course, 0x14, 1e-5f);
        putf(course, 0x1C, 3.4028235e38f);
        putf(course, 0x20, -0.1f);
        memory.map_const(0x599420, course.data(), course.size());
        memory.map_const(0x619A30, small.data(), small.size());
        block(0x5C1D40, 4);
        memory.putf(0x5C1D40, -3.0f);
        block(0x67D94C, 8);
        memory.putf(0x67D94C, 0.5f), memory.putf(0x67D950, 0.25f);
        // The matrix stack as the renderer's start-up leaves it.
        memory.put32(0x89B560, 0x89A560);
        memory.put32(0x89B564, 0x89A5A0);
        memory.put32(0x89B568, 1);
        memory.put32(0x89B56C, 64);
        for (u32 i = 0; i < 16; i += 5) {
            memory.putf(0x89A5A0 + 4 * i, 1.0f);
            memory.putf(0x7D2DA0 + 4 * i, 1.0f);
            memory.putf(0x7D3190 + 4 * i, 1.0f);
        }
        memory.putf(0x7D3190 + 52, 50.0f);  // the other lanes lifted
    }
};

float f32_at(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHead || size > kMaximumInput) return 0;
    CourseCollisionPack pack;
    std::string error;
    if (!parse_pc_coli0200(data + kHead, size - kHead, pack, &error)) return 0;
    Run run;
    run.block(kSource, pack.source.size());
    if (!pack.source.empty()) std::memcpy(run.memory.at(kSource, pack.source.size(), true), pack.source.data(), pack.source.size());
    run.block(kRuns, std::max<std::size_t>(pack.runs.size(), 4));
    if (!pack.runs.empty()) std::memcpy(run.memory.at(kRuns, pack.runs.size(), true), pack.runs.data(), pack.runs.size());
    // The content from its tag, after the block's size word.
    const u32 c = kSource + 4;
    const auto at = [&](u32 offset) { return c + offset; };
    for (const u32 lane : {0u, 1u}) {
        run.memory.put32(0x780100 + 4 * lane, at(pack.offsets[1]));
        run.memory.put32(0x780110 + 4 * lane, at(pack.offsets[2]));
        run.memory.put32(0x780120 + 4 * lane, at(pack.offsets[3]));
        run.memory.put32(0x780140 + 4 * lane, c);
        run.memory.put32(0x7801E8 + 4 * lane, at(0x40));
        run.memory.put32(0x7801F8 + 4 * lane, at(pack.offsets[0]));
        run.memory.put32(0x780218 + 4 * lane, kRuns);
        run.memory.put32(0x780228 + 4 * lane, at(pack.offsets[5]));
    }
    run.memory.put32(0x780238, pack.run_count);
    run.memory.put8(0x780190, 1);
    for (std::size_t point = 0; point < 2; ++point) {
        const std::uint8_t* p = data + 16 * point;
        for (const u32 method : {256u, 1024u}) {
            run.memory.putf(kData, f32_at(p));
            run.memory.putf(kData + 4, f32_at(p + 4));
            run.memory.putf(kData + 8, f32_at(p + 8));
            run.memory.put32(0x78023C, p[12] & 1);
            const u32 args[5] = {method, kData, kData + 0x10, kData + 0x14, kData + 0x18};
            // A polygon may name its run by a signed index the pack's tables do
            // not hold, which the game reads as it stands: the refused read ends
            // the query. A run lookup's own refusals of such an index (one
            // below zero, or a course with no length index to clamp to), made
            // before the read that would fall before its table, end it alike.
            // Anything else raised is a finding.
            try {
                translated_call_list(run.memory, run.service, run.module, 0x43EB60, {}, args);
            } catch (const PcRaceUnmapped&) {
                return 0;
            } catch (const std::exception& e) {
                const std::string text = e.what();
                if (text.rfind("translated code at ", 0) == 0 &&
                    (text.find("negative course range index") != std::string::npos ||
                     text.find("course length domain is empty") != std::string::npos))
                    return 0;
                std::fprintf(stderr, "%s\n", text.c_str());
                __builtin_trap();
            }
        }
    }
    return 0;
}
