// The screen glow and the headlight beams through the bulk set on the
// software device. BM_GlowFrame: one frame's capture and glow (four passes,
// 640 x 480), ms a frame and its share of a 60 Hz frame. BM_HeadlightBeams:
// the beams' translated draw against the renderer's native draw on devices
// in the same state, ns a draw and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <span>
#include <vector>

#include "bridge/translated_bridge.h"
#include "d3d9/pc_d3d9_com.h"
#include "d3d9/pc_soft_device.h"
#include "d3d9/shader_words.h"
#include "render/pc_headlights.h"
#include "render/pc_scene_renderer.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"
#include "translated_rig.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace glow_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

u32 word_of(float v) {
    u32 w;
    std::memcpy(&w, &v, 4);
    return w;
}

// The guest memory the glow reads, with the four shader streams: copies for
// the bright pass and the composite, a four-tap average for the blur.
void place_glow(velora::bench::TranslatedRig& rig) {
    using namespace velora::test_support::shader_words;
    rig.block(kGuestStackBase, kGuestStackSize);
    rig.block(kGameDeviceWord, 4);
    // The record's address goes into the word at 0x893D20 because the translated code reaches the
    // record through that pointer and needs both blocks mapped.
    const u32 record = rig.block(0x8606F0, 1992);
    rig.block(0x893D20, 4);
    rig.memory.put32(0x893D20, record);
    rig.block(0x8999A8, 8);
    rig.block(0x860EBC, 24);
    rig.block(0x8A8C00, 0x90);
    rig.block(0x95AF08, 4);
    rig.block(0x79FCD4, 4);
    rig.block(0x740C8C, 16);
    rig.block(0x744990, 208);
    rig.block(0x6236B0, 0x180);
    rig.block(0x628060, 0x90);
    rig.block(0x5A91B8, 4);
    rig.block(0x622348, 0x1E0);
    // Zero words bring a body up to the word count its blob slot declares, so a short body still
    // fills the slot. A body longer than the count would be cut by the same resize, so new shader
    // bodies must fit.
    const auto padded = [](u32 id, std::vector<u32> w) {
        w.resize(blob_of(kPcPs11, id).count, 0);
        return w;
    };
    const std::vector<u32> copy = {op(TEX), d(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 0)};
    // Four samples are each scaled by constant 7 and summed, one MUL followed by three MADs that
    // carry the running sum in temp 0. The result is an average only while constant 7 holds a
    // quarter; with 0.25 and four white samples the sum is 1.
    const std::vector<u32> average = {op(TEX), d(kTex, 0), op(TEX), d(kTex, 1), op(TEX), d(kTex, 2), op(TEX), d(kTex, 3),
                                      op(MUL), d(kTemp, 0), s(kTex, 0), s(kConst, 7),
                                      op(MAD), d(kTemp, 0), s(kTex, 1), s(kConst, 7), s(kTemp, 0),
                                      op(MAD), d(kTemp, 0), s(kTex, 2), s(kConst, 7), s(kTemp, 0),
                                      op(MAD), d(kTemp, 0), s(kTex, 3), s(kConst, 7), s(kTemp, 0)};
    const std::vector<u32> bodies[4] = {padded(50, copy), padded(51, average), padded(52, copy),
                                        padded(53, {op(MOV), d(kTemp, 0), s(kInput, 0)})};
    u32 at = 0x622348;
    // Each body is placed twice: injected as the blob under ids 50 to 53, and written as a word
    // stream into guest memory. The address carries over from one stream to the next, so the four
    // lie back to back from 0x622348 and must together fit the 0x1E0 bytes, 120 words, mapped
    // above.
    for (u32 i = 0; i < 4; ++i) {
        inject(kPcPs11, 50 + i, bodies[i]);
        for (const u32 w : stream(kPcPs11, {bodies[i]})) rig.memory.put32(at, w), at += 4;
    }
    // Decoding comes after the loop, since it has to see the injected bodies.
    pc_shader_decode_blobs(false);
    // Bit 0 of v picks the right edge and bit 1 the bottom, so v = 2 is the lower left corner at
    // (-0.5, 479.5) with texture coordinates (0, 1). The half pixel shift follows Direct3D 9,
    // where pixel centres lie on whole coordinates, and lines up texels with pixels.
    for (u32 v = 0; v < 4; ++v) {
        const float x = (v & 1) ? 639.5f : -0.5f, y = (v & 2) ? 479.5f : -0.5f;
        const float u = (v & 1) ? 1.0f : 0.0f, t = (v & 2) ? 1.0f : 0.0f;
        // A bright vertex has 28 bytes: position, colour and one coordinate pair. Blur and
        // composite vertices have 52, for four pairs. Four bright vertices take 112 bytes and end
        // at 0x623720, exactly where the blur vertices begin, so neither stride can change alone.
        const u32 bright = 0x6236B0 + 28 * v, blur = 0x623720 + 52 * v, composite = 0x744990 + 52 * v;
        for (const u32 b : {bright, blur, composite}) {
            rig.memory.putf(b, x), rig.memory.putf(b + 4, y), rig.memory.putf(b + 12, 1.0f);
            rig.memory.put32(b + 16, 0xFFFFFFFFu);
        }
        rig.memory.putf(bright + 20, u), rig.memory.putf(bright + 24, t);
        for (u32 tap = 0; tap < 4; ++tap)
            for (const u32 b : {blur, composite}) rig.memory.putf(b + 20 + 8 * tap, u), rig.memory.putf(b + 24 + 8 * tap, t);
    }
    rig.memory.put32(0x6237F0, 2), rig.memory.put32(0x6237F4, 2);  // ONE over ONE
    rig.memory.putf(0x628064, 0.5f), rig.memory.putf(0x62806C, 1.0f), rig.memory.putf(0x628088, 2.0f);
    rig.memory.putf(0x6280E0, 0.75f);
    rig.memory.putf(0x5A91B8, 255.0f);
    rig.memory.putf(0x740C8C, 640.0f), rig.memory.putf(0x740C94, 1.0f), rig.memory.putf(0x740C98, 1.0f);
    rig.memory.put8(0x95AF09, 1);
    rig.memory.put8(0x79FCD5, 2);
    rig.memory.put32(0x8A8C40, 4);                                                  // passes
    rig.memory.putf(0x8A8C44, 8.0f), rig.memory.putf(0x8A8C48, 4.0f), rig.memory.putf(0x8A8C4C, 0.5f);
    rig.memory.put32(0x8A8C54, 0), rig.memory.put32(0x8A8C58, 1);
}

// Starts a routine with default registers and no arguments, so whatever it needs must already be
// in guest memory. Memory changes persist from one run to the next, which lets the benchmarks do
// their setup in a call of its own.
u32 run(velora::bench::TranslatedRig& rig, u32 x86) {
    return translated_call_list(rig.memory, rig.service, rig.module, x86, TranslatedRegisters{}, std::span<const u32>());
}

// Times the capture and the glow together by wall clock around the whole loop, so the counters are
// means over the frames rather than single samples.
void BM_GlowFrame(benchmark::State& state) {
    PcSoftD3D9Device device(640, 480);
    PcD3D9Bridge bridge(device);
    velora::bench::TranslatedRig rig;
    place_glow(rig);
    bridge.install(rig.memory);
    rig.module.functions = bulk_functions;
    rig.module.pops = bulk_pops_table();
    rig.module.com = &bridge.bridge;
    rig.service = [](const PcRaceCall&) { return 0u; };  // the particle keep and put-back, the pass reset
    // Runs once before the clock starts, so its cost stays out of the frame time.
    run(rig, 0x414CE0);
    // The target gets its colour once. No scene is drawn inside the loop, so the time covers just
    // the two routines.
    device.clear(1, 0xFF204060u, 1.0f, 0);
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The capture has to precede the glow, which works from the captured picture.
        run(rig, 0x414E50);
        run(rig, 0x414F00);
        ++frames;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_frame"] = frames != 0 ? ms / static_cast<double>(frames) : 0.0;
    // A 60 Hz frame lasts 16.67 ms, so 8.33 ms a frame gives a share of 0.5. The test for zero
    // frames avoids a division by zero when the loop never ran.
    state.counters["share_of_60hz"] = frames != 0 ? ms / static_cast<double>(frames) / (1000.0 / 60.0) : 0.0;
    if (!device.errors().empty()) state.SkipWithError(device.errors().front().c_str());
}
BENCHMARK(BM_GlowFrame)->Unit(benchmark::kMillisecond);

void BM_HeadlightBeams(benchmark::State& state) {
    if (!velora::test_support::ensure_default_synthetic_image()) {
        state.SkipWithError("no synthetic image");
        return;
    }
    // Two devices keep the draws apart, so state set by one path cannot spare or cost the other
    // any work.
    PcSoftD3D9Device native(640, 480), translated(640, 480);
    PcSceneRenderer renderer(native);
    const std::vector<std::uint8_t> mesh = pc_headlight_vertices_4171f0();
    const u32 texture = native.create_texture(64, 64, 1, 0, 21, 1);
    std::vector<std::uint8_t> car(716, 0);
    velora::driving::Bytes c(car.data(), car.size());
    c.put32(4, 0x900);
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, -8, 1};
    // The car record takes the same matrix that goes to 0x971000 for the translated draw. Its
    // translation sits in the last row, (0, -1, -8), and both copies must stay equal for the ratio
    // to compare like with like.
    for (u32 i = 0; i < 16; ++i) c.putf(176 + 4 * i, world[i]);

    PcD3D9Bridge bridge(translated);
    velora::bench::TranslatedRig rig;
    rig.block(kGuestStackBase, kGuestStackSize);
    rig.block(kGameDeviceWord, 4);
    rig.block(0x8A8C84, 4);
    rig.block(0x956E0C, 12);
    rig.block(0x970000, 0x40);
    rig.block(0x89B564, 4);
    rig.block(0x971000, 64);
    rig.block(0x95D9E0, 64);
    bridge.install(rig.memory);
    rig.module.functions = bulk_functions;
    rig.module.pops = bulk_pops_table();
    rig.module.com = &bridge.bridge;
    rig.service = [&](const PcRaceCall& call) -> u32 {
        // The mesh builder is answered with the vertices the native side uses, copied to the guest
        // address the caller passes in eax. Both paths therefore draw identical geometry.
        if (call.address == 0x4171F0) std::memcpy(rig.memory.at(call.eax, mesh.size(), true), mesh.data(), mesh.size());
        return 0;
    };
    for (u32 i = 0; i < 16; ++i) rig.memory.putf(0x971000 + 4 * i, world[i]);
    rig.memory.put32(0x89B564, 0x971000);
    rig.memory.put32(0x956E0C, 2);
    rig.memory.put32(0x956E14, 0x970000);
    // Guest code can hold only a 32-bit address, so it gets a bridge proxy for the texture, which
    // is created on the translated device with the same arguments as the native one.
    rig.memory.put32(0x970024, bridge.bridge.proxy(PcComKind::texture, translated.create_texture(64, 64, 1, 0, 21, 1)));
    run(rig, 0x416A40);

    using Clock = std::chrono::steady_clock;
    // The two draws alternate within each iteration, so a change in machine speed falls on both
    // sums. The benchmark's own reported time covers both draws; the separate costs are in the
    // counters.
    Clock::duration native_time{}, translated_time{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(
            pc_headlight_display_4695c0(c, *renderer.flush_context, native, renderer.matrix_stack, mesh, texture));
        const auto t1 = Clock::now();
        run(rig, 0x416AA0);
        const auto t2 = Clock::now();
        native_time += t1 - t0;
        translated_time += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["native_ns"] = std::chrono::duration<double, std::nano>(native_time).count() / n;
    state.counters["translated_ns"] = std::chrono::duration<double, std::nano>(translated_time).count() / n;
    // Translated time over native time: 3000 ns against 1500 ns gives 2, so values above 1 mean
    // the translated draw is slower.
    state.counters["ratio"] =
        std::chrono::duration<double>(translated_time).count() / std::chrono::duration<double>(native_time).count();
    if (!translated.errors().empty()) state.SkipWithError(translated.errors().front().c_str());
}
BENCHMARK(BM_HeadlightBeams);

}  // namespace glow_bench
