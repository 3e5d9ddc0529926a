// Markers over other cars: a LAN rival's sprite and name by distance, the
// tracked-car marker by its gap and blink, and the rank markers.
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;

// Places cars before the camera in guest memory and checks the markers that lan_markers_4bb300,
// marker_4bbc70, navi_rank_markers_4b04d0 and tracked_45b790 put over them. The LAN tests read the
// recorded draws; the others also read the words that marker_4bbc70 leaves in memory, above all a
// pair of floats per marker index, the phase at 0x8448B0 and its step at 0x8448B4, 8 bytes apart.
// Rank markers and tracked cars both use index 5 upwards, so a step that is no longer zero shows
// which markers ran. A refusal returns false and leaves an address in missing.
struct MarkerRig : ViewedRace {
    // identity resets the matrix, so an x or y offset must be written after this call or it is
    // lost. A negative z lies in front of the camera.
    void place(u32 car, float z) {
        identity(car + 0xB0);
        memory.putf(car + 0xB0 + 56, z);
        memory.putf(car + 0x1C, z);
    }
};

TEST(NaviMarkers, ALanRivalsSpriteAndNameByDistance) {
    // Name and sprite cross-fade with distance. At 125 the name has lost 25 x 0.02 = 0.5, so its
    // alpha is 127.5 cut to 127, and the sprite has the other half times 0.8, which is 0.4. At 200
    // only the sprite is left, at 0.8, and at 450 it has faded by 50 x 0.01 to 0.4.
    const struct {
        float distance;
        bool sprite;
        // The expected value is spelled out in steps because it is compared exactly below; a
        // rounded constant could differ in the last bit.
        float sprite_alpha;
        u32 name_alpha;
    } cases[] = {
        {50.0f, false, 0.0f, 255},
        {125.0f, true, (1.0f - (1.0f - 25.0f * 0.02f)) * 0.8f, 127},
        {200.0f, true, 0.8f, 0},
        {450.0f, true, 0.8f * (1.0f - 50.0f * 0.01f), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        MarkerRig r;
        const u32 car = Race::car(2);
        r.memory.put32(0x799B38 + 60 * 10, car);  // slot 10
        r.memory.put8(0x79FB48 + 10, 2);
        r.memory.put32(car + 0x324, 5);
        // This word picks the sprite: 1 selects the entry at 0x5C6FA0 + 4 x 1, which is filled
        // next.
        r.memory.put32(car + 0x1054, 1);
        r.memory.put32(0x5C6FA0 + 4, 0x2C0150);
        std::memcpy(r.owned.back().data(), "", 1);
        // Four bytes for three letters: the terminating zero is copied too and ends the name
        // inside its field.
        for (std::size_t k = 0; k < 4; ++k) r.memory.put8(0x7DE427 + 108 + static_cast<u32>(k), "BEN"[k]);
        r.place(car, -c.distance);
        N n = r.n();
        EXPECT_TRUE(lan_markers_4bb300(n));
        bool sprite = false;
        u32 colour = 0;
        std::string name;
        for (const RaceHudDraw& d : r.draws) {
            if (d.kind == 0x429580 && d.params[0] == 0x2C0150) {
                sprite = true;
                float a;
                std::memcpy(&a, &d.params[5], 4);
                EXPECT_EQ(a, c.sprite_alpha);
            }
            // The text colour arrives in a draw of its own, apart from the text, so the two are
            // collected separately.
            if (d.kind == 0x42CCA0) colour = d.params[0];
            if (d.kind == 0x42CDD0) name = reinterpret_cast<const char*>(d.data);
        }
        EXPECT_EQ(sprite, c.sprite);
        if (c.name_alpha != 0) {
            // The shift binds tighter than the or, so the alpha lands in the top byte: 127 gives
            // 0x7FEFCC00.
            EXPECT_EQ(colour, 0xEFCC00u | c.name_alpha << 24);
            EXPECT_EQ(name, "BEN");
        } else {
            // At alpha 0 the name is not drawn at all, instead of being drawn invisibly.
            EXPECT_TRUE(name.empty());
        }
    }
}

TEST(NaviMarkers, ALanRivalOnlyInItsSlotStateModeAndFlag) {
    // The 200-unit rival of the table above, with its slot's state, its mode
    // word and its first flag byte varied one at a time.
    const struct {
        // The second case sets several things at once: state 6 must pass like state 2, and flag
        // byte 0xFE has every bit set but bit 0, so only bit 0 may hide the car. The modes on
        // either side of 5 are both refused.
        const char* name;
        std::uint8_t slot_state;
        u32 mode;
        std::uint8_t flags;
        bool drawn;
    } cases[] = {
        {"state 2, mode 5, no flag", 2, 5, 0, true},
        {"state 6 reads as 2", 6, 5, 0xFE, true},
        {"state 3", 3, 5, 0, false},
        {"mode 4", 2, 4, 0, false},
        {"mode 6", 2, 6, 0, false},
        {"flag bit 0", 2, 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerRig r;
        const u32 car = Race::car(2);
        r.memory.put32(0x799B38 + 60 * 10, car);
        r.memory.put8(0x79FB48 + 10, c.slot_state);
        r.memory.put32(car + 0x324, c.mode);
        r.memory.put8(car + 8, c.flags);
        r.memory.put32(car + 0x1054, 1);
        r.memory.put32(0x5C6FA0 + 4, 0x2C0150);
        // At 200 the sprite has its full 0.8, so a missing sprite comes from the varied field and
        // not from the distance.
        r.place(car, -200.0f);
        N n = r.n();
        EXPECT_TRUE(lan_markers_4bb300(n));
        bool sprite = false;
        for (const RaceHudDraw& d : r.draws) sprite = sprite || (d.kind == 0x429580 && d.params[0] == 0x2C0150);
        EXPECT_EQ(sprite, c.drawn);
    }
}

TEST(NaviMarkers, TrackedCarByGapAndBlink) {
    // Behind the player the marker depends on the gap: full at -2, faint at -29 and -30, gone at
    // -31. Ahead of the player it blinks with the remaining time: for car 2, 329 is full, 330 and
    // 332 are halved, 333 and 341 are hidden, 342 and 344 are halved again and 345 is full. State
    // 13 does not blink, nor does a car that counts as behind.
    const struct {
        const char* name;
        s32 gap;
        u32 remaining, number;
        bool ahead;
        bool drawn;
        float alpha;
        // In state 15 ranks come from the table at 0x7DF118. In state 16 variants 3 and 4 ask the
        // callback, and variant 0 has no ranks, so the car counts as behind even with a gap of
        // +10.
        u32 state = 15, variant = 0;  // 15: ranks from the rank table
        bool callback = true, ok = true;
        int refuse_at = 0;  // the callback's call that refuses, 0 for none
    } cases[] = {
        {"31 behind: nothing", -31, 1000, 1, false, false, 0},
        {"30 behind: faint", -30, 1000, 1, false, true, 0.3f},
        {"29 behind: faint", -29, 1000, 1, false, true, 0.3f},
        {"2 behind: full", -2, 1000, 1, false, true, 1.0f},
        {"ahead, car 2 outside its blink", 10, 60 * 5 + 20, 2, true, true, 1.0f},
        {"ahead, car 2 hidden at 33", 10, 60 * 5 + 33, 2, true, false, 0},
        {"ahead, car 2 hidden at 41", 10, 60 * 5 + 41, 2, true, false, 0},
        {"ahead, car 2 halved at 30", 10, 60 * 5 + 30, 2, true, true, 0.5f},
        {"ahead, car 2 full at 29", 10, 60 * 5 + 29, 2, true, true, 1.0f},
        {"ahead, car 2 halved at 32", 10, 60 * 5 + 32, 2, true, true, 0.5f},
        {"ahead, car 2 halved at 42", 10, 60 * 5 + 42, 2, true, true, 0.5f},
        {"ahead, car 2 halved at 44", 10, 60 * 5 + 44, 2, true, true, 0.5f},
        {"ahead, car 2 full at 45", 10, 60 * 5 + 45, 2, true, true, 1.0f},
        {"state 13: no blink", 10, 60 * 5 + 33, 2, true, true, 1.0f, 13},
        {"state 13: no halving", 10, 60 * 5 + 30, 2, true, true, 1.0f, 13},
        {"state 16, variant 4: ahead by the callback, hidden at 33", 10, 60 * 5 + 33, 2, true, false, 0, 16, 4},
        {"state 16, variant 3 without a callback", 10, 1000, 2, true, false, 0, 16, 3, false, false},
        {"state 16, variant 3: ahead by the callback, hidden at 33", 10, 60 * 5 + 33, 2, true, false, 0, 16, 3},
        {"state 16, variant 0: no ranks, so the marker behind, unblinking at 33", 10, 60 * 5 + 33, 2, true, true,
         1.0f, 16, 0},
        {"state 16, variant 4: the callback refusing the tracked car", 10, 1000, 2, true, false, 0, 16, 4, true,
         false, 1},
        {"state 16, variant 4: the callback refusing the other car", 10, 1000, 2, true, false, 0, 16, 4, true,
         false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerRig r;
        r.memory.put32(0x78026C, c.state);
        r.memory.put32(0x780258, c.variant);
        // The callback below is a lambda without captures, so what it needs travels through the
        // user pointer. This object must therefore outlive the marker call, which it does by
        // living in the loop body.
        struct Ranks {
            PcRaceMemory* memory;
            int refuse_at, calls = 0;
        } ranks{&r.memory, c.refuse_at};
        if (c.callback) {
            // The callback answers the rank table's ranks, but at the call
            // it refuses.
            r.s.rank_user = &ranks;
            r.s.rank = [](void* user, std::uint8_t car, unsigned& rank) {
                Ranks& k = *static_cast<Ranks*>(user);
                // The count goes up before the comparison, so the first call is 1 and a refuse_at
                // of 0 never matches. Call 1 asks for the tracked car and call 2 for the other
                // one.
                if (++k.calls == k.refuse_at) return false;
                rank = k.memory->u8(0x7DF118 + car);
                return true;
            };
        }
        const u32 tracked = Race::car(3), player = Race::car(0);
        r.place(tracked, -50.0f);
        r.memory.put16(player + 0x260, 500);
        // The gap is the tracked car's course position minus the player's: -31 stores 469 against
        // 500.
        r.memory.put16(tracked + 0x260, static_cast<std::uint16_t>(500 + c.gap));
        r.memory.put8(tracked + 4, 0x20);  // no second counter
        // The number is also the car's index in the rank table, so it has to match the entry
        // written at 0x7DF118 below.
        r.memory.put8(tracked + 0x10, static_cast<std::uint8_t>(c.number));
        r.memory.put8(player + 0x10, 0);
        r.memory.put8(0x7DF118 + 0, 3);
        r.memory.put8(0x7DF118 + c.number, c.ahead ? 1 : 3);  // behind: the same rank as the player
        r.memory.put32(0x7D394C, c.remaining);
        N n = r.n();
        EXPECT_EQ(marker_4bbc70(n, tracked, player, 5), c.ok) << std::hex << r.s.missing;
        if (c.refuse_at != 0) {
            // Equality shows that the marker stops at the refusal and does not ask again.
            EXPECT_EQ(ranks.calls, c.refuse_at);
        }
        EXPECT_EQ(r.s.missing, c.ok ? 0u : 0x45A2D6u);
        u32 markers = 0;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x429580 && d.params[0] == (c.ahead ? 0x2B0047u : 0x2B0047u)) {
                ++markers;
                float a;
                std::memcpy(&a, &d.params[5], 4);
                EXPECT_EQ(a, c.alpha);
            }
        EXPECT_EQ(markers, c.drawn ? 1u : 0u);
        // This word sorts the gap into three: 10 gives 0, -30 gives 1 and -31 gives 2. It is
        // checked even when no marker is drawn.
        EXPECT_EQ(r.memory.u32(0x842C08), c.gap >= 0 ? 0u : c.gap < -30 ? 2u : 1u);
    }
    MarkerRig r;
    N n = r.n();
    const auto refused = velora::test_support::GuestDiff::writable(r.memory);
    // Index 15 lies past the markers. The refusal has to come before the first write, since a
    // write through that index would land outside the phase pairs.
    EXPECT_FALSE(marker_4bbc70(n, Race::car(3), Race::car(0), 15));
    EXPECT_EQ(r.s.missing, 0x4BC204u);
    EXPECT_TRUE(refused.wrote(velora::test_support::GuestWrites()));
    // Without the matrix stack the car cannot be placed.
    MarkerRig unplaced;
    // A null matrix stack is refused with its own address, and this also has to happen before any
    // marker word changes.
    unplaced.s.matrix_stack = nullptr;
    N u = unplaced.n();
    const auto unplaced_diff = velora::test_support::GuestDiff::writable(unplaced.memory);
    EXPECT_FALSE(marker_4bbc70(u, Race::car(3), Race::car(0), 5));
    EXPECT_EQ(unplaced.s.missing, 0x4BBD91u);
    EXPECT_TRUE(unplaced_diff.wrote(velora::test_support::GuestWrites()));  // nothing of the marker written
}

TEST(NaviMarkers, RankMarkersSkipThePlayerAndMarkTheLowerSlot) {
    MarkerRig r;
    r.memory.put32(0x78026C, 15);
    // Slots 9.. hold cars 1 to 5 (the fixture); ranks: car 2 and car 4
    // share rank 0, car 3 has rank 2; the player (car 0) has rank 1.
    for (u32 k = 1; k <= 5; ++k) {
        r.memory.put8(Race::car(k) + 0xC36, 255);
        r.place(Race::car(k), -50.0f);
        r.memory.put8(0x7DF118 + k, 0);  // all ahead of nobody: rank table 0
    }
    // The marker index is the rank byte plus 5, so bytes 0, 1 and 2 stand for markers 5, 6 and 7.
    // Cars 1 and 5 keep 255 and get none.
    r.memory.put8(Race::car(2) + 0xC36, 0);
    r.memory.put8(Race::car(4) + 0xC36, 0);
    r.memory.put8(Race::car(3) + 0xC36, 2);
    r.memory.put8(Race::car(0) + 0xC36, 1);
    r.memory.put8(0x7DF118 + 0, 0);
    // Slots 14 to 23 name an empty record of no rank.
    const u32 empty = Race::car(5) + 0x1000;
    r.memory.put8(empty + 0xC36, 255);
    // The address 0x799D54 is slot 9, so k = 5 to 14 reaches slots 14 to 23, right after the five
    // cars of the fixture.
    for (u32 k = 5; k < 15; ++k) r.memory.put32(0x799D54 + 60 * k, empty);
    EXPECT_TRUE(navi_rank_markers_4b04d0(r.s)) << std::hex << r.s.missing;
    // Two markers: rank 0 (car 2, the lower slot) and rank 2 (car 3); the
    // phase words of marker indices 5 and 7 moved, index 6 (rank 1) did not.
    EXPECT_NE(r.memory.f32(0x8448B4 + 8 * 5), 0.0f);
    EXPECT_EQ(r.memory.f32(0x8448B4 + 8 * 6), 0.0f);
    EXPECT_NE(r.memory.f32(0x8448B4 + 8 * 7), 0.0f);
}

// The marker's place on the screen: pinned to an edge past 250 across or
// below -200, faint and still when far or behind the camera, and its
// words for the sprite table.
TEST(NaviMarkers, TrackedMarkerPlaceByDepthEdgeAndGap) {
    const struct {
        const char* name;
        float x, y, z;
        s32 gap;
        // The step is (1000 - gap) x 0.002: a gap of 10 gives 1.98 and a gap of 1500 gives -1,
        // which takes the phase from 7 to 8.98 or 6. A marker that stands still has its phase set
        // to 0, not left at 7. Being pinned or being far still lets it move; the two together stop
        // it, and so does lying behind the camera.
        float k, s, alpha, step, phase;
        // Behind counts in two grades, 1 at 50 and 2 at 150 behind the camera; the other three are
        // plain 0 or 1.
        u32 far_front, pinned, far, behind;
    } cases[] = {
        {"in front, near", 0, 0, -50, 10, 0, 0.02f, 1.0f, 990 * 0.002f, 7 + 990 * 0.002f, 0, 0, 0, 0},
        {"far in front", 0, 0, -600, 10, 0, 1.0f / 600, 1.0f, 990 * 0.002f, 7 + 990 * 0.002f, 1, 0, 0, 0},
        {"behind the camera", 0, 0, 50, 10, 0, -240, 0.4f, 0, 0, 0, 0, 0, 1},
        {"far behind the camera", 0, 0, 150, 10, 0, -240, 0.4f, 0, 0, 0, 0, 0, 2},
        {"far along the road", 0, 0, -50, 1500, 0, 0.02f, 0.4f, -500 * 0.002f, 7 - 500 * 0.002f, 0, 0, 1, 0},
        {"pinned right", 20000, 0, -50, 10, 290, 0.02f, 0.4f, 990 * 0.002f, 7 + 990 * 0.002f, 0, 1, 0, 0},
        {"pinned left", -20000, 0, -50, 10, -290, 0.02f, 0.4f, 990 * 0.002f, 7 + 990 * 0.002f, 0, 1, 0, 0},
        {"pinned below", 0, -20000, -50, 10, 0, -240, 0.4f, 990 * 0.002f, 7 + 990 * 0.002f, 0, 1, 0, 0},
        {"pinned and far", 20000, 0, -50, 1500, 290, 0.02f, 0.4f, 0, 0, 0, 1, 1, 0},
        // Pinned first, then turned: the left edge of the camera's back.
        {"pinned behind the camera", 20000, 0, 50, 10, 290, -240, 0.4f, 0, 0, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerRig r;
        r.memory.put32(0x78026C, 15);
        const u32 tracked = Race::car(3), player = Race::car(0);
        r.place(tracked, c.z);
        // Written after place, which would clear them. Divided by the depth, 20000 / 50 = 400 is
        // past the limit of 250 and is pinned at 290, and -20000 / 50 = -400 is below -200 and is
        // pinned at -240.
        r.memory.putf(tracked + 0xB0 + 48, c.x);
        r.memory.putf(tracked + 0xB0 + 52, c.y);
        r.memory.putf(tracked + 0x14, c.x);
        r.memory.putf(tracked + 0x18, c.y);
        r.memory.put16(player + 0x260, 500);
        r.memory.put16(tracked + 0x260, static_cast<std::uint16_t>(500 + c.gap));
        r.memory.put8(tracked + 4, 0x20);
        r.memory.put8(tracked + 0x10, 1);
        r.memory.put8(0x7DF118 + 0, 3);
        r.memory.put8(0x7DF118 + 1, 1);
        r.memory.put32(0x7D394C, 1000);
        // A start of 7 tells an advanced phase, 7 + step, from one that was reset to 0.
        r.memory.putf(0x8448B0 + 8 * 5, 7.0f);
        N n = r.n();
        ASSERT_TRUE(marker_4bbc70(n, tracked, player, 5)) << std::hex << r.s.missing;
        EXPECT_EQ(r.memory.f32(0x8446F0), c.k);
        // The values that come out of a division or a product are compared with a small tolerance;
        // the pinned place and the alpha are matched exactly.
        EXPECT_FLOAT_EQ(r.memory.f32(0x8446F4), c.s);
        EXPECT_FLOAT_EQ(r.memory.f32(0x8448B0 + 8 * 5), c.phase);
        EXPECT_EQ(r.memory.f32(0x8447E8), c.alpha);
        EXPECT_FLOAT_EQ(r.memory.f32(0x8448B4 + 8 * 5), c.step);
        EXPECT_EQ(r.memory.u32(0x842BF4), c.far_front);
        EXPECT_EQ(r.memory.u32(0x842BF8), c.pinned);
        EXPECT_EQ(r.memory.u32(0x842BFC), c.far);
        // Either cause sets this word, and both together still give 1, as in the pinned and far
        // case.
        EXPECT_EQ(r.memory.u32(0x842C00), c.far | c.pinned);
        EXPECT_EQ(r.memory.u32(0x842C04), c.behind);
    }
}

// A tracked car behind the player in the race order: the trail sprite's
// frame and alpha by the gap, outside variants 2 and 9 and while the
// remaining time is at most 5,993.
TEST(NaviMarkers, TheTrailBehindByGapVariantAndTime) {
    // At time 1001 the frame changes with the gap: 15 down to -5, 18 from -6 to -11, and 29 at
    // -12. The time matters as well, since a gap of -2 gives frame 27 at 5993. At -12 the alpha is
    // 0, but the sprite is still drawn and counted.
    const struct {
        s32 gap;
        u32 variant, remaining;
        bool drawn;
        u32 frame;
        float alpha;
    } cases[] = {
        {-2, 0, 1001, true, 15, 1.0f},  {-3, 0, 1001, true, 15, 0.3f},  {-5, 0, 1001, true, 15, 0.3f},
        {-6, 0, 1001, true, 18, 0.3f},  {-11, 0, 1001, true, 18, 0.3f}, {-12, 0, 1001, true, 29, 0.0f},
        {-2, 0, 5993, true, 27, 1.0f},  {-2, 0, 5994, false, 0, 0.0f},  {-2, 2, 1001, false, 0, 0.0f},
        {-2, 9, 1001, false, 0, 0.0f},  {-2, 6, 1001, true, 15, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gap << " " << c.variant << " " << c.remaining);
        MarkerRig r;
        r.memory.put32(0x78026C, 15);
        r.memory.put32(0x780258, c.variant);
        const u32 tracked = Race::car(3), player = Race::car(0);
        r.place(tracked, -50.0f);
        r.memory.put16(player + 0x260, 500);
        r.memory.put16(tracked + 0x260, static_cast<std::uint16_t>(500 + c.gap));
        r.memory.put8(tracked + 4, 0x20);
        r.memory.put8(tracked + 0x10, 1);
        r.memory.put8(0x7DF118 + 0, 3);
        // Both cars have rank 3, and an equal rank counts as behind, which is what brings out the
        // trail.
        r.memory.put8(0x7DF118 + 1, 3);
        r.memory.put32(0x7D394C, c.remaining);
        N n = r.n();
        ASSERT_TRUE(marker_4bbc70(n, tracked, player, 5)) << std::hex << r.s.missing;
        u32 trails = 0;
        for (const RaceHudDraw& d : r.draws) {
            // The marker itself is drawn with the same kind, so the sprite number is needed to
            // pick out the trail.
            if (d.kind != 0x429580 || d.params[0] != 0x2C00DFu) continue;
            ++trails;
            float a;
            std::memcpy(&a, &d.params[5], 4);
            EXPECT_EQ(d.params[3], 3u);
            EXPECT_EQ(d.params[4], c.frame);
            EXPECT_EQ(a, c.alpha);
        }
        EXPECT_EQ(trails, c.drawn ? 1u : 0u);
    }
}

// The Thrill Chase mode's tracked cars: each pair's car gets the marker of
// its index word + 5; an empty pair is skipped, an index past the markers
// ends the element, and other modes draw none.
TEST(NaviMarkers, TrackedCarsOfTheThrillChaseMode) {
    // The indices get 5 added: 1 and 2 reach markers 6 and 7, while 10 reaches 15 and is refused.
    // By then the first pair has been handled, so its marker stays changed although the call
    // returns false.
    const struct {
        const char* name;
        u32 mode, second_index;
        bool ok;
        u32 missing;
        bool first_marked, second_marked;
    } cases[] = {
        {"mode 14", 14, 2, true, 0, true, true},
        {"another mode", 13, 2, true, 0, false, false},
        {"an index past the markers", 14, 10, false, 0x4BC204, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerRig r;
        r.memory.put32(0x78026C, 15);
        r.memory.put32(0x7F2428, c.mode);
        const u32 player = Race::car(0);
        r.memory.put16(player + 0x260, 500);
        r.memory.put8(0x7DF118 + 0, 3);
        for (const u32 k : {3u, 4u}) {
            r.place(Race::car(k), -50.0f);
            // A gap of 10 gives a step of 1.98, so a marker that ran cannot be mistaken for one
            // left at zero.
            r.memory.put16(Race::car(k) + 0x260, 510);
            r.memory.put8(Race::car(k) + 4, 0x20);
            r.memory.put8(Race::car(k) + 0x10, static_cast<std::uint8_t>(k));
            r.memory.put8(0x7DF118 + k, 1);
        }
        // Pairs are 8 bytes each, a car address and then its index word. The middle pair has
        // address 0 and must be stepped over without ending the walk, or car 4 would never be
        // reached.
        r.memory.put32(0x7F8B00, Race::car(3));
        r.memory.put32(0x7F8B04, 1);
        r.memory.put32(0x7F8B08, 0);
        r.memory.put32(0x7F8B0C, 0);
        r.memory.put32(0x7F8B10, Race::car(4));
        r.memory.put32(0x7F8B14, c.second_index);
        N n = r.n();
        EXPECT_EQ(tracked_45b790(n), c.ok);
        EXPECT_EQ(r.s.missing, c.missing);
        EXPECT_EQ(r.memory.f32(0x8448B4 + 8 * 6) != 0.0f, c.first_marked);
        EXPECT_EQ(r.memory.f32(0x8448B4 + 8 * 7) != 0.0f, c.second_marked);
        EXPECT_EQ(r.memory.f32(0x8448B4 + 8 * 5), 0.0f);  // the empty pair's index 0 + 5
    }
}

// A name that fills its 32-character field without an end is drawn whole
// and no further.
TEST(NaviMarkers, AFullLengthNameStopsAtItsField) {
    MarkerRig r;
    const u32 car = Race::car(2);
    r.memory.put32(0x799B38 + 60 * 10, car);
    r.memory.put8(0x79FB48 + 10, 2);
    r.memory.put32(car + 0x324, 5);
    r.memory.put32(car + 0x1054, 1);
    r.memory.put32(0x5C6FA0 + 4, 0x2C0150);
    std::memcpy(r.owned.back().data(), "", 1);
    // Forty letters run 8 past the field, with no zero inside it, so reading too far would show as
    // extra letters. The expected name is the alphabet's 26 letters and then A to F, 32 in all.
    for (u32 k = 0; k < 40; ++k) r.memory.put8(0x7DE427 + 108 + k, static_cast<std::uint8_t>('A' + k % 26));
    // At 50 the name is drawn at full alpha and the sprite is not shown.
    r.place(car, -50.0f);
    N n = r.n();
    EXPECT_TRUE(lan_markers_4bb300(n));
    std::string name;
    for (const RaceHudDraw& d : r.draws)
        if (d.kind == 0x42CDD0) name = reinterpret_cast<const char*>(d.data);
    EXPECT_EQ(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
}

}  // namespace
