// Tuning words of plausible size for the particle families, and a player
// car, its wheels and the camera record in the race effects' map, for the
// tests and the benchmark of a race with every family running.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "effects/particles.h"
#include "render/pc_flush.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velora::test_support {

// A model bank whose texture table lists `count` handles 0x500 + k, each a
// 16 x 16 DDS image header in the video data.
struct SyntheticBank {
    platform::PcPmtResources r;
    std::vector<std::uint8_t> video;

    explicit SyntheticBank(std::uint32_t count) {
        const std::uint32_t handles = 24, records = handles + 4 * count;
        r.system.assign(records + 20 * count, 0);
        auto put = [this](std::size_t o, std::uint32_t v) { driving::Bytes::store32(r.system.data() + o, v); };
        put(8, count);
        r.texture_table = 16;
        put(16, handles);
        r.texture_records = records;
        video.assign(128 * count + 16, 0);
        for (std::uint32_t k = 0; k < count; ++k) {
            put(handles + 4 * k, 0x500 + k);
            put(records + 20 * k + 4, 128 * k);
            driving::Bytes::store32(video.data() + 128 * k, 0x20534444u);
            driving::Bytes::store32(video.data() + 128 * k + 12, 16);
            driving::Bytes::store32(video.data() + 128 * k + 16, 16);
        }
        r.video = video.data();
        r.video_length = video.size();
    }
};



inline constexpr std::uint32_t kWork = 0x60000000;
inline constexpr std::uint32_t kCamera = 0x61000000;
inline constexpr std::uint32_t kCarData = 0x7FF00000;
inline constexpr std::uint32_t kColourTables = 0x74F100;

namespace race_tuning {
inline void f(const platform::PcRaceMemory& m, std::uint32_t a, float v) { m.putf(a, v); }
inline void w(const platform::PcRaceMemory& m, std::uint32_t a, std::uint32_t v) { m.put32(a, v); }
inline void vec(const platform::PcRaceMemory& m, std::uint32_t a, float x, float y, float z) {
    m.putf(a, x);
    m.putf(a + 4, y);
    m.putf(a + 8, z);
}
inline void matrix(const platform::PcRaceMemory& m, std::uint32_t a, float tx = 0, float ty = 0, float tz = 0) {
    const float u[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
    for (std::uint32_t i = 0; i < 16; ++i) m.putf(a + 4 * i, u[i]);
}
}  // namespace race_tuning

// The tuning words, the random record, the draw table and the tyre-mark
// rings; all in the particle data and tyre-mark copies, which keep what
// is written for the life of the context.
inline void tune_particle_race(const platform::PcRaceMemory& m) {
    using namespace race_tuning;
    using namespace platform::particles;
    // The template's birth chance: always.
    w(m, kTemplate + 16, 0x7FFF);
    // Birth: a multiplicative generator; S x scale - offset spans -1..1.
    w(m, kRandom, 12345);
    w(m, kRandom + 4, 0x41C64E6D);
    w(m, kRandom + 8, 0x7FFF);
    f(m, kRandom + 12, 2.0f / (6.0f * 32767.0f));
    f(m, kRandom + 16, 1.0f);
    // Draw routines by kind: debris quads, camera billboards, spark
    // lines, texture-cell points.
    w(m, kDrawTable + 8, 0x418910);
    w(m, kDrawTable + 12, 0x419210);
    w(m, kDrawTable + 20, 0x41A520);
    w(m, kDrawTable + 24, 0x41AE40);
    w(m, kDisplaySwitch, 1);
    w(m, 0x74F7B8, 1);
    f(m, 0x74F7BC, 100.0f);
    f(m, 0x74F7C0, 0.5f);
    w(m, 0x74F7C4, 2);
    f(m, 0x74F7C8, 2.0f);
    f(m, 0x74F7CC, 1.0f);
    f(m, 0x74F7D0, 1.0f);
    f(m, 0x74F7D4, 64.0f);
    // Tyre smoke.
    f(m, 0x74FE80, 20.0f);
    f(m, 0x74FE84, 0.01f);
    f(m, 0x74FE88, 0.3f);
    f(m, 0x74FE90, 0.5f);
    f(m, 0x74FE94, 0.01f);
    f(m, 0x74FE98, 0.95f);
    f(m, 0x74FE9C, 0.9f);
    f(m, 0x74FEA0, 0.01f);
    f(m, 0x74FEA4, 0.5f);
    f(m, 0x74FEA8, 1.0f);
    vec(m, 0x74FEAC, 0.0f, 1.0f, 0.0f);
    vec(m, 0x74FEB8, 0.005f, 0.005f, 0.005f);
    f(m, 0x74FEC4, 30.0f);
    f(m, 0x74FEC8, 0.2f);
    f(m, 0x74FECC, 1.0f);
    f(m, 0x74FED0, 0.8f);
    f(m, 0x74FF5C, 0.3f);
    for (std::uint32_t k = 0; k < 6; ++k) {
        w(m, 0x74FF44 + 4 * k, kColourTables + 16 * k);
        for (std::uint32_t i = 0; i < 4; ++i) w(m, kColourTables + 16 * k + 4 * i, 0xC8808080u + 0x10 * k + i);
    }
    // Sparks.
    f(m, 0x74FF60, 0.5f);
    f(m, 0x74FF64, 0.02f);
    w(m, 0x74FF68, 3);
    w(m, 0x74FF6C, 10);
    for (std::uint32_t k = 0; k < 4; ++k) w(m, 0x74FF70 + 4 * k, k);
    f(m, 0x74FF80, 0.02f);
    w(m, 0x74FF84, 10);
    w(m, 0x74FF88, 30);
    f(m, 0x74FF8C, 0.98f);
    // Gravel and grass.
    f(m, 0x74FF90, 0.5f);
    f(m, 0x74FF94, 0.1f);
    f(m, 0x74FF9C, 1.0f);
    f(m, 0x74FFA0, 0.1f);
    f(m, 0x74FFA4, 0.05f);
    w(m, 0x74FFA8, 1);
    w(m, 0x74FFAC, 20);
    f(m, 0x74FFB0, 0.5f);
    f(m, 0x74FFB4, 0.1f);
    f(m, 0x74FFB8, 0.1f);
    f(m, 0x74FFBC, 0.02f);
    f(m, 0x74FFC0, 0.05f);
    w(m, 0x74FFC4, 1);
    f(m, 0x74FFC8, 0.97f);
    // Water.
    w(m, 0x74FFCC, 0x80C0E0FFu);
    f(m, 0x74FFD0, 0.2f);
    f(m, 0x74FFD4, 0.01f);
    f(m, 0x74FFDC, 0.3f);
    f(m, 0x74FFE0, 0.01f);
    w(m, 0x74FFE4, 2);
    w(m, 0x74FFE8, 30);
    f(m, 0x74FFEC, 0.05f);
    f(m, 0x74FFF0, 0.1f);
    for (std::uint32_t i = 0; i < 4; ++i) w(m, 0x74FFF4 + 4 * i, 0x00A0C0E0u + i);
    w(m, 0x750004, 20);
    f(m, 0x750008, 0.97f);
    // Course-side puffs.
    for (std::uint32_t i = 0; i < 4; ++i) w(m, 0x75000C + 4 * i, 0x00D0D0D0u + i);
    vec(m, 0x75001C, 0.01f, 0.01f, 0.01f);
    f(m, 0x750028, 0.01f);
    f(m, 0x75002C, 200.0f);
    w(m, 0x750030, 30);
    w(m, 0x750034, 5);
    w(m, 0x750038, 10);
    f(m, 0x75003C, 4.0f);
    f(m, 0x750040, 1.0f);
    f(m, 0x750044, 1.0f);
    f(m, 0x750048, 0.8f);
    f(m, 0x75004C, 1.0f);
    f(m, 0x750050, 5.0f);
    w(m, 0x750054, 1);
    // Backfire, tyre marks, effect A.
    w(m, 0x750058, 0xFFFFA040u);
    f(m, 0x75005C, 0.4f);
    for (std::uint32_t i = 0; i < 4; ++i) w(m, 0x750060 + 4 * i, 0xFFFF8000u + i);
    f(m, 0x750070, 0.2f);
    f(m, 0x750074, 0.7f);
    f(m, 0x750078, 0.02f);
    w(m, 0x75007C, 40);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t record = kTireMarks + 20 * k;
        w(m, record, 0);
        w(m, record + 8, 32);
        w(m, record + 12, 0x819638 + 32 * 144 * k);
    }
}

// The player car at the origin, its wheels, its car data and the
// camera behind it; the scene light white.
inline void place_particle_car(const platform::PcRaceMemory& m, std::uint8_t* lights) {
    using namespace race_tuning;
    matrix(m, kWork + 176);
    matrix(m, kWork + 240, 0.0f, 0.3f, 2.0f);
    w(m, kWork + 692, kCarData);
    w(m, kWork + 4, 0xC000);
    f(m, kWork + 88, 1.0f);
    const float wheels[4][3] = {{-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}, {-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        vec(m, kWork + 304 + 12 * k, wheels[k][0], wheels[k][1], wheels[k][2]);
        const std::uint32_t record = 0x82EB00 + 240 * k;
        w(m, 0x82EA38 + 4 * k, record);
        vec(m, record + 112, 0.0f, 1.0f, 0.0f);
        f(m, record + 228, 1.0f);
    }
    f(m, kCarData + 3040, 0.3f);
    f(m, kCarData + 3116, 0.35f);
    f(m, kCarData + 5700, 700.0f);
    vec(m, kCamera + 212, 0.0f, 0.0f, 0.0f);
    vec(m, kCamera + 248, 0.0f, 3.0f, 10.0f);
    vec(m, kCamera + 260, 0.0f, 0.0f, 0.0f);
    m.put8(kCamera + 0x34A, 2);
    f(m, kCamera + 0xB0, 320.0f);
    f(m, kCamera + 0xB4, 240.0f);
    matrix(m, kCamera + 0x140, 0.0f, -3.0f, -10.0f);
    matrix(m, kCamera + 448, 0.0f, 1.0f, 5.0f);
    vec(m, kCamera + 320, 1.0f, 0.0f, 0.0f);
    vec(m, kCamera + 336, 0.0f, 1.0f, 0.0f);
    vec(m, kCamera + 352, 0.0f, 0.0f, 1.0f);
    const std::uint32_t light = 0x899B98;
    for (std::uint32_t a : {0x899C40u, 0x899C44u, 0x899C48u, 0x899CE0u, 0x899CE4u, 0x899CE8u})
        driving::Bytes::store32(lights + (a - light), 0x3F800000u);
}

}  // namespace velora::test_support
