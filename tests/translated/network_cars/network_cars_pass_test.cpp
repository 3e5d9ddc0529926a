// The network-car set's collision pass beside the native pass that
// traffic_network_call answers, on the LAN contact course of the traffic
// support: each case from the same bytes through both, every car work and
// event record compared; seven cars driven into each other for 600 frames,
// with the calls out answered by the fixture and by the traffic's service
// router; the participant table's refusals, the signed car count and the
// refusal of box counts the car work cannot hold.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "traffic/traffic_frame.h"

#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::test {
namespace {

using test_support::LanCars;
using u32 = std::uint32_t;

constexpr u32 kFlags = 4, kNumber = 16, kPos = 20, kPrevPos = 364, kVel = 32, kSpeed = 452, kCrashTime = 712,
              kTimer = 2892, kPartner = 2792, kTouched = 3540, kIndex = 100, kKind = 804;

// The pass run both ways over one LAN race's memory. The set's calls out
// take the answers the native pass's own calls take; 0x46C500 answers 0 as
// the router does, and 0x476260 is the traffic's own hit.
struct PassRig {
    LanCars lan;
    u32 seed = 0;
    platform::TranslatedModule module = platform::network_cars_module(&lan.stack, &seed);
    platform::PcCallService service = [this](const platform::PcRaceCall& c) -> u32 { return lan.pass_service(c); };

    // The driven car's trace selection bytes as the set's code-data range:
    // the ending of crash code 7 hands its values to the empty display.
    std::array<std::uint8_t, 0x100> trace{};
    std::array<platform::TranslatedCodeData, 2> code_data{};
    // What the native pass runs on; the calls both make are compared where
    // both reach the fixture's log.
    platform::PcRaceContext* native = &lan.race;
    bool compare_calls = true;
    // What the last both() left: the translated pass's bytes and each
    // pass's refusal text (empty when it ran through).
    std::vector<std::uint8_t> translated_bytes;
    std::string translated_error, native_error;

    explicit PassRig(u32 cars) : lan(cars) {
        trace.fill(2);
        trace[6] = 0;
        code_data = {{{0x4F76D0, 0x100, trace.data()}, {0, 0, nullptr}}};
        module.code_data = code_data.data();
        lan.block(platform::kGuestStackBase, platform::kGuestStackSize);
        lan.block(0x89B560, 0x20);
        for (const u32 x86 : {0x55A930u, 0x45C440u, 0x476260u})
            if (lan.answers.find(x86) == lan.answers.end()) lan.answer(x86, 0);
        for (u32 k = 0; k < cars; ++k) lan.memory.put8(LanCars::work(k) + 821, 1);
    }
    std::vector<std::uint8_t> snapshot() const { return lan.pass_bytes(); }
    void restore(const std::vector<std::uint8_t>& bytes) { lan.restore_pass_bytes(bytes); }
    // Both passes from the same bytes; true when both refused. The native
    // pass's state is left.
    bool both(const char* what) {
        const std::vector<std::uint8_t> before = snapshot();
        const std::size_t mark = lan.calls.size();
        // The records of L1 and L2 without a hit keep the position and point
        // words their frame held, copied along with the block; the twin's
        // frame starts zeroed, and so does the guest stack here.
        std::memset(lan.memory.bytes(platform::kGuestStackBase, platform::kGuestStackSize).data, 0, platform::kGuestStackSize);
        bool translated_refused = false;
        translated_error.clear(), native_error.clear();
        try {
            platform::TranslatedRegisters registers{};
            platform::translated_call_list(lan.memory, service, module, 0x4F9EA0, registers, {});
        } catch (const std::exception& e) {
            translated_refused = true;
            translated_error = e.what();
            EXPECT_NE(std::string(e.what()).find("4F9EA0"), std::string::npos) << what << ": " << e.what();
        }
        EXPECT_EQ(lan.stack.depth, 0) << what;
        const std::vector<std::uint8_t> translated = snapshot();
        translated_bytes = translated;
        std::vector<u32> translated_calls;
        for (std::size_t i = mark; i < lan.calls.size(); ++i) translated_calls.push_back(lan.calls[i].address);

        restore(before);
        const std::size_t native_mark = lan.calls.size();
        bool native_refused = false;
        try {
            u32 result = 0;
            EXPECT_TRUE(platform::traffic_network_call(*native, 0x4F9EA0, 0, nullptr, 0, result));
        } catch (const std::exception& e) {
            native_refused = true;
            native_error = e.what();
        }
        if (native_refused) lan.stack.depth = 0;
        std::vector<u32> native_calls;
        for (std::size_t i = native_mark; i < lan.calls.size(); ++i) native_calls.push_back(lan.calls[i].address);

        EXPECT_EQ(translated_refused, native_refused) << what;
        if (!native_refused) {
            const std::vector<std::uint8_t> native = snapshot();
            for (std::size_t i = 0; i < native.size(); ++i)
                if (native[i] != translated[i]) {
                    const std::size_t w = i & ~std::size_t{3};
                    float tv = 0, nv = 0;
                    std::memcpy(&tv, translated.data() + w, 4);
                    std::memcpy(&nv, native.data() + w, 4);
                    ADD_FAILURE() << what << ": byte " << i << " (car " << i / 4336 << " +" << i % 4336 << ") translated "
                                  << int{translated[i]} << " native " << int{native[i]} << " (as floats " << tv << " and "
                                  << nv << ")";
                    break;
                }
            // The native pass answers its own hits and lane-end queries within
            // itself: compare the calls both make through the service.
            const auto outside = [](std::vector<u32> v) {
                std::erase_if(v, [](u32 a) { return a == 0x46C500 || a == 0x476260 || a == 0x55A930 || a == 0x45C440; });
                return v;
            };
            if (compare_calls) {
                EXPECT_EQ(outside(translated_calls), outside(native_calls)) << what;
            }
        }
        return native_refused && translated_refused;
    }
    u32 work(u32 k) const { return LanCars::work(k); }
    // The first `n` cars running one behind the other along z, closing in at
    // `closing` each (0: standing).
    void lay_cars(u32 n, float closing) {
        for (u32 k = 0; k < n; ++k) {
            const u32 w = work(k);
            lan.memory.put32(w + kFlags, 1);
            lan.putv(w + kPrevPos, 0, 0, 4.0f * static_cast<float>(k));
            lan.putv(w + kPos, 0, 0, 1.5f * static_cast<float>(k));
            if (closing != 0.0f) lan.putv(w + kVel, 0, 0, k == 0 ? closing : -closing);
            lan.memory.putf(w + kSpeed, 0.5f);
        }
    }
};

TEST(NetcarPassTest, PairCasesMatchTheNativePass) {
    // Two cars of a LAN race, B 3 units ahead of A along z, closing.
    const struct Case {
        const char* name;
        std::function<void(PassRig&)> set;
    } cases[] = {
        {"touching, both with state bit 0", [](PassRig&) {}},
        {"no boxes: distance and course tests only", [](PassRig& r) { r.lan.memory.put8(r.work(1) + 821, 0); }},
        {"distance equal to the radii", [](PassRig& r) { r.lan.putv(r.work(1) + kPos, 0, 0, 6); }},
        {"difference -3", [](PassRig& r) { r.lan.memory.put16(r.work(0) + kIndex, 3); }},
        {"difference -2", [](PassRig& r) { r.lan.memory.put16(r.work(0) + kIndex, 2); }},
        {"difference 59", [](PassRig& r) { r.lan.memory.put16(r.work(1) + kIndex, 59); }},
        {"difference 60", [](PassRig& r) { r.lan.memory.put16(r.work(1) + kIndex, 60); }},
        {"touch without flag 0x1", [](PassRig& r) { r.lan.memory.put32(r.work(0) + kFlags, 0), r.lan.memory.put32(r.work(1) + kFlags, 0); }},
        {"a running contact timer names the partner", [](PassRig& r) { r.lan.memory.put16(r.work(0) + kTimer, 5); }},
        {"race state 5: no reactions", [](PassRig& r) { r.lan.memory.put32(0x78026C, 5); }},
        {"race state 3 reacts", [](PassRig& r) { r.lan.memory.put32(0x78026C, 3); }},
        {"a long crash time: no exchange", [](PassRig& r) { r.lan.memory.putf(r.work(0) + kCrashTime, 4.0f); }},
        {"equal participant numbers", [](PassRig& r) { r.lan.memory.put8(r.work(1) + kNumber, 0); }},
        {"count -1 takes the cars by slot", [](PassRig& r) { r.lan.memory.put32(0x680AD4, 0xFFFFFFFFu); }},
        {"count 0 takes the cars by slot", [](PassRig& r) { r.lan.memory.put32(0x680AD4, 0); }},
        {"participant 8 refused", [](PassRig& r) { r.lan.memory.put8(r.work(1) + kNumber, 8); }},
        {"count 9 refused", [](PassRig& r) { r.lan.memory.put32(0x680AD4, 9); }},
        {"a car state byte with bit 0 is restored, not saved", [](PassRig& r) { r.lan.memory.put8(r.work(1) + 8, 1); }},
        {"a box shift lengthens the boxes", [](PassRig& r) { r.lan.memory.putf(r.work(0) + 3364, 1.0f); }},
        {"the other's flag 0x20000 fixes the share", [](PassRig& r) { r.lan.memory.put32(r.work(1) + kFlags, 0x20001); }},
        {"both flag 0x1, one 0x2: the momentum exchange", [](PassRig& r) { r.lan.memory.put32(r.work(1) + kFlags, 3); }},
        // The model byte is signed: 255 is the record before the table's
        // first, whose reach the table's block holds here.
        {"model byte 255 reaches by the record before the table",
         [](PassRig& r) {
             r.lan.memory.put8(r.work(1) + 17, 255);
             r.lan.memory.putf(0x650500 - 68 + 24, 3.0f);
         }},
        // A NaN reach (the box shift) exceeds no distance: the pair is
        // passed over before the course test.
        {"a NaN box shift passes the pair over",
         [](PassRig& r) { r.lan.memory.putf(r.work(1) + 3364, std::numeric_limits<float>::quiet_NaN()); }},
        // The followed slot (B following the player's slot 8) is dropped
        // when the limit is at or above the followed car's crash time, so a
        // NaN crash time keeps it.
        {"a followed car with a long crash time stays followed",
         [](PassRig& r) { r.lan.memory.put32(r.work(1) + 3168, 8), r.lan.memory.putf(r.work(0) + kCrashTime, 4.0f); }},
        {"a followed car with no crash time is dropped", [](PassRig& r) { r.lan.memory.put32(r.work(1) + 3168, 8); }},
        {"a followed car with a NaN crash time stays followed",
         [](PassRig& r) {
             r.lan.memory.put32(r.work(1) + 3168, 8);
             r.lan.memory.putf(r.work(0) + kCrashTime, std::numeric_limits<float>::quiet_NaN());
         }},
        {"two boxes each: L2 cleared once per box of the first car",
         [](PassRig& r) {
             for (u32 k = 0; k < 2; ++k) {
                 const u32 box1 = r.work(k) + 824 + 492;
                 r.lan.memory.put8(r.work(k) + 821, 2);
                 r.lan.putv(box1, 0.5f, 1.0f, 1.0f);
                 r.lan.memory.putf(box1 + 12, -0.5f), r.lan.memory.putf(box1 + 20, -1.0f);
                 r.lan.memory.putf(box1 + 24, 1.25f);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassRig r(2);
        r.lay_cars(2, 0.5f);
        r.lan.memory.put32(0x680AD4, 2);
        c.set(r);
        const bool refused = r.both(c.name);
        const std::string name = c.name;
        EXPECT_EQ(refused, name.find("refused") != std::string::npos);
    }
}

// Every writable guest byte but the frames: the guest stack the
// translation's locals live on and the scratch the native pass's live on.
test_support::GuestDiff outside_the_frames(const platform::PcRaceMemory& m) {
    using platform::traffic_module::kScratchFloor, platform::traffic_module::kScratchTop;
    return test_support::GuestDiff::writable_but(m, kScratchFloor, kScratchTop - kScratchFloor);
}

// The frame's preparation of each car (its flags, slots and timers, its
// bodies' contact groups, corner words and backups) and the restore, when
// the other car has no body to test: the whole guest difference of both
// passes, every prepared field patterned so its write shows, and the other
// car's body fields patterned too, which a pass that prepared bodies past
// the count would write.
TEST(NetcarPassTest, APassWithNoBodyPairWritesOnlyTheFramesPreparation) {
    PassRig r(2);
    r.lay_cars(2, 0.5f);
    r.lan.memory.put32(0x680AD4, 2);
    r.lan.memory.put8(r.work(1) + 821, 0);
    constexpr u32 kCleared = 0x10000 | 0x80000 | 0x100000 | 0x400000 | 0x4000000;
    const auto pattern = [&](u32 w, u32 body) {
        const u32 b = w + 492 * body;
        for (const u32 group : {876u, 1088u}) {
            r.lan.memory.put32(b + group, 0xA5A5A5A5);
            for (u32 j = 0; j < 4; ++j) {
                const u32 e = b + group + 4 + 52 * j;
                r.lan.memory.put32(e, 0xA1A1A1A1), r.lan.memory.put32(e + 4, 0xA2A2A2A2), r.lan.memory.put32(e + 8, 0xA3);
            }
        }
        for (u32 o = 1300; o <= 1316; o += 4) r.lan.memory.put32(b + o, 0xC3C3C3C3);  // and the word after
        for (u32 o = 0; o < 52; o += 4) r.lan.memory.put32(b + 1808 + o, 0xCCCCCCCC);
    };
    for (u32 k = 0; k < 2; ++k) {
        const u32 w = r.work(k);
        r.lan.memory.put32(w + kFlags, r.lan.memory.u32(w + kFlags) | kCleared);
        r.lan.memory.put32(w + kPartner, 7 + k);
        r.lan.memory.put32(w + kTouched, 9 + k);
        r.lan.memory.put16(w + kTimer, static_cast<std::uint16_t>(5 + k));
        r.lan.memory.put16(w + 2894, static_cast<std::uint16_t>(3 + k));
        pattern(w, 0);
    }
    test_support::GuestWrites writes;
    for (u32 k = 0; k < 2; ++k) {
        const u32 w = r.work(k);
        writes.u32(w + kFlags, r.lan.memory.u32(w + kFlags) & ~kCleared)
            .u32(w + kPartner, 410)
            .u32(w + kTouched, 410)
            .u16(w + kTimer, static_cast<std::uint16_t>(4 + k))
            .u16(w + 2894, static_cast<std::uint16_t>(2 + k));
    }
    // The one body of the first car: both groups reset, the corner words
    // cleared, the shape backed up (and restored onto itself).
    const u32 b = r.work(0);
    for (const u32 group : {876u, 1088u}) {
        writes.u32(b + group, 0);
        for (u32 j = 0; j < 4; ++j) {
            const u32 e = b + group + 4 + 52 * j;
            writes.f32(e, 0.0f).f32(e + 4, 0.0f).u32(e + 8, 0xFFFFFFFFu);
        }
    }
    for (u32 o = 1300; o <= 1312; o += 4) writes.u32(b + o, 0);
    const driving::Bytes shape = r.lan.memory.bytes(b + 824, 52);
    writes.bytes(b + 1808, std::vector<std::uint8_t>(shape.data, shape.data + 52));
    const auto diff = outside_the_frames(r.lan.memory);
    EXPECT_FALSE(r.both("no body pair"));
    EXPECT_TRUE(diff.wrote(writes));
}

TEST(NetcarPassTest, BoxCountsAboveTwoAreRefusedBeforeAnyWrite) {
    // A damaged race laid box counts of 59 and 177 on the two touching cars:
    // the boxes past the second would clear and restore the next fields and
    // cars, and the pairs of boxes ran for minutes. Both passes refuse every
    // running car with more than two boxes before they write or call
    // anything, a car they only restore too; a car of a slot that is not
    // running is never read.
    const struct Case {
        const char* name;
        u32 car;
        std::uint8_t boxes;
        bool skipped, refused;
    } cases[] = {
        {"59 and 177 boxes", 1, 177, false, true},
        {"three boxes", 1, 3, false, true},
        {"three boxes on the player's car", 0, 3, false, true},
        {"three boxes on a car only restored", 1, 3, true, true},
        {"200 boxes on a slot that is not running", 2, 200, false, false},
        {"two boxes", 1, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassRig r(3);
        r.lay_cars(3, 0.0f);
        r.lan.memory.put32(0x680AD4, 0xFFFFFFFFu);
        r.lan.memory.put8(0x79FB48 + 10, 0);  // the third car's slot is not running
        if (c.car == 1 && c.boxes == 177) r.lan.memory.put8(r.work(0) + 821, 59);
        r.lan.memory.put8(r.work(c.car) + 821, c.boxes);
        if (c.skipped) r.lan.memory.put8(r.work(c.car) + 8, 1);
        const std::vector<std::uint8_t> before = r.snapshot();
        const std::size_t calls = r.lan.calls.size();
        const auto diff = outside_the_frames(r.lan.memory);
        EXPECT_EQ(r.both(c.name), c.refused);
        if (!c.refused) {
            EXPECT_TRUE(r.snapshot() != before) << "the pass ran";
            continue;
        }
        // Neither pass wrote a byte anywhere (the translation's writes to
        // the cars would be put back before the native pass runs: its own
        // bytes are checked apart).
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_TRUE(r.translated_bytes == before) << "translated";
        EXPECT_EQ(r.lan.calls.size(), calls);
        EXPECT_NE(r.translated_error.find("more collision boxes than a car work holds"), std::string::npos)
            << r.translated_error;
        EXPECT_NE(r.native_error.find("more than two collision parts"), std::string::npos) << r.native_error;
    }
}

TEST(NetcarPassTest, SecondTouchesWithinTheTimerNameThePartner) {
    for (const u32 later : {59u, 60u}) {
        PassRig r(2);
        for (u32 k = 0; k < 2; ++k) {
            r.lan.memory.put32(r.work(k) + kFlags, 1);
            r.lan.putv(r.work(k) + kPrevPos, 0, 0, 4.0f * static_cast<float>(k));
            r.lan.putv(r.work(k) + kPos, 0, 0, 1.5f * static_cast<float>(k));
        }
        r.lan.memory.put32(0x680AD4, 2);
        r.lan.memory.put32(0x78026C, 5);
        const auto touch = [&](bool close) {
            r.lan.putv(r.work(1) + kPos, 0, 0, close ? 1.5f : 20.0f);
            r.lan.putv(r.work(1) + kPrevPos, 0, 0, close ? 4.0f : 20.0f);
            r.both("touch");
        };
        touch(true);
        EXPECT_EQ(r.lan.memory.i16(r.work(0) + kTimer), 60);
        EXPECT_EQ(r.lan.memory.u32(r.work(0) + kPartner), 410u);
        for (u32 pass = 1; pass < later; ++pass) touch(false);
        touch(true);
        EXPECT_EQ(r.lan.memory.u32(r.work(0) + kPartner), later < 60 ? r.lan.memory.u32(r.work(1)) : 410u) << later;
        EXPECT_EQ(r.lan.memory.u32(r.work(0) + kTouched), r.lan.memory.u32(r.work(1)));
    }
}

// The pass's calls out answered as in a LAN race: by the traffic's service
// router on a runtime context of race variant 4 (its inline services, the
// control parts, the LAN-car rows), over the contact course's memory; the
// set's calls through the network-car call filter, as the router hands
// them. No stand-in answers either pass.
struct RoutedPassRig : PassRig {
    std::unique_ptr<platform::NativeRuntimeContext> owned = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeRuntimeContext& context = *owned;
    platform::traffic_module::Run run;
    platform::PcRaceContext routed{lan.memory, lan.stack, std::ref(run), nullptr};

    explicit RoutedPassRig(u32 cars) : PassRig(cars) {
        context.frontend.event.race_variant = 4;
        run.context = &context;
        run.traffic = &platform::native_race_traffic(context);
        run.matrices = &lan.stack;
        run.race = &routed;
        native = &routed;
        compare_calls = false;
        service = [this](const platform::PcRaceCall& c) -> u32 { return platform::traffic_network_filter(routed, c); };
        // The course's stage records where the race area keeps them, for the
        // stage levels the course-position difference asks: the one road
        // piece every car stands on, at the level the fixture's course
        // gives; the level cache empty.
        lan.block(0x635000, 0x1000);
        lan.block(0x7D3000, 0x1000);
        lan.memory.put32(0x635F2C, 0xFFFFFFFFu);
        lan.memory.put32(0x7D33BC, kStageRecords);
        lan.memory.put32(0x7D33C4, 1);
        lan.memory.put32(kStageRecords + 4, lan.piece);
        lan.memory.put32(kStageRecords + 8, lan.stage);
        // The impact feedback tables the crash entry copies: thresholds
        // 0.25, 0.5 and 0.75, no light steps.
        lan.memory.put32(0x64DEEC, 0x64D300);
        lan.memory.put32(0x64DEF0, 0x64D300);
        for (u32 k = 0; k < 3; ++k) lan.memory.putf(0x64D300 + 4 * k, 0.25f * static_cast<float>(k + 1));
    }
    static constexpr u32 kStageRecords = 0x7D3400;
    // The addresses the router answered, with their counts.
    std::map<u32, u32> answered() const { return run.traffic->routed; }
};

struct Counts {
    u32 frames = 0, contacts = 0, reactions = 0, holds = 0, exchanges = 0;
};

// Seven cars on circles around the centre whose radii breathe, so that they
// close on each other and part again, every frame through both passes from
// the same bytes; the flags after each frame counted.
Counts drive_seven_cars(PassRig& r) {
    r.lan.memory.put32(0x680AD4, 7);
    r.lan.memory.putf(0x5B440C, 0.05f);  // the hard closing speed
    // Car kinds 0 to 3, and a pair table whose entries often exceed the speed
    // share, so that the push ratio takes either.
    for (u32 k = 0; k < 7; ++k) r.lan.memory.put32(r.work(k) + kKind, k % 4);
    for (u32 first = 0; first < 7; ++first)
        for (u32 other = 0; other < 7; ++other)
            r.lan.memory.putf(0x6AC8F0 + 4 * (other + 7 * first), 0.3f + 0.1f * static_cast<float>((first + 2 * other) % 5));
    std::array<std::array<float, 3>, 7> prev{};
    Counts n;
    for (u32 frame = 0; frame < 600; ++frame) {
        for (u32 k = 0; k < 7; ++k) {
            const u32 w = r.work(k);
            const float angle = 0.8975979f * static_cast<float>(k) + 0.013f * static_cast<float>(frame);
            const float radius = 2.5f + 2.0f * std::sin(0.07f * static_cast<float>(frame) + static_cast<float>(k));
            const std::array<float, 3> p = {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
            if (frame == 0) prev[k] = p;
            r.lan.putv(w + kPrevPos, prev[k][0], prev[k][1], prev[k][2]);
            r.lan.putv(w + kPos, p[0], p[1], p[2]);
            r.lan.putv(w + kVel, p[0] - prev[k][0], 0.0f, p[2] - prev[k][2]);
            // Never both speeds 0: a 0 / 0 share would push by NaN.
            r.lan.memory.putf(w + kSpeed, 0.05f + std::hypot(p[0] - prev[k][0], p[2] - prev[k][2]));
            const auto heading = static_cast<std::uint16_t>(static_cast<int>(angle * 10430.378f));
            r.lan.memory.put16(w + 382, r.lan.memory.u16(w + 46));
            r.lan.memory.put16(w + 46, heading);
            r.lan.memory.put32(w + kFlags, (r.lan.memory.u32(w + kFlags) & ~3u) | (k % 3 == 0 ? 1u : k % 3 == 1 ? 3u : 0u));
            r.lan.memory.putf(w + kCrashTime, 0.0f);
            r.lan.memory.put16(w + 4144, static_cast<std::uint16_t>(k % 2));
            prev[k] = p;
        }
        r.both("frame");
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "frame " << frame;
            break;
        }
        ++n.frames;
        for (u32 k = 0; k < 7; ++k) {
            const u32 flags = r.lan.memory.u32(r.work(k) + kFlags);
            n.contacts += (flags & 0x100000u) != 0;
            n.reactions += (flags & 0x80000u) != 0;
            n.holds += (flags & 0x400000u) != 0;
            n.exchanges += (flags & 0x4000000u) != 0;
        }
    }
    return n;
}

void expect_a_full_run(const Counts& n, const char* what) {
    EXPECT_EQ(n.frames, 600u) << what;
    EXPECT_GT(n.contacts, 50u) << what;
    EXPECT_GT(n.reactions, 10u) << what;
    EXPECT_GT(n.holds, 10u) << what;
    EXPECT_GT(n.exchanges, 10u) << what;
    ::testing::Test::RecordProperty(std::string(what) + " contacts", static_cast<int>(n.contacts));
    ::testing::Test::RecordProperty(std::string(what) + " reactions", static_cast<int>(n.reactions));
    ::testing::Test::RecordProperty(std::string(what) + " holds", static_cast<int>(n.holds));
    ::testing::Test::RecordProperty(std::string(what) + " exchanges", static_cast<int>(n.exchanges));
    std::printf("%s: contacts %u reactions %u held %u exchanges %u\n", what, n.contacts, n.reactions, n.holds,
                n.exchanges);
}

TEST(NetcarPassTest, SevenCarsDrivenIntoEachOtherFor600Frames) {
    PassRig r(7);
    // A network hold with the thrill calculation mode opens the driven-car
    // reaction past the interlock test, so that contacts grade into crashes.
    r.lan.answer(0x45C440, 20);
    expect_a_full_run(drive_seven_cars(r), "answered by the fixture");
}

TEST(NetcarPassTest, SevenCarsFor600FramesWithTheCallsOutAnsweredByTheTrafficRouter) {
    // The crash entry the router runs reads the car tables of the image.
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    RoutedPassRig r(7);
    platform::set_guest_word(r.context.race.g_7f2428, 20);
    const std::size_t logged = r.lan.calls.size();
    expect_a_full_run(drive_seven_cars(r), "answered by the router");
    // Nothing reached the fixture's own answers: every call out of either
    // pass was the router's.
    EXPECT_EQ(r.lan.calls.size(), logged);
    const std::map<u32, u32> answered = r.answered();
    // Among them the ground queries, lane ends, stage levels, crash entries
    // and settling, and the session, network-session and thrill mode words.
    for (const u32 x86 : {0x43EB60u, 0x43D470u, 0x44C940u, 0x4A6EA0u, 0x4A2650u, 0x55A930u, 0x46C500u, 0x45C440u})
        EXPECT_NE(answered.find(x86), answered.end()) << std::hex << x86;
}

}  // namespace
}  // namespace velora::test
