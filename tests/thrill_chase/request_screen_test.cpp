// One request on screen from its banner to its result: the mode's frame
// runs the meter, the flights and the banner, the display draws what the
// frame left (the face after the result), frame by frame; the per-frame
// sprite calls and draw list are the same in two runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "render/pc_vehicle_draw.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::platform::PcVehicleDrawCall;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

struct Screens {
    std::string log;
    u32 flights = 0, most_lit = 0, faces = 0, banner_places = 0;
};

Screens one_request() {
    ThrillScene s;
    auto& m = s.f.memory;
    std::vector<PcVehicleDrawCall> draws;
    s.f.race.draws = &draws;
    const std::pair<u32, float> constants[] = {
        {0x5B0210, 100.0f}, {0x5B020C, 50.0f}, {0x628088, 1.0f},  {0x5B0200, 1.0f},  {0x5B01FC, 0.25f},
        {0x6281D4, 10.0f},  {0x5B01F8, 3.0f},  {0x5AFD38, 0.5f},  {0x5A9254, 0.25f}, {0x6282D4, 4.0f},
        {0x6280E4, 0.5f},   {0x628064, 1.0f},  {0x5B01F0, -30.0f}, {0x5B02A4, 12.0f}, {0x5B02A0, 34.0f},
        {0x5B029C, 56.0f},  {0x5B02A8, 40.0f}, {0x5B02B8, 30.0f}, {0x5B02B4, 0.25f}, {0x5B0068, 0.2f},
        {0x628138, 5.0f},   {0x62806C, 1.0f},  {0x5AFD64, 0.1f},  {0x5AFD60, 20.0f}, {0x6281C8, 1.0f}};
    for (const auto& [at, v] : constants) m.putf(at, v);
    for (u32 v = 0; v < 7; ++v) m.put32(0x5A9468 + 4 * v, 0x2B0100 + v);
    for (u32 g = 0; g < 8; ++g) m.put32(0x5AFD40 + 4 * g, 0x2C0070 + g);
    m.put32(0x5A93F0 + 4 * 4, 0x2B0034);
    m.put32(0x5A9484 + 4 * 2, 0x2B0042);
    for (u32 r = 0; r < 20; ++r) m.put32(0x7F1A08 + 28 * r + 20, 0xFFFFFFFF);
    m.put8(0x7F2548, 0);
    m.put32(s.player() + 0x68, 3);

    // The request starts: kind 1, the meter running, its banner with text.
    m.put32(0x7F2428, 1);
    m.put32(0x7F19F8, 1);
    s.f.t.banner_open_460970(1, 4, 2, 0xFFFFFFFF, 120);
    Screens out;
    for (u32 frame = 0; frame < 140; ++frame) {
        if (frame < 60) m.put32(0x7F8AFC, m.u32(0x7F8AFC) + 2500);  // as its check would
        if (frame == 60) {
            m.put32(0x7F8B28, 120);
            s.f.t.request_end_462f10(5, 0, 3);
        }
        if (frame % 7 == 3) s.status[100 + frame / 2] = 3;  // some animations finish
        s.take_screen();
        s.run(0x464D20);
        s.run(0x462CD0);
        std::ostringstream o;
        o << "frame " << frame << "\n" << s.take_screen();
        for (const PcVehicleDrawCall& d : draws) {
            o << std::hex << d.routine;
            for (u32 i = 0; i < d.count && i < 6; ++i) o << " " << d.args[i];
            o << std::dec << " @";
            for (float f : d.matrix) o << " " << f;
            o << "\n";
        }
        draws.clear();
        const std::string text = o.str();
        out.log += text;
        out.flights = std::max(out.flights, m.u32(0x7F8B20));
        u32 lit = 0;
        for (u32 k = 1; k < 20; ++k) lit += m.u32(0x7F1A08 + 28 * k);
        out.most_lit = std::max(out.most_lit, lit);
        for (std::size_t at = text.find("sprite 2c0075"); at != std::string::npos; at = text.find("sprite 2c0075", at + 1))
            ++out.faces;
        for (std::size_t at = text.find("place 100 "); at != std::string::npos; at = text.find("place 100 ", at + 1))
            ++out.banner_places;
    }
    EXPECT_EQ(m.u32(0x7F19F8), 0u);
    EXPECT_EQ(m.u32(0x7F2428), 3u);
    return out;
}

TEST(RequestScreen, FromBannerToResultTheSameInTwoRuns) {
    const Screens a = one_request(), b = one_request();
    EXPECT_EQ(a.log, b.log);
    EXPECT_GE(a.flights, 1u);        // thrills flew to the arc, icons flew off at the end
    EXPECT_EQ(a.most_lit, 16u);      // 150,000 points: level 16, one icon each, below the cap of 19
    EXPECT_EQ(a.faces, 80u);         // the face of grade 5 on every frame from the result on
    EXPECT_GE(a.banner_places, 11u); // the opening of the request's banner
}

}  // namespace
