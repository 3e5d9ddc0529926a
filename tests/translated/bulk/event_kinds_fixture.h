// The race event kinds' scene: the manager with its active event record and
// event data record, the player car, the event works, the shared event
// table, the kinds' vtables and the game image's constants they read (simple
// values, so that a test can work a result out by hand), and a recording
// call service answering the callees outside the set.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {

namespace evk {
inline constexpr std::uint32_t kBlocks = 0x0C300000;
inline constexpr std::uint32_t kObject = kBlocks, kEvent = kBlocks + 0x400, kData = kBlocks + 0x800,
                               kCar = kBlocks + 0x1000, kRecord = kBlocks + 0x3000, kList = kBlocks + 0x3400,
                               kWorkCars = 0x0C400000;
inline constexpr std::uint32_t kWorkCarSize = 0x1000, kWorkCarCount = 64;  // car work n at kWorkCars + n * kWorkCarSize
inline constexpr std::uint32_t kManager = rm::kManager;

// The roads on which a kind's step or display is outside its own event: a
// scene of another kind, or one of the words it checks cleared.
struct OutsideRoad {
    const char* what;
    bool other_kind;
    std::uint32_t clear;  // the word cleared, 0 for none
};
inline constexpr OutsideRoad kOutsideRoads[] = {
    {"another kind's event", true, 0},
    {"no active event", false, rm::kManager + 0x80},
    {"no event data", false, kEvent + 0x58},
    {"no player car", false, rm::kManager + 0x7660},
};
inline constexpr std::uint32_t kTableCount = 0x85B350, kTable = 0x85B358, kHitVoices = 0x8572C0,
                               kTouchRotation = 0x8572B4, kTouchCount = 0x8572B8;
inline constexpr std::uint32_t kWorks = 0x799B38, kOpen = 0x79FB48;
inline constexpr std::uint32_t kBaseStep = 0x521930, kBaseVtable = 0x5EA328, kFree = 0x5801A7;
inline constexpr std::uint32_t kVoice = 0x45BD30, kFace = 0x487D90, kFaceRelease = 0x487DD0,
                               kSpeedRecord = 0x4F0030, kInstall = 0x4EF870, kSound = 0x424940,
                               kPick = 0x521350, kBand = 0x5056B0, kUpkeep = 0x521AE0, kClose = 0x4401D0,
                               kRand = 0x580F40, kBaseMethod = 0x49A650, kSprite = 0x4295D0,
                               kSceneTiming = 0x429780, kCrash = 0x4A2270, kTime = 0x44FE40, kCruise = 0x4FB870,
                               kContact = 0x4AA370, kTimer = 0x4AF500, kRoadIndex = 0x43F370;
// The voice pick's tables (kinds 1 and 2's, every other kind's) and its last
// accepted index.
inline constexpr std::uint32_t kPickVoicesA = 0x5EA254, kPickVoicesB = 0x5EA268, kLastVoice = 0x85B32C;
inline constexpr std::uint32_t kFillRuns = 0x510F70, kFillSingles = 0x510FC0, kFillSingleList = 0x5114F0,
                               kFillRunList = 0x50AFB0;
// The UI resource calls of the HUD widget set-up.
inline const std::set<std::uint32_t> kUi = {0x465250, 0x465860, 0x465970, 0x465310};

// A kind's routines: vtable, destructor, destroy slot, step, restart,
// display and phase slot (0: the base class's).
struct Kind {
    std::uint32_t kind, vtable, dtor, destroy, step, restart, display, phase;
};
inline constexpr Kind kKinds[] = {
    {1, 0x5E6174, 0x512F70, 0x513220, 0x512F80, 0, 0, 0},
    {2, 0x5E6144, 0x512CB0, 0, 0x512CC0, 0, 0, 0},
    {3, 0x5E6118, 0x512970, 0x512C70, 0x512980, 0, 0, 0},
    {4, 0x5E60EC, 0x512750, 0x512930, 0x512760, 0, 0, 0},
    {5, 0x5E60C0, 0x5124E0, 0x512710, 0x5124F0, 0, 0, 0},
    {6, 0x5E6094, 0x5121C0, 0x5123C0, 0x5123E0, 0, 0, 0x5121D0},
    {7, 0x5E6068, 0x511ED0, 0x512040, 0x512060, 0, 0, 0x511EE0},
    {8, 0x5E603C, 0x511AF0, 0x511D80, 0x511DA0, 0, 0, 0x511BA0},
    {9, 0x5E6010, 0x511390, 0x511970, 0x511990, 0x5113A0, 0x5113D0, 0x511530},
    {10, 0x5E5FE4, 0x510F60, 0x5112A0, 0x5112C0, 0, 0, 0x511010},
    {11, 0x5E5FB8, 0x510A00, 0x510BC0, 0x510BE0, 0, 0x510A10, 0},
    {12, 0x5E5F88, 0x510620, 0x5109C0, 0x510630, 0, 0, 0},
    {13, 0x5E5F28, 0x50FAE0, 0x510000, 0x510020, 0x50FAF0, 0x50FB00, 0},
    {14, 0x5E5E68, 0x50F190, 0x50F570, 0x50F590, 0, 0x50F910, 0},
};
inline const Kind& kind(std::uint32_t n) { return kKinds[n - 1]; }

// The constants' values.
inline constexpr float kFull = 100.0f;
}  // namespace evk

class EventKindTest : public RequestManagerTest {
protected:
    std::map<std::uint32_t, std::uint32_t> image_words;
    std::uint32_t speed_record = 0;     // what 0x4F0030 answers
    std::uint32_t band = 0;             // what the band test answers
    double distance = 0;                // what 0x40F140 answers
    double timer = 0;                   // the game timer's value (0x4AF500)
    std::uint32_t time_left = 0;        // what 0x44FE40 answers
    std::vector<std::uint32_t> rands;   // rand()'s answers, in order (then 0)
    std::uint32_t object_road_index = 0xFFFF;  // what the road index of an opened object answers
    std::size_t next_rand = 0;

    void SetUp() override {
        using namespace evk;
        RequestManagerTest::SetUp();
        f.block(kBlocks, 0x10000);
        f.block(kWorkCars, kWorkCarSize * kWorkCarCount);
        f.block(0x857000, 0x7000);
        f.block(0x799000, 0x6000);
        f.block(0x79F000, 0x1000);
        f.block(0x6AD000, 0x1000);
        f.memory.putf(0x6ADDC4, kFull);
        for (const Kind& k : kKinds) {
            std::vector<std::uint32_t> slots = {k.destroy, k.restart ? k.restart : kBaseMethod, 0, k.step,
                                                k.display ? k.display : kBaseMethod, 0, 0, 0,
                                                k.phase};
            for (std::uint32_t i = 0; i < slots.size(); ++i) image_words[k.vtable + 4 * i] = slots[i];
        }
        for (std::uint32_t i = 0; i < 9; ++i) image_words[kBaseVtable + 4 * i] = i == 0 ? 0 : kBaseMethod;
        const std::map<std::uint32_t, float> constants = {
            {0x62806C, 1.0f},  {0x628244, 0.0f},   {0x628100, 10.0f}, {0x628128, 0.1f},   {0x628064, 0.5f},
            {0x6280F0, 1.0f},  {0x6280F4, 70.0f},  {0x6282A4, 2.0f},  {0x6282D4, 20.0f},  {0x628284, 20.0f},
            {0x5B0170, 1.0f},  {0x5B4354, 50.0f},  {0x5B43B8, 1.0f},  {0x5C36A8, 2.0f},   {0x5E6170, 2.0f},
            {0x5E5A30, 2.0f},  {0x628084, 0.5f},   {0x628088, 0.25f}, {0x6280B0, 3.0f},   {0x6280C0, 10.0f},
            {0x6280C8, 0.5f},  {0x62813C, 0.25f},  {0x628154, 1.0f / 32768.0f},  {0x6281C0, 1.0f},
            {0x6282A0, 0.5f},  {0x6282C4, 0.25f},  {0x628304, 5.0f},  {0x619A34, 1.0f},   {0x5A91BC, 0.1f},
            {0x5B0058, 0.5f},  {0x5B005C, 4.0f},   {0x5B0068, 0.5f},  {0x5B006C, 3.0f},   {0x5B3A1C, 100.0f},
            {0x5B43EC, 1.5f},  {0x5C4020, 0.75f},  {0x5C403C, 0.5f},  {0x5E5E94, 0.5f},
        };
        for (const auto& [a, v] : constants) image_words[a] = std::bit_cast<std::uint32_t>(v);
        for (std::uint32_t i = 0; i < 5; ++i) {
            image_words[0x5EA254 + 4 * i] = 300 + i;
            image_words[0x5EA268 + 4 * i] = 310 + i;
        }
        for (std::uint32_t i = 0; i < 3; ++i) image_words[0x5B02E0 + 4 * i] = 401 + i;
        for (std::uint32_t i = 0; i < 18; ++i) {
            image_words[0x5E5E98 + 4 * i] = 0x5000 + i;
            image_words[0x5E5EE0 + 4 * i] = 0x6000 + i;
        }
        for (std::uint32_t i = 0; i < 6; ++i) {
            image_words[0x5E5F58 + 4 * i] = (800 + 2 * i) | ((801 + 2 * i) << 16);
            image_words[0x5E5F70 + 4 * i] = (700 + 2 * i) | ((701 + 2 * i) << 16);
        }
        for (std::uint32_t i = 0; i < 10; ++i) {
            image_words[0x5E5E18 + 4 * i] = 0x460100 + i;
            image_words[0x5E5E40 + 4 * i] = 0x460200 + i;
        }
        image_words[0x5E5FB4] = 901 | (902 << 16);
        f.block(0x6B4000, 0x1000);
        for (const std::uint32_t a : {kVoice, kFace, kFaceRelease, kInstall, kSound, kBaseMethod, kSprite,
                                      kSceneTiming, kCrash, kCruise})
            f.stand_in(a, 0);
        f.stand_in_event_close();
        f.stand_in(kSpeedRecord, 0, [this](TranslatedFixture&, const PcRaceCall&) { return speed_record; });
        // No voice accepted yet: the pick's first index is the one asked for.
        f.put32(kLastVoice, 0xFFFFFFFF);
        f.stand_in(kTimer, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, timer);
            return c.eax;
        });
        f.stand_in(kBand, 16, [this](TranslatedFixture&, const PcRaceCall&) { return band; });
        // The shared table's driver runs in the set: race object table 0
        // has no records, so it opens nothing, and every opened object
        // stands far ahead on the road, so it closes nothing unless a test
        // moves one.
        f.block(0x84D600, 0x400);
        f.stand_in(kRoadIndex, 0, [this](TranslatedFixture&, const PcRaceCall&) { return object_road_index; });
        f.stand_in(kRand, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            return next_rand < rands.size() ? rands[next_rand++] : 0u;
        });
        for (const std::uint32_t a : {0x409F30u, 0x40A2D0u, 0x40A3E0u, 0x40A410u, 0x40A440u, 0x40A010u, 0x40EF00u,
                                      0x40EF40u, 0x40EFA0u, 0x40F050u, 0x521270u})
            f.stand_in(a, 0);
        // The transform: the point moved by (1000, 0, 2000), so a post shows
        // which point it came from.
        f.stand_in(0x40A7D0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.putf(c.args[0], fx.memory.f32(c.args[1]) + 1000.0f);
            fx.memory.putf(c.args[0] + 4, fx.memory.f32(c.args[1] + 4));
            fx.memory.putf(c.args[0] + 8, fx.memory.f32(c.args[1] + 8) + 2000.0f);
            return 0u;
        });
        f.stand_in(0x40F140, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, distance);
            return 0u;
        });
        f.stand_in(kTime, 0, [this](TranslatedFixture&, const PcRaceCall&) { return time_left; });
        f.stand_in(0x465250, 0);
        f.stand_in(0x465860, 44);
        f.stand_in(0x465970, 0);
        f.stand_in(0x465310, 16);
    }

    // The image words placed, one read-only page per page they touch.
    void place_image() {
        std::map<std::uint32_t, std::vector<std::uint8_t>> pages;
        for (const auto& [a, v] : image_words) {
            auto& p = pages[a & ~0xFFFu];
            if (p.empty()) p.assign(0x1000, 0);
            for (std::uint32_t i = 0; i < 4; ++i) p[(a & 0xFFF) + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        for (const auto& [page, bytes] : pages) f.image(page, bytes);
    }

    // The object of kind `n` and an active event of kind `event_kind` in
    // `phase`, window 100 to 200, the player car at course position 150.
    void scene(std::uint32_t n, std::uint32_t event_kind, std::uint32_t phase) {
        using namespace evk;
        // Kinds past the table (their steps are tested apart) get no class.
        f.put32(kObject, n >= 1 && n <= std::size(kKinds) ? kind(n).vtable : 0);
        f.put32(kObject + 4, kManager);
        f.put32(kObject + 8, n);
        set_field(0x80, kEvent);
        set_field(0x7660, kCar);
        f.memory.put16(kEvent, 100);
        f.memory.put16(kEvent + 2, 200);
        f.put32(kEvent + 8, phase);
        f.put32(kEvent + 0x58, kData);
        f.put32(kData, event_kind);
        f.memory.put16(kCar + 0x64, 150);
    }
    void phase(std::uint32_t p) { f.put32(evk::kEvent + 8, p); }
    // A frame of the step of kind n.
    TranslatedFixture::Result step(std::uint32_t n) {
        auto r = f.run(evk::kind(n).step, evk::kObject, {});
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    // The progress words of this frame and the last.
    void progress(float before, float now) {
        putf(rm::field(0x7694), before);
        putf(rm::field(0x7690), now);
    }

    // The navigation voices the voice pick asked for (its tables hold
    // 300 + i and 310 + i): which table (0 for kinds 1 and 2's, 1 for the
    // others') and the index in it.
    struct Picked {
        std::uint32_t table, index;
    };
    std::vector<Picked> picked() const {
        std::vector<Picked> out;
        for (const PcRaceCall& c : f.calls_to(evk::kVoice)) {
            const std::uint32_t v = c.args[0];
            if (c.args[1] != 60 || c.args[2] != 5 || v < 300 || v > 314 || (v > 304 && v < 310)) continue;
            out.push_back({v >= 310 ? 1u : 0u, v >= 310 ? v - 310 : v - 300});
        }
        return out;
    }
    std::vector<std::uint32_t> picks() const {
        std::vector<std::uint32_t> out;
        for (const Picked& p : picked()) out.push_back(p.index);
        return out;
    }

    // The calls to `address`.
    std::size_t count(std::uint32_t address) const { return f.calls_to(address).size(); }
    // The calls outside the set, the HUD widget's UI resource calls and the
    // shared table driver's road index queries left out.
    std::vector<std::uint32_t> called() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (!evk::kUi.count(c.address) && c.address != evk::kRoadIndex) out.push_back(c.address);
        return out;
    }
    // The shared event table: entry i of `type` whose course object is the
    // event work `slot`.
    void table_entry(std::uint32_t i, std::uint32_t type, std::uint32_t slot) {
        const std::uint32_t e = evk::kTable + 44 * i;
        f.put32(e + 0x10, type);
        f.put32(e + 0x14, slot);
    }
    std::int32_t entry_slot(std::uint32_t i) const { return static_cast<std::int32_t>(f.u32(evk::kTable + 44 * i + 0x14)); }
    // The writes of entry i appended to the shared table (a single record's
    // append or a run's): its param, position, extra 0, kind, slot -1 (not
    // opened yet) and value; its other words are left.
    static void appended_entry(test_support::GuestWrites& wr, std::uint32_t i, float param, std::int32_t position,
                               std::uint32_t kind, std::uint32_t value) {
        const std::uint32_t e = evk::kTable + 44 * i;
        wr.f32(e, param).u32(e + 4, static_cast<std::uint32_t>(position)).u32(e + 0x0C, 0).u32(e + 0x10, kind);
        wr.u32(e + 0x14, 0xFFFFFFFF).u32(e + 0x18, value);
    }
    // Event work n's record (its first word names it), live.
    std::uint32_t work(std::uint32_t n) {
        const std::uint32_t w = evk::kWorkCars + evk::kWorkCarSize * n;
        f.put32(evk::kWorks + 60 * n, w);
        f.put8(evk::kOpen + n, 2);
        return w;
    }

    // The road direction at a run runs in the set over these: the run
    // geometry answers the corner points P36, P48, P60 and P72 (x, y, z
    // each) and notes the run index asked; the arc tangent is the C
    // runtime's. The distance across the run is `distance`.
    std::array<float, 12> run_corners{};
    std::vector<std::uint32_t> geometry_runs;
    void answer_run_geometry() {
        f.stand_in(0x43E570, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            geometry_runs.push_back(fx.u16(c.args[1] + 8));
            for (std::uint32_t i = 0; i < 12; ++i) fx.memory.putf(c.args[0] + 36 + 4 * i, run_corners[i]);
            return 1u;
        });
        f.stand_in(0x449330, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::atan2(static_cast<double>(std::bit_cast<float>(c.args[0])),
                                                  static_cast<double>(std::bit_cast<float>(c.args[1]))));
            return c.eax;
        });
    }

    // Every writable guest byte but the stack's, for "writes nothing": a
    // write anywhere a routine could reach shows.
    std::vector<std::uint8_t> snapshot() const {
        return test_support::GuestRanges::writable(f.memory).take(f.memory);
    }
};

}  // namespace velora::test
