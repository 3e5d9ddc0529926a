// A LAN car's tick (0x4A60D0) with its course following, through the
// network-car set and through the traffic's rewrite from the same bytes on
// the LAN contact course: placed on the road, its predicted place off the
// road, and moved off the road after a first placement that held. Both
// leave the same car work, and both print the diagnostic line only when the
// moved car cannot be placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "traffic/traffic_wrappers.h"
#include "translated/network_cars/network_cars_set.h"
#include "vehicle/road_info.h"

namespace velora::test {
namespace {

using test_support::LanCars;
using u32 = std::uint32_t;

constexpr u32 kPrintf = 0x580F92, kUnplacedLine = 0x5A9218;
constexpr u32 kPos = 20, kVel = 32, kFlags = 8, kSpeed = 452;
constexpr u32 kProgress = 0x7DE480 + 108 * 1;  // the LAN car's entry's +100
constexpr u32 kChannels = 0x7DD140 + 780 * 1;  // the LAN car's three motion channels

// What one body left: the car work, the printf lines it gave, and its
// refusal text (empty when it ran through).
struct Outcome {
    std::vector<std::uint8_t> car, channels;
    std::vector<u32> lines;
    std::string refused;
    float progress = 0.0f;  // the car's entry's route progress
};

struct FollowRig {
    LanCars lan{2};
    u32 seed = 0;
    platform::TranslatedModule module = platform::network_cars_module(&lan.stack, &seed);
    // The set's calls out: the settling runs the traffic's own part, as the
    // network-car call filter hands it (the rewrite runs it within itself);
    // the rest, the printf among them, reach the rig's log.
    platform::PcCallService service = [this](const platform::PcRaceCall& c) -> u32 {
        if (c.address == 0x46E4B0) return platform::traffic_control_part(lan.race, c.address, c.args[0], c.args[1], c.args[2]);
        return lan.race.service(c);
    };
    FollowRig() {
        lan.block(platform::kGuestStackBase, platform::kGuestStackSize);
        lan.block(0x89B560, 0x20);
        // The set's own road info turns the lane's normal into the world
        // (flat here); the rewrite's road info is the rig's answer.
        lan.answers[0x43D390] = [this](const platform::PcRaceCall& c) -> u32 {
            lan.putv(c.args[2], 0.0f, 1.0f, 0.0f);
            return c.args[2];
        };
    }
    u32 car() const { return LanCars::work(1); }
    std::vector<u32> lines(std::size_t from) const {
        std::vector<u32> out;
        for (std::size_t i = from; i < lan.calls.size(); ++i)
            if (lan.calls[i].address == kPrintf) out.push_back(lan.calls[i].args[0]);
        return out;
    }
    Outcome run(const std::function<void()>& body) {
        Outcome o;
        const std::size_t mark = lan.calls.size();
        try {
            body();
        } catch (const std::exception& e) {
            o.refused = e.what();
        }
        const driving::Bytes b = lan.memory.bytes(car(), LanCars::kWorkBytes);
        o.car.assign(b.data, b.data + LanCars::kWorkBytes);
        const driving::Bytes ch = lan.memory.bytes(kChannels, 780);
        o.channels.assign(ch.data, ch.data + 780);
        o.lines = lines(mark);
        o.progress = lan.memory.f32(kProgress);
        return o;
    }
    // Both bodies from the same bytes: the translation first, then the
    // rewrite on the bytes as they were.
    std::pair<Outcome, Outcome> both() {
        const std::vector<std::uint8_t> before = lan.pass_bytes();
        const driving::Bytes ch = lan.memory.bytes(kChannels, 780);
        const std::vector<std::uint8_t> channels(ch.data, ch.data + 780);
        const u32 w = car();
        const auto diff = test_support::GuestDiff::writable(lan.memory);
        const Outcome translated = run([&] {
            platform::TranslatedRegisters registers{};
            const u32 args[1] = {w};
            platform::translated_call_list(lan.memory, service, module, 0x4A60D0, registers, args);
        });
        // Beyond the car work, the translation writes only the LAN car's
        // three motion channels, its entry's route progress and the
        // services' scratch frames: the car and the channels are compared
        // with the rewrite's, the progress by the rows that read it.
        for (const auto& [a, v] : diff.changed()) {
            const bool car_work = a >= w && a - w < LanCars::kWorkBytes;
            const bool channels = a >= kChannels && a - kChannels < 780, progress = a >= kProgress && a - kProgress < 4;
            const bool frames = a >= platform::traffic_module::kScratchFloor && a < platform::traffic_module::kScratchTop;
            if (!car_work && !channels && !progress && !frames) {
                ADD_FAILURE() << "the translation wrote " << std::hex << a << " beyond what its tick may";
                break;
            }
        }
        lan.restore_pass_bytes(before);
        std::memcpy(lan.memory.bytes(kChannels, 780).data, channels.data(), channels.size());
        lan.stack.depth = 0;
        const Outcome native = run([&] {
            u32 result = 0;
            const u32 args[1] = {w};
            if (!platform::traffic_network_call(lan.race, 0x4A60D0, 0, args, 1, result))
                throw std::logic_error("no native row");
        });
        return {translated, native};
    }
};

TEST(NetcarFollowTwins, TheDiagnosticLineOnlyWhenTheMovedCarCannotBePlaced) {
    struct Case {
        const char* name;
        // The car before its tick (its newest state, predicting (7, 11) on
        // the lane, stays as the rig lays it).
        float x, z;
        // Where the state predicts the car instead, when not on the lane.
        bool predicted_off = false;
        bool snapped, printed;
    };
    // The placement reads the image's tables.
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const Case cases[] = {
        {"on the road, placed", 7.0f, 10.0f, false, false, false},
        {"the predicted place off the road: snapped, no line", 7.0f, 10.0f, true, true, false},
        {"moved off the road after the first placement: the line, snapped", 200.0f, 10.0f, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowRig r;
        const u32 w = r.car();
        r.lan.putv(w + kPos, c.x, 0.0f, c.z);
        r.lan.putv(w + kVel, 0.0f, 0.0f, 0.0f);
        if (c.predicted_off) {
            const u32 state = 0x7EE240 + 2304 * 1 + 36 * 3;
            r.lan.memory.putf(state + 4, 500.0f);
        }
        const auto [translated, native] = r.both();
        EXPECT_EQ(translated.refused, "");
        EXPECT_EQ(native.refused, "");
        const std::vector<u32> want = c.printed ? std::vector<u32>{kUnplacedLine} : std::vector<u32>{};
        EXPECT_EQ(translated.lines, want) << "translated";
        EXPECT_EQ(native.lines, want) << "native";
        EXPECT_EQ(translated.channels, native.channels);
        const auto flags = [](const Outcome& o) { return o.car[kFlags] & 1u; };
        EXPECT_EQ(flags(translated), c.snapped ? 1u : 0u) << "translated";
        EXPECT_EQ(flags(native), c.snapped ? 1u : 0u) << "native";
        for (std::size_t i = 0; i < native.car.size(); ++i)
            if (native.car[i] != translated.car[i]) {
                ADD_FAILURE() << "car work +" << i << ": translated " << int{translated.car[i]} << ", native "
                              << int{native.car[i]};
                break;
            }
    }
}

// The placed car's step toward its prediction (on the lane's centre line,
// along z, at (7, 11), its along-road speed the state's rate): each part of
// the displacement grows from the predicted speed by the margin, or by the
// blend of what is left, never past the prediction; the whole is then held
// to the car's previous speed plus the margin.
TEST(NetcarFollowTwins, ThePlacedCarStepsTowardItsPrediction) {
    struct Case {
        const char* name;
        float z;      // the car's z before its tick (x on the prediction)
        float speed;  // its previous velocity, along z
    };
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const Case cases[] = {
        {"on the prediction: no step, speed 0", 11.0f, 50.0f},
        {"far behind the prediction: the blended step", 0.0f, 50.0f},
        {"just behind: the prediction reached, not passed", 10.0f, 50.0f},
        {"the prediction behind the car: the step backwards", 30.0f, 50.0f},
        {"a slow car: the step held to its speed plus the margin", 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowRig r;
        const u32 w = r.car(), state = 0x7EE240 + 2304 * 1 + 36 * 3;
        r.lan.memory.putf(0x62813C, 0.1f);  // the along-road blend
        r.lan.putv(w + kPos, 7.0f, 0.0f, c.z);
        r.lan.putv(w + kVel, 0.0f, 0.0f, c.speed);
        const float margin = r.lan.memory.f32(0x6280EC), blend = r.lan.memory.f32(0x62813C);
        const float rate = r.lan.memory.f32(state + 16), target = r.lan.memory.f32(state + 8);
        const float s = std::fabs(target - c.z);
        const float grown = (s - rate) * blend + rate, least = rate + margin;
        float step = std::min(s, std::max(grown, least));
        if (step - c.speed > margin) step = c.speed + margin;
        const float dz = target < c.z ? -step : step;
        const auto [translated, native] = r.both();
        for (const Outcome* o : {&translated, &native}) {
            const char* which = o == &translated ? "translated" : "native";
            const auto f = [&](u32 at) {
                float v;
                std::memcpy(&v, o->car.data() + at, 4);
                return v;
            };
            EXPECT_EQ(o->refused, "") << which;
            EXPECT_EQ(o->car[kFlags] & 1u, 0u) << which;
            EXPECT_EQ(f(kPos), 7.0f) << which;
            EXPECT_NEAR(f(kPos + 8), c.z + dz, 1e-5f) << which;
            EXPECT_EQ(f(kVel), 0.0f) << which;
            EXPECT_NEAR(f(kVel + 8), dz, 1e-5f) << which;
            EXPECT_NEAR(f(kSpeed), step, 1e-5f) << which;
        }
        EXPECT_EQ(translated.car, native.car);
    }
}

// The step at the ends of the single range, where the game's own roundings
// show. The along-road limit is formed in plain single precision, so a
// blended length below the single range rounds once; the scaling factor of
// a step cut to a margin below the single range stays on the x87 stack
// (stored first, half the margin's last unit would round away); lengths
// past the single range are compared as the floats they are stored as
// (infinity less infinity does not limit, so the whole step is taken).
TEST(NetcarFollowTwins, TheStepKeepsTheGameRoundingsAtTheEndsOfTheSingleRange) {
    struct Case {
        const char* name;
        u32 margin;            // the speed margin's bits
        u32 blend;             // the along-road blend's bits (the across blend is 1)
        float target_z, rate;  // the newest state's z and z rate (its x is 7)
        float x, z;            // the car before its tick
        float vx, vz;          // its previous velocity
        u32 want_x, want_z;    // where it ends, placed
        u32 step_x, step_z;    // its new velocity
    };
    constexpr float kHuge = 0x1.8p127f;  // the step's parts: their length is past the single range
    const u32 k7 = std::bit_cast<u32>(7.0f), kHugeBits = std::bit_cast<u32>(kHuge);
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const Case cases[] = {
        // No speed on the road and no margin: the step is the blend's share
        // of the way, 0x1.965adep0 times a blend below the single range,
        // whose product rounded to 24 bits first would end one unit higher.
        {"a blended length below the single range: rounded once", 0u, 0x0045DEE2u, 0x1.965adep0f, 0.0f, 7.0f, 0.0f,
         0.0f, 0.0f, k7, 0x006EE847u, 0u, 0x006EE847u},
        // Standing, two units of step wanted (the blend's), cut to the
        // margin: the factor is half the margin, exact only on the x87.
        {"cut to a margin below the single range: the margin's bits", 3u, std::bit_cast<u32>(0.1f), 11.0f, 1.0f, 7.0f,
         0.0f, 0.0f, 0.0f, k7, 3u, 0u, 3u},
        // The prediction (7, 11) a huge step away on both axes; the previous
        // speed past the single range too, though less than the step's.
        {"both lengths past the single range: the whole step", std::bit_cast<u32>(0.125f), std::bit_cast<u32>(1.0f),
         11.0f, 1.0f, 7.0f - kHuge, 11.0f - kHuge, kHuge, 0x1.66p127f, 0u, 0u, kHugeBits, kHugeBits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowRig r;
        const u32 w = r.car(), state = 0x7EE240 + 2304 * 1 + 36 * 3;
        // The vector length floor at the game's value.
        r.lan.memory.put32(0x6282A8, static_cast<u32>(std::bit_cast<std::uint64_t>(0.0001)));
        r.lan.memory.put32(0x6282AC, static_cast<u32>(std::bit_cast<std::uint64_t>(0.0001) >> 32));
        r.lan.memory.put32(0x6280EC, c.margin);
        r.lan.memory.put32(0x62813C, c.blend);
        r.lan.memory.putf(0x6280E8, 1.0f);
        r.lan.memory.putf(state + 8, c.target_z);
        r.lan.memory.putf(state + 16, c.rate);
        r.lan.putv(w + kPos, c.x, 0.0f, c.z);
        r.lan.putv(w + kVel, c.vx, 0.0f, c.vz);
        const auto [translated, native] = r.both();
        for (const Outcome* o : {&translated, &native}) {
            const char* which = o == &translated ? "translated" : "native";
            const auto f = [&](u32 at) {
                u32 v;
                std::memcpy(&v, o->car.data() + at, 4);
                return v;
            };
            EXPECT_EQ(o->refused, "") << which;
            EXPECT_EQ(o->lines, std::vector<u32>{}) << which;
            EXPECT_EQ(o->car[kFlags] & 1u, 0u) << which;
            EXPECT_EQ(f(kPos), c.want_x) << which;
            EXPECT_EQ(f(kPos + 8), c.want_z) << which;
            EXPECT_EQ(f(kVel), c.step_x) << which;
            EXPECT_EQ(f(kVel + 8), c.step_z) << which;
        }
        EXPECT_EQ(translated.car, native.car);
    }
}

// The route progress a placed car stores keeps each twin's own rounding
// (the family's ruling on 0x457480): with the car on its prediction it
// stays where it stands, every other byte of the car agrees and the two
// progress floats stay within a ten-thousandth of each other. The first
// places, whose coordinates fill their significands, are where the rules
// part in the last bits; the last ones, on the lane's quarter grid, where
// both are exact.
TEST(NetcarFollowTwins, ThePlacedCarsProgressKeepsEachTwinsRounding) {
    struct Place {
        float x, z;
        bool parts;  // the two progress floats differ
    };
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const Place places[] = {
        {0x1.fa0ec8p+0f, 0x1.371d7ap-2f, true},
        {0x1.555326p+0f, 0x1.50385ep+0f, true},
        {0x1.ce0c9ep+1f, 0x1.835efcp-3f, true},
        {2.5f, 1.25f, false},
        {7.0f, 11.0f, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(::testing::Message() << p.x << " " << p.z);
        FollowRig r;
        // The rewrite's road info as the router answers it, from the
        // installed world's views of the lane the set reads as guest tables.
        r.lan.answers[0x43E3B0] = [&r](const platform::PcRaceCall& c) -> u32 {
            const driving::CourseWorldTables tables = r.lan.course.tables();
            driving::PcRoadInfoContext road{&tables, &r.lan.course.stack, 0.0f, 0.0f};
            return static_cast<u32>(driving::pc_get_cs_road_info_by_cs_len(
                r.lan.memory.bytes(c.args[0], 100), r.lan.memory.bytes(c.args[1], 16), static_cast<int>(c.args[2]), road));
        };
        const u32 w = r.car(), state = 0x7EE240 + 2304 * 1 + 36 * 3;
        r.lan.memory.putf(state + 4, p.x);
        r.lan.memory.putf(state + 8, p.z);
        r.lan.memory.putf(state + 16, 0.0f);
        r.lan.putv(w + kPos, p.x, 0.0f, p.z);
        r.lan.putv(w + kVel, 0.0f, 0.0f, 0.0f);
        const auto [translated, native] = r.both();
        ASSERT_EQ(translated.refused, "");
        ASSERT_EQ(native.refused, "");
        EXPECT_EQ(translated.car[kFlags] & 1u, 0u);
        EXPECT_EQ(native.car[kFlags] & 1u, 0u);
        EXPECT_EQ(translated.car, native.car);
        EXPECT_NEAR(translated.progress, native.progress, 1e-4f * std::max(1.0f, std::fabs(native.progress)));
        EXPECT_EQ(std::bit_cast<u32>(translated.progress) != std::bit_cast<u32>(native.progress), p.parts)
            << translated.progress << " " << native.progress;
    }
}

}  // namespace
}  // namespace velora::test
