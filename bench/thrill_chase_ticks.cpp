// The course objects and the score per race tick. BM_ObjectsTick: the
// objects' tick (0x4F0E40) over 300 placed objects on three lists of 100
// (a fifth behind the view, the rest spread in front), with no set-up
// record pending. BM_HitCars: a movable's contact test (0x4A9410) against
// 24 running cars, four of them with their boxes over it (the block is put
// back between runs). BM_ScoreTick: the score's frame (0x4F2DF0) with 24
// cars in its two lists, none overtaken, the distance and rank steps on.
// BM_ThrillControl: the Thrill Chase mode's frame (0x464D20) with a kind-6
// request current and its end ahead, 276 live object slots (type 4, none
// hit), the kind-6 check, the statistics and the scheduler's quest step on.
// BM_RequestLinks and BM_PairsAndLinks: the kind-9 request (below).
// Each reports us_per_tick and frame_share_60hz (that time as a share of a
// 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "thrill_chase/object_fixture.h"
#include "thrill_chase/rigid_body.h"
#include "thrill_chase/score_fixture.h"
#include "thrill_chase/thrill_fixture.h"
#include "vehicle/vehicle_body_setup.h"

namespace {

using velora::test_support::FrameFixture;
using velora::test_support::ObjectScene;
using velora::test_support::ScoreScene;
using u32 = std::uint32_t;
namespace body = velora::platform::traffic_module::body;

template <class Step>
void timed(benchmark::State& state, Step&& step) {
    double total = 0.0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    const double per = n != 0 ? total / static_cast<double>(n) : 0.0;
    state.counters["us_per_tick"] = per;
    state.counters["frame_share_60hz"] = per / (1e6 / 60.0);
}

void BM_ObjectsTick(benchmark::State& state) {
    ObjectScene s;
    FrameFixture& f = s.f;
    constexpr u32 kObjects = 0x23000000, kBytes = 0x100;
    f.block(kObjects, kBytes * 410);
    f.memory.put32(0x79F574, ObjectScene::kViewRecord);
    s.identity(ObjectScene::kViewRecord + 0x140, 0, 0, 0);
    f.memory.putf(ObjectScene::kViewRecord + 0xB4, 1.0f);
    f.memory.putf(ObjectScene::kViewRecord + 0xBC, 1.0f);
    f.memory.putf(ObjectScene::kViewRecord + 0xC0, 500.0f);
    f.memory.putf(0x6281F0, 0.01f);
    f.memory.putf(0x5DA2D4, -1.0f);
    f.memory.putf(0x6281C8, 1.0f);
    f.memory.putf(0x5C6FC8, -1.0f);
    f.memory.putf(0x6281CC, 1.0f);
    for (u32 list = 0; list < 3; ++list) {
        f.memory.put32(0x5DA050 + 8 * list, 32 + 100 * list);
        f.memory.put32(0x5DA054 + 8 * list, 100);
    }
    for (u32 slot = 32; slot < 332; ++slot) {
        const u32 work = kObjects + kBytes * slot;
        f.memory.put32(0x799B38 + 60 * slot, work);
        f.memory.put8(0x79FB48 + slot, 2);
        const float k = static_cast<float>(slot);
        f.putv(work + 0x40, (k - 180.0f) * 0.5f, 1.0f, slot % 5 == 0 ? 20.0f : -10.0f - k);
        f.memory.putf(work + 0x50, 1.0f);
        f.memory.putf(work + 0x4C, 2.0f);
    }
    timed(state, [&] { velora::platform::traffic_control_part(f.race, 0x4F0E40, 0, 0, 0); });
}
BENCHMARK(BM_ObjectsTick);

void BM_HitCars(benchmark::State& state) {
    ObjectScene s;
    FrameFixture& f = s.f;
    constexpr u32 kCars = 0x22000000, kCarBytes = 0x1100;
    f.block(kCars, kCarBytes * 32);
    f.block(0x681800, 0x600);
    f.block(0x5C1C00, 0x100);
    f.block(0x716200, 0x100);
    f.block(0x780258, 0x20);
    f.memory.put32(0x78026C, 16);
    const std::pair<u32, float> constants[] = {
        {0x5C1C68, 100.0f}, {0x628064, 0.5f},  {0x6280C4, -1.0f}, {0x6281F0, 0.01f}, {0x5C4030, 2.0f},
        {0x5C4034, 3.0f},   {0x599430, 0.5f},  {0x5A29E0, 1e-4f}, {0x628118, 1.0f},  {0x7162C4, 0.5f},
        {0x62806C, 1.0f}};
    for (const auto& [at, v] : constants) f.memory.putf(at, v);
    f.answer(0x55A930, 0);
    f.answer(0x424940, 0);
    f.putv(0x6817C0 + 20 * 5, 0.5f, 0.5f, 0.5f);
    f.memory.putf(0x6817C0 + 20 * 5 + 12, 1.0f);
    for (u32 slot = 8; slot < 32; ++slot) {
        const u32 c = kCars + kCarBytes * slot;
        f.memory.put32(0x799B38 + 60 * slot, c);
        f.memory.put8(0x79FB48 + slot, 2);
        f.memory.put32(c + 4, 1);
        s.identity(c + 0x70, 0, 0, 0);
        // Four cars over the movable, the others around it within or beyond reach.
        const float x = slot < 12 ? 0.5f * static_cast<float>(slot - 8) : 3.0f * static_cast<float>(slot - 10);
        f.putv(c + 0x14, x, 0, 1.0f);
        f.putv(c + 0xD28, x, 0, 1.0f);
        f.putv(c + 0x16C, x, 0, 0.0f);
        f.memory.putf(c + 0x1C4, 10.0f);
        f.memory.putf(c + 0x338, 2.0f);
        f.memory.putf(c + 0x344, -2.0f);
        f.memory.putf(c + 0x340, 4.0f);
        f.memory.putf(c + 0x34C, -4.0f);
    }
    const u32 work = s.work_of(40);
    f.memory.put32(work + 0x64, 0x570040);
    f.memory.put32(work + 0x5C, 5);
    f.memory.put32(work + 0x3F4, 0x4E);
    const u32 r = work + body::kInWork;
    velora::platform::vehicle_rigid_body_516e10(f.memory.bytes(r, body::kBytes), f.stack);
    f.putv(r + body::kPosition, 0.5f, 0, 2.0f);
    f.memory.put32(work + body::kPointsInWork, 8);
    for (u32 i = 0; i < 8; ++i)
        f.putv(work + body::kPointsInWork + 4 + 12 * i, (i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
               (i & 4) ? 0.5f : -0.5f);
    std::vector<std::uint8_t> saved(ObjectScene::kWorkBytes);
    for (u32 i = 0; i < saved.size(); ++i) saved[i] = f.memory.u8(work + i);
    std::uint8_t* host = f.memory.at(work, saved.size(), true);
    timed(state, [&] {
        std::memcpy(host, saved.data(), saved.size());
        benchmark::DoNotOptimize(f.t.hit_cars_4a9410(work));
    });
}
BENCHMARK(BM_HitCars);

void BM_ScoreTick(benchmark::State& state) {
    ScoreScene s;
    FrameFixture& f = s.f;
    f.memory.put32(0x780258, 3);
    f.answer(0x4B00D0, 1);
    f.answer(0x49B2D0, 30);
    f.answer(0x45A2B0, 2);
    f.memory.put32(0x680AD4, 16);
    f.memory.put32(0x680AD8, 8);
    f.putv(s.player() + 32, 0, 0, 1.0f);
    f.memory.put32(s.player() + 3164, 0x40);
    for (u32 slot = 9; slot < 32; ++slot) {
        const u32 c = s.car(slot, slot - 8);
        f.putv(c + 20, 0, 0, 5.0f + static_cast<float>(slot));  // ahead: never overtaken
        f.memory.put32(c + 804, slot % 6);
    }
    std::uint16_t position = 0;
    timed(state, [&] {
        f.memory.put16(s.player() + 396, position);
        position = static_cast<std::uint16_t>(position + 3);
        f.memory.put16(s.player() + 100, position);
        f.calls.clear();
        velora::platform::traffic_control_part(f.race, 0x4F2DF0, 0, 0, 0);
    });
}
BENCHMARK(BM_ScoreTick);

void BM_ThrillControl(benchmark::State& state) {
    velora::test_support::ThrillScene s;
    FrameFixture& f = s.f;
    f.memory.put32(0x7F2428, 6);
    s.entry(0, 0, 1000, 2000, 2);  // the next entry waits far ahead
    f.memory.put32(s.player() + 0x5C, 0);
    for (u32 slot = 32; slot < 308; ++slot) f.memory.put32(s.car(slot) + 0x5C, 4);
    std::uint16_t position = 0;
    timed(state, [&] {
        position = static_cast<std::uint16_t>((position + 1) & 0x1FF);
        f.memory.put16(s.player() + 0x64, position);
        f.memory.put16(s.player() + 0x260, position);
        f.calls.clear();
        velora::platform::traffic_control_part(f.race, 0x464D20, 0, 0, 0);
    });
}
BENCHMARK(BM_ThrillControl);

// BM_RequestHits: the kind-7 check (0x45E8A0) over 276 live object slots,
// every tenth hit by the player this tick, the counts put back between runs.
void BM_RequestHits(benchmark::State& state) {
    velora::test_support::ThrillScene s;
    FrameFixture& f = s.f;
    f.memory.put32(0x7F2428, 7);
    f.memory.put32(0x7F1C90, 4);
    f.memory.put16(0x7F1C8C, 100);
    f.memory.putf(0x5AFD24, 600000.0f);
    for (u32 slot = 32; slot < 308; ++slot) {
        const u32 w = s.car(slot);
        f.memory.put32(w + 0x5C, slot % 3 == 0 ? 6 : 4);
        f.memory.put32(w + 0x3F8, slot % 10 == 0 ? 1 : 0);
        f.memory.put32(w + 0x3FC, 8);
    }
    timed(state, [&] {
        f.memory.put16(0x7F1C8E, 0);
        f.calls.clear();
        velora::platform::traffic_control_part(f.race, 0x45E8A0, 0, 0, 0);
    });
}
BENCHMARK(BM_RequestHits);

// BM_RequestLinks: the kind-9 check (0x45EFB0) with 23 cars and ten live
// pair records around a turned player car, none crossing its box, so every
// link is transformed and side-tested in every run.
void BM_RequestLinks(benchmark::State& state) {
    velora::test_support::ThrillScene s;
    FrameFixture& f = s.f;
    const std::pair<u32, float> constants[] = {{0x5E0AB8, 1e-4f}, {0x5E0ABC, 1e-4f}, {0x619A34, 0.0f},
                                               {0x62806C, 1.0f},  {0x628254, 0.001f}, {0x5AFD24, 1000.0f}};
    for (const auto& [at, v] : constants) f.memory.putf(at, v);
    f.memory.put32(0x7F2428, 9);
    f.memory.put16(0x7F23D0, 10);
    const u32 p = s.player();
    f.putv(p + 0x14, 100.0f, 2.0f, 50.0f);
    f.memory.putf(p + 0x2E8, 0.3f);
    f.memory.put16(p + 0x2C, 20);
    f.memory.put16(p + 0x2E, 40);
    f.memory.putf(p + 0x344, -1.0f);
    f.memory.putf(p + 0x338, 1.0f);
    f.memory.putf(p + 0x34C, -2.0f);
    f.memory.putf(p + 0x340, 2.0f);
    for (u32 slot = 9; slot < 32; ++slot) s.car(slot);
    for (u32 k = 0; k < 10; ++k) {
        const u32 pair = 0x800AF8 + 56 * k;
        const float z = 60.0f + 3.0f * static_cast<float>(k);
        f.memory.put32(pair, 9 + 2 * k);
        f.memory.put32(pair + 4, 10 + 2 * k);
        f.putv(pair + 8, 90.0f, 2.0f, z);
        f.putv(pair + 20, 110.0f, 2.0f, z + 1.0f);
    }
    timed(state, [&] {
        f.calls.clear();
        velora::platform::traffic_control_part(f.race, 0x45EFB0, 0, 0, 0);
    });
}
BENCHMARK(BM_RequestLinks);

// BM_PairsAndLinks: one frame of the kind-9 request as the traffic step and
// the check run it: the pair upkeep (0x46D250) and the check (0x45EFB0) with
// 23 cars in the chain ahead of the player, five pairs kept (filled, classed
// and their icons moved) and the other 13 cars searched for a partner in
// vain, so the whole chain is walked; the five links are side-tested.
void BM_PairsAndLinks(benchmark::State& state) {
    velora::test_support::ThrillScene s;
    FrameFixture& f = s.f;
    f.block(0x802AF0, 0xC20);
    f.block(0x804380, 8);
    f.block(0x59943C, 4);
    f.block(0x5B3DB0, 0x30);
    f.block(0x5B4328, 0x28);
    const std::pair<u32, float> constants[] = {
        {0x5E0AB8, 1e-4f}, {0x5E0ABC, 1e-4f}, {0x619A34, 0.0f},  {0x62806C, 1.0f},        {0x628254, 0.001f},
        {0x5AFD24, 1000.0f}, {0x628148, 10.0f}, {0x5B0074, 200.0f}, {0x59943C, 8.0f},      {0x628194, 0.5f},
        {0x62813C, 0.25f},   {0x6280C0, 1.0f},  {0x5B4338, 2.0f},   {0x5B4334, 3.0f},      {0x5B4330, 4.0f},
        {0x5B432C, 5.0f},    {0x5B018C, 6.0f},  {0x5B4348, 0.1f},   {0x5B4344, 0.2f},      {0x5B4340, 0.3f},
        {0x628064, 0.5f},    {0x5B433C, 0.7f},  {0x6282C8, 0.9f},   {0x5B434C, 1.0f},      {0x6280C8, 3.14159274f},
        {0x5A29DC, 6.28318548f}, {0x5A29D8, -3.14159274f}};
    for (const auto& [at, v] : constants) f.memory.putf(at, v);
    f.answer(0x45C440, 9);
    f.answer(0x45C450, 0);
    f.answer(0x45C460, 0x7FFF);
    f.memory.put32(0x7F2428, 9);
    f.memory.put16(0x7F23D0, 10);
    const u32 p = s.player();
    f.memory.put32(p, 8);
    f.putv(p + 0x14, 100.0f, 2.0f, 50.0f);
    f.memory.putf(p + 0x2E8, 0.3f);
    f.memory.put16(p + 0x2C, 20);
    f.memory.put16(p + 0x2E, 40);
    f.memory.putf(p + 0x344, -1.0f);
    f.memory.putf(p + 0x338, 1.0f);
    f.memory.putf(p + 0x34C, -2.0f);
    f.memory.putf(p + 0x340, 2.0f);
    for (u32 a = 8; a < 32; ++a)
        for (u32 b = 8; b < 32; ++b) f.memory.putf(0x802AF0 + 4 * (24 * a + b), a == 8 || b == 8 ? 50.0f : 100.0f);
    u32 prev = p;
    for (u32 slot = 9; slot < 32; ++slot) {
        const u32 w = s.car(slot);
        f.memory.put32(w, slot);
        f.memory.put16(w + 100, 200);
        const float z = 60.0f + 3.0f * static_cast<float>((slot - 9) / 2);
        f.putv(w + 20, slot % 2 == 1 ? 90.0f : 110.0f, 1.0f, z);
        f.memory.put32(prev + 788, w);
        prev = w;
    }
    for (u32 k = 0; k < 5; ++k) {
        const u32 a = 9 + 2 * k, b = 10 + 2 * k;
        f.memory.putf(0x802AF0 + 4 * (24 * a + b), 3.0f);
        f.memory.putf(0x802AF0 + 4 * (24 * b + a), 3.0f);
    }
    for (u32 k = 0; k < 10; ++k) {
        f.memory.put32(0x800AF8 + 56 * k, 410);
        f.memory.put32(0x800AF8 + 56 * k + 4, 410);
    }
    timed(state, [&] {
        f.calls.clear();
        velora::platform::traffic_control_part(f.race, 0x46D250, 0, 0, 0);
        velora::platform::traffic_control_part(f.race, 0x45EFB0, 0, 0, 0);
    });
}
BENCHMARK(BM_PairsAndLinks);

}  // namespace
