// The LAN racers' markers and name tags drawn by the navigation display's
// native copy and by the bulk set's body over one race: the bulk body's
// matrix, projection and sight callees are answered the way the native copy
// computes them (the same matrix stack, the car's place on screen and the
// course sight test), its drawing callees recorded as the display records
// them. Free of the test framework, so that the modules differential target
// runs the same race (fuzz/twins/modules/twins_modules_hud.h).
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "navi_viewed_race.h"
#include "translated/bulk/bulk_set.h"

namespace lan_markers_twin {

using namespace navi_test;
using u32 = std::uint32_t;

// The display constants the native copy holds, where the bulk body reads
// them: the nearest depth, the lift factor, the screen centre, the full
// marker alpha, the fade start and rate, one, the tag band and its rate,
// and the tag alpha's scale.
struct TwinRace : ViewedRace {
    bool ground_high = false;
    TwinRace() {
        block(0x5B4000, 0x1000);
        block(0x5A4000, 0x1000);
        block(0x5A9000, 0x1000);
        block(0x628000, 0x1000);
        block(0x689200, 0x10);
        memory.putf(0x5B43F4, -500.0f);
        memory.putf(0x5A4608, -2.0f);
        memory.putf(0x5A91B8, 255.0f);
        const struct {
            u32 at;
            float v;
        } constants[] = {{0x6281C8, 320.0f}, {0x6281CC, 240.0f}, {0x62821C, 0.8f},  {0x6282BC, 400.0f},
                         {0x6281C0, 0.01f},  {0x62806C, 1.0f},   {0x62810C, 150.0f}, {0x6282CC, 100.0f},
                         {0x6280EC, 0.02f}};
        for (const auto& c : constants) memory.putf(c.at, c.v);
        memory.put32(0x689208, 100);
        memory.put32(0x689204, 10);
        for (u32 r = 0; r < 8; ++r) memory.put32(0x5C6FA0 + 4 * r, 0x2C0150 + r);
        // Race record r's name: "P" and its digit.
        for (u32 r = 0; r < 6; ++r) {
            memory.put8(0x7DE427 + 108 * r, 'P');
            memory.put8(0x7DE427 + 108 * r + 1, static_cast<std::uint8_t>('0' + r));
        }
        s.ground = &ground;
        s.ground_user = this;
    }
    // Ground never hit, or everywhere above the sight line.
    static bool ground(void* user, unsigned, velora::driving::CourseProbe& p, unsigned& hint) {
        p.y = static_cast<TwinRace*>(user)->ground_high ? 1000.0f : -1000.0f;
        hint = 0;
        return true;
    }
    // A LAN racer of race record r in slot 8 + k, at route index i and depth z
    // (straight ahead of the identity camera).
    void racer(u32 k, float z, u32 r, std::uint16_t index = 0) {
        const u32 c = car(k);
        memory.put8(0x79FB48 + 8 + k, 2);
        memory.put32(c + 0x324, 5);
        memory.put32(c + 0x1054, r);
        memory.put16(c + 0x260, index);
        identity(c + 0xB0);
        memory.putf(c + 0xB0 + 48, 3.0f);
        memory.putf(c + 0xB0 + 52, 1.0f);
        memory.putf(c + 0xB0 + 56, z);
        memory.putf(c + 0x14, 3.0f);
        memory.putf(c + 0x18, 1.0f);
        memory.putf(c + 0x1C, z);
    }
};

struct Result {
    bool refused = false;
    std::string why;
    std::vector<RaceHudDraw> draws;
    std::array<std::uint16_t, 4> text_words{};
    // The bulk body's: a name printed through another format than "%s",
    // and the matrix stack's depth it left above the one it found.
    std::vector<u32> format_words;
    std::int32_t depth_left = 0;
};

inline std::array<std::uint16_t, 4> text_words(const PcRaceMemory& m) {
    return {m.u16(0x956BB4), m.u16(0x956BB6), m.u16(0x956BB8), m.u16(0x956BBA)};
}

// The text position 0x42CC00 as the display's own words keep it, recorded
// as a draw: the bulk body's runs answer it so, in the table and the target.
inline void text_position(PcRaceMemory& m, const velora::platform::PcRaceCall& c, std::vector<RaceHudDraw>& draws) {
    const auto x = static_cast<std::uint16_t>(c.args[0]), y = static_cast<std::uint16_t>(c.args[1]);
    m.put16(0x956BB8, x), m.put16(0x956BBA, y), m.put16(0x956BB4, x), m.put16(0x956BB6, y);
    RaceHudDraw d;
    d.kind = c.address;
    d.params[0] = x, d.params[1] = y;
    draws.push_back(d);
}

inline Result native(TwinRace& r) {
    r.draws.clear();
    N n = r.n();
    Result out;
    out.refused = !lan_markers_4bb300(n);
    out.draws = r.draws;
    out.text_words = text_words(r.memory);
    return out;
}

// Through the bulk set's call (which maps the image's code-data lines), or
// with `image_code` false through its table alone, for a run without an
// installed image: the markers read none of those lines.
inline Result bulk(TwinRace& r, bool image_code = true) {
    using velora::platform::PcRaceCall;
    PcRaceMemory& m = r.memory;
    velora::driving::PcMatrixStack& stack = r.stack;
    Result out;
    const auto draw = [&](const PcRaceCall& c, u32 count) {
        RaceHudDraw d;
        d.kind = c.address;
        for (u32 i = 0; i < count; ++i) d.params[i] = c.args[i];
        out.draws.push_back(d);
    };
    const auto matrix = [&](u32 at) {
        std::array<std::uint8_t, 64> b{};
        for (u32 i = 0; i < 64; ++i) b[i] = m.u8(at + i);
        return b;
    };
    const auto point = [&](u32 at) { return velora::driving::CourseProbe{m.f32(at), m.f32(at + 4), m.f32(at + 8)}; };
    const auto put = [&](u32 at, const velora::driving::CourseProbe& p) {
        m.putf(at, p.x), m.putf(at + 4, p.y), m.putf(at + 8, p.z);
    };
    const velora::platform::PcCallService service = [&](const PcRaceCall& c) -> u32 {
        switch (c.address) {
        case 0x409F90: {  // push, and load the car's matrix
            std::array<std::uint8_t, 64> b = matrix(c.args[0]);
            velora::driving::pc_matrix_push_load(stack, velora::driving::Bytes(b.data(), 64));
            return 0;
        }
        case 0x40A7D0:  // a point through the current matrix
            put(c.args[1], velora::driving::pc_matrix_point(stack, point(c.args[0])));
            return 0;
        case 0x40A170: {  // load the camera's view
            std::array<std::uint8_t, 64> b = matrix(c.args[0]);
            velora::driving::pc_matrix_load(stack, velora::driving::Bytes(b.data(), 64));
            return 0;
        }
        case 0x449940: {  // onto the screen by the camera's two scales
            const velora::driving::CourseProbe v = velora::driving::pc_matrix_point(stack, point(c.args[2]));
            velora::driving::CourseProbe s{};
            if (!(std::fabs(v.z) < 0x1p-23f)) {
                const float t = 1.0f / (0.0f - v.z);
                s = {v.x * (std::bit_cast<float>(c.args[0]) * t), v.y * (std::bit_cast<float>(c.args[1]) * t), v.z};
            }
            put(c.args[3], s);
            velora::platform::pc_answer_st0(c, 0.0);
            return 0;
        }
        case 0x40A010:
            velora::driving::pc_matrix_pop(stack);
            return 0;
        case 0x4BABF0: {  // the course sight test, camera in eax and car in ecx
            N n = r.n();
            bool visible = false;
            if (!sight_4babf0(n, c.eax, c.ecx, visible)) throw std::runtime_error("sight test refused");
            return visible ? 1u : 0u;
        }
        case 0x429580: draw(c, 6); return 0;
        case 0x42CA60:
        case 0x42CCA0:
        case 0x42C360:
        case 0x42CCB0: draw(c, 1); return 0;
        case 0x42CC60: draw(c, 2); return 0;
        case 0x42CC00: text_position(m, c, out.draws); return 0;
        case 0x42CDD0: {  // the name through "%s"
            if (c.args[0] != 0x626468u) out.format_words.push_back(c.args[0]);
            RaceHudDraw d;
            d.kind = c.address;
            for (u32 k = 0; k < 32; ++k) {
                const std::uint8_t ch = m.u8(c.args[1] + k);
                if (ch == 0) break;
                d.data[k] = ch;
            }
            out.draws.push_back(d);
            return 0;
        }
        default:
            throw std::runtime_error("unanswered call " + std::to_string(c.address));
        }
    };
    PcRaceCall call;
    call.address = 0x4BB300;
    u32 seed = 1;
    const std::int32_t depth = stack.depth;
    try {
        if (image_code) {
            velora::platform::bulk_call(m, service, call, &stack, &seed, nullptr);
        } else {
            velora::platform::TranslatedModule set;
            set.functions = velora::platform::bulk_functions;
            set.pops = velora::platform::bulk_pops_table();
            set.matrix_stack = &stack;
            set.rand_seed = &seed;
            velora::platform::translated_call_list(m, service, set, call.address, {}, {});
        }
    } catch (const std::exception& e) {
        out.refused = true;
        out.why = e.what();
        while (stack.depth > depth) velora::driving::pc_matrix_pop(stack);
    }
    out.depth_left = stack.depth - depth;
    out.text_words = text_words(m);
    return out;
}

}  // namespace lan_markers_twin
