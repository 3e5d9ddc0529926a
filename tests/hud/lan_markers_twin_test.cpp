// The LAN racers' markers and name tags drawn by the navigation display's
// native copy and by the bulk set's body over one race: the bulk body's
// matrix, projection and sight callees are answered the way the native copy
// computes them (the same matrix stack, the car's place on screen and the
// course sight test), its drawing callees recorded as the display records
// them, and both draw lists compared record by record.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "navi_display_fixture.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace {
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
    std::vector<RaceHudDraw> draws;
    std::array<std::uint16_t, 4> text_words{};
};

std::array<std::uint16_t, 4> text_words(const PcRaceMemory& m) {
    return {m.u16(0x956BB4), m.u16(0x956BB6), m.u16(0x956BB8), m.u16(0x956BBA)};
}

Result native(TwinRace& r) {
    r.draws.clear();
    N n = r.n();
    Result out;
    out.refused = !lan_markers_4bb300(n);
    out.draws = r.draws;
    out.text_words = text_words(r.memory);
    return out;
}

Result bulk(TwinRace& r) {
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
        case 0x42CC00: {  // the text position, as the display's own words keep it
            const auto x = static_cast<std::uint16_t>(c.args[0]), y = static_cast<std::uint16_t>(c.args[1]);
            m.put16(0x956BB8, x), m.put16(0x956BBA, y), m.put16(0x956BB4, x), m.put16(0x956BB6, y);
            RaceHudDraw d;
            d.kind = c.address;
            d.params[0] = x, d.params[1] = y;
            out.draws.push_back(d);
            return 0;
        }
        case 0x42CDD0: {  // the name through "%s"
            EXPECT_EQ(c.args[0], 0x626468u);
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
        velora::platform::bulk_call(m, service, call, &stack, &seed, nullptr);
    } catch (const std::exception& e) {
        out.refused = true;
        while (stack.depth > depth) velora::driving::pc_matrix_pop(stack);
    }
    EXPECT_EQ(stack.depth, depth);
    out.text_words = text_words(m);
    return out;
}

std::string describe(const RaceHudDraw& d) {
    std::string s = std::to_string(d.kind) + ":";
    for (u32 p : d.params) s += " " + std::to_string(p);
    s += " '" + std::string(reinterpret_cast<const char*>(d.data), strnlen(reinterpret_cast<const char*>(d.data), 72)) + "'";
    return s;
}

// A refused frame fails as a whole: what either drew before it is not kept.
void expect_same(const Result& a, const Result& b, const std::string& what) {
    EXPECT_EQ(a.refused, b.refused) << what;
    if (a.refused) return;
    std::vector<std::string> x, y;
    for (const auto& d : a.draws) x.push_back(describe(d));
    for (const auto& d : b.draws) y.push_back(describe(d));
    EXPECT_EQ(x, y) << what;
    EXPECT_EQ(a.text_words, b.text_words) << what;
}

TEST(LanMarkersTwin, TheDisplaysCopyAndTheBulkBodyDrawTheSame) {
    // The bulk set runs over an installed image; the race's own blocks hold
    // what both copies read.
    const velora::test_support::ImageStateScope image_state;
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    const struct Case {
        const char* name;
        void (*set)(TwinRace&);
        bool refused;
        std::size_t draws;  // the native copy's, so that a row that draws nothing is seen
    } cases[] = {
        {"name alone, near", [](TwinRace& r) { r.racer(1, -20.0f, 1); }, false, 8},
        {"name alone at the tag's full distance", [](TwinRace& r) { r.racer(1, -99.5f, 2); }, false, 8},
        {"marker and fading name", [](TwinRace& r) { r.racer(1, -125.0f, 3); }, false, 9},
        {"marker at the tag band's end", [](TwinRace& r) { r.racer(1, -150.0f, 4); }, false, 1},
        {"marker, full", [](TwinRace& r) { r.racer(1, -200.0f, 5); }, false, 1},
        {"marker fading", [](TwinRace& r) { r.racer(1, -450.0f, 0); }, false, 1},
        {"at the nearest depth: faded out", [](TwinRace& r) { r.racer(1, -500.0f, 1); }, false, 0},
        {"beyond the nearest depth", [](TwinRace& r) { r.racer(1, -500.5f, 1); }, false, 0},
        {"behind the camera", [](TwinRace& r) { r.racer(1, 30.0f, 1); }, false, 0},
        {"hidden by the ground",
         [](TwinRace& r) {
             r.racer(1, -200.0f, 1);
             r.ground_high = true;
         },
         false, 0},
        {"route window: 50 ahead in, 51 out",
         [](TwinRace& r) {
             r.memory.put16(Race::car(0) + 0x260, 100);
             r.racer(1, -200.0f, 1, 150);
             r.racer(2, -220.0f, 2, 151);
             r.racer(3, -240.0f, 3, 50);
             r.racer(4, -260.0f, 4, 49);
         },
         false, 2},
        {"order flags and skipped cars",
         [](TwinRace& r) {
             r.racer(1, -200.0f, 1);
             r.racer(2, -300.0f, 2);
             r.memory.put8(Race::car(2) + 0x08, 1);
             r.racer(3, -250.0f, 3);
             r.memory.put8(0x79FB48 + 8 + 3, 3);
             r.racer(4, -120.0f, 4);
             r.racer(5, -350.0f, 5);
         },
         false, 1 + 9 + 1},
        {"two names", [](TwinRace& r) { r.racer(1, -30.0f, 0), r.racer(2, -60.0f, 5); }, false, 16},
        {"race record 6 with a marker only", [](TwinRace& r) { r.racer(1, -300.0f, 6); }, false, 1},
        {"race record 6 with a name: refused at the colour", [](TwinRace& r) { r.racer(1, -50.0f, 6); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwinRace a, b;
        c.set(a);
        c.set(b);
        const Result n = native(a);
        const Result t = bulk(b);
        EXPECT_EQ(n.refused, c.refused);
        EXPECT_EQ(n.draws.size(), c.draws);
        expect_same(n, t, c.name);
    }
}

}  // namespace lan_markers_twin
}  // namespace
