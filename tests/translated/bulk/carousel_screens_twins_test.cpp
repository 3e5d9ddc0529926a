// The carousel screens' bulk routines against their native twins, one case
// table each: the carousel steps, the fixed-choice inits' starting items,
// the network menus' confirms and the music select's track.
#include <cstring>
#include <map>
#include <memory>

#include "frontend/frontend_carousel.h"
#include "frontend/frontend_fixed_choice.h"
#include "frontend/frontend_music.h"
#include "frontend/frontend_network_menus.h"
#include "frontend/frontend_record_manager.h"
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;
using platform::FrontendCarouselEntry;
using platform::FrontendCarouselTable;
using u32 = std::uint32_t;

// The carousel is embedded 0x34 bytes into the screen, so its item word at +0xB4 is the screen's
// word at 0x34 + 0xB4 = 0xE8. The tests below use both forms for the same word.
constexpr u32 kCarousel = kScreen + 0x34, kTable = 0x0B100000;

// Copies the bytes out instead of casting the pointer, so any offset works whatever its alignment.
// There is no bounds check: the caller keeps o + 4 within the buffer.
u32 word(const std::vector<std::uint8_t>& b, std::size_t o) {
    u32 v;
    std::memcpy(&v, b.data() + o, 4);
    return v;
}
void put(std::vector<std::uint8_t>& b, std::size_t o, u32 v) { std::memcpy(b.data() + o, &v, 4); }

// The native side's sprites and UI resources.
struct NativeUi {
    // Owns the sprites that ui.sprites points to. It is declared before ui, so it is destroyed
    // after it and the raw pointer never outlives its target within this struct.
    std::unique_ptr<platform::FrontendSprites> sprites = std::make_unique<platform::FrontendSprites>();
    platform::FrontendUiResources ui;
    std::vector<u32> sounds;
    // The sound callback keeps this object's address, so a NativeUi has to stay where it was
    // built; a copy or a move would go on reporting its sounds to the old object.
    NativeUi() {
        EXPECT_TRUE(sprites->bind_timing(0x44, std::vector<platform::FrontendSpriteTiming>(0x100, {101, 0, 64, 48, 0})));
        ui.sprites = sprites.get();
        ui.step = 1.0f / 60;
        ui.sound.user = this;
        ui.sound.play = [](void* user, u32 sound) {
            static_cast<NativeUi*>(user)->sounds.push_back(sound);
            return true;
        };
    }
};

class CarouselScreensTwins : public ScreensRig {};

// Both sides start from the same item and take one step left or right. The bulk side is checked
// twice: against the native buffer, and against the full set of guest writes the step may make.
TEST_F(CarouselScreensTwins, CarouselStepsAgree) {
    std::vector<FrontendCarouselEntry> entries;
    // Two entries stand for each item. The even ones hold a single frame and the odd ones run to
    // the next item: entry 2 is 20 to 20, entry 3 is 20 to 40, entry 4 is 40 to 40. Ten entries
    // therefore give items 0 to 4.
    for (u32 e = 0; e < 10; ++e) entries.push_back({0x4400DD, 20 * (e / 2), 20 * ((e + 1) / 2)});
    f.block(kTable, 0x100);
    // A guest entry takes 12 bytes, with the first frame at +4 and the last at +8. The frames go
    // no higher than 20 * 5 = 100, so the low byte carries the whole number.
    for (u32 e = 0; e < 10; ++e)
        f.write(kTable + 12 * e, {0xDD, 0, 0x40, 0, static_cast<std::uint8_t>(entries[e].first), 0, 0, 0,
                                  static_cast<std::uint8_t>(entries[e].last), 0, 0, 0});
    const FrontendCarouselTable table{entries.data(), kTable, 10};
    // Covers the step onto each end item (right from 3, left from 1), the step refused at each end
    // (right from 4, left from 0) and the first step away from each end.
    const struct {
        bool right;
        std::int32_t from;
    } cases[] = {{true, 3}, {true, 4}, {false, 4}, {false, 0}, {true, 0}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.right ? "right" : "left") << " from " << c.from);
        NativeUi n;
        platform::FrontendCarouselServices services{&n.ui, 1.0f / 60, 0};
        std::vector<std::uint8_t> native(platform::carousel::kSize, 0);
        const driving::Bytes view(native.data(), native.size());
        // The UI resource lies at +4 in the raw carousel buffer and is constructed in place before
        // the init, which gets the buffer as a plain byte view.
        platform::title_ui_resource_construct_465160(native.data() + 4, platform::ui_resource::kSize);
        ASSERT_TRUE(platform::frontend_carousel_init_51b7b0(view, table, 0, 10, services));
        ASSERT_TRUE(platform::frontend_carousel_select_51bdb0(view, c.from));
        // Marks the word that receives the item being left. At an end nothing may replace the
        // 0x55, so a refused step can be told from one that stores a small item number.
        put(native, 0xB0, 0x55);
        ASSERT_TRUE(platform::frontend_carousel_move(view, table, c.right, services));

        f.calls.clear();
        // The guest carousel is laid out by hand rather than by running its init: the table, the
        // last item 4, the marked previous item and the starting item.
        f.put32(kCarousel, kTable);
        f.put32(kCarousel + 0xAC, 4);
        f.put32(kCarousel + 0xB0, 0x55);
        f.put32(kCarousel + 0xB4, static_cast<u32>(c.from));
        f.put32(kCarousel + 0xB8, 0x0A0B0C0D);  // the word after the item's: a write beside it shows
        // The snapshot follows the last setup write, so the comparison sees just what the routine
        // stores.
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.run(c.right ? 0x51BB10 : 0x51BBA0, kCarousel, {});
        // A step within the five items keeps the item it leaves and takes
        // its neighbour; at an end it writes nothing.
        const bool moves = c.right ? c.from < 4 : c.from > 0;
        // At an end this is out of range, 5 or -1, but it is used only in the branch where the
        // step moves.
        const std::int32_t to = c.from + (c.right ? 1 : -1);
        // Lists the whole expected change to guest memory. For right from 3 that is 3 in the
        // previous word and 4 in the item word; for right from 4 the list is empty, and a stray
        // store would fail the test.
        EXPECT_TRUE(whole.wrote(moves ? test_support::GuestWrites()
                                            .u32(kCarousel + 0xB0, static_cast<u32>(c.from))
                                            .u32(kCarousel + 0xB4, static_cast<u32>(to))
                                      : test_support::GuestWrites()));
        EXPECT_EQ(f.u32(kCarousel + 0xB0), word(native, 0xB0));
        EXPECT_EQ(f.u32(kCarousel + 0xB4), word(native, 0xB4));
        // Compares how many sounds were started, not which ones.
        EXPECT_EQ(only(kEffect, 1).size(), n.sounds.size());
        const auto played = only(0x465860, 10);
        if (!played.empty()) {
            // The native resource plays the frames and the speed the bulk routine configured.
            const u32 e = c.right ? 2 * static_cast<u32>(c.from) + 2 : 2 * static_cast<u32>(c.from);
            EXPECT_EQ(played[0].args[1], c.right ? entries[e].first : entries[e].last);
            EXPECT_EQ(played[0].args[9], f32(c.right ? 1.0f : -1.0f));
        }
    }
}

// The bulk motion steps against the native tick's own motion step: x, y
// and the active word agree; the bulk step moves z as well.
TEST_F(CarouselScreensTwins, MotionStepsAgreeWithTheTicksStep) {
    namespace cs = platform::carousel;
    // Stands in for the vector scale: three floats from the second argument times the factor,
    // stored through the first. Each component is read before it is written, so source and
    // destination may be the same vector.
    f.stand_in(0x40F050, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const float k = std::bit_cast<float>(c.args[2]);
        for (u32 i = 0; i < 3; ++i)
            x.put32(c.args[0] + 4 * i, std::bit_cast<u32>(std::bit_cast<float>(x.u32(c.args[1] + 4 * i)) * k));
        return 0u;
    });
    // Stands in for the vector add, which accumulates into its first argument. Together with the
    // scale above it gives the motion routines position += speed * step.
    f.stand_in(0x40EF10, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        for (u32 i = 0; i < 3; ++i)
            x.put32(c.args[0] + 4 * i, std::bit_cast<u32>(std::bit_cast<float>(x.u32(c.args[0] + 4 * i)) +
                                                          std::bit_cast<float>(x.u32(c.args[1] + 4 * i))));
        return 0u;
    });
    // The motion does not depend on which frames the entries hold, so one range serves for them
    // all.
    std::vector<FrontendCarouselEntry> entries(10, {0x4400DD, 0, 20});
    f.block(kTable, 0x100);
    const FrontendCarouselTable table{entries.data(), kTable, 10};
    const struct {
        bool scale;
        float cx, cy, tx, ty, sx, sy, step;
    } cases[] = {
        {false, 0, 0, 0, 0, 0, 0, 0.5f},      // no step: ends at once
        {false, 0, 9, 9, 9, 2, 0, 1.0f},      // x still below its target, y arrived
        {true, 8, 1, 9, 1, 3, 0, 0.5f},       // x passes its target
        {true, 4, 4, -1, -1, -6, -6, 1.0f},   // both come down past their targets
        {false, 1, 1, 5, -5, 1, -1, 0.25f},   // both still moving
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << (c.scale ? "scale " : "position ") << c.cx << " " << c.tx);
        // The position and the scale each have a record of nine floats and a separate active word.
        // The case chooses which pair is driven, and everything below is addressed through these
        // two offsets.
        const std::size_t rec = c.scale ? cs::kScale : cs::kPosition;
        const std::size_t active = c.scale ? cs::kScaleMoving : cs::kPositionMoving;
        NativeUi n;
        platform::FrontendCarouselServices services{&n.ui, c.step, 0};
        std::vector<std::uint8_t> native(cs::kSize, 0);
        const driving::Bytes view(native.data(), native.size());
        platform::title_ui_resource_construct_465160(native.data() + 4, platform::ui_resource::kSize);
        ASSERT_TRUE(platform::frontend_carousel_init_51b7b0(view, table, 0, 10, services));
        // The record's order is current x, y, z, then target x, y, z, then speed x, y, z. Z is the
        // same in each case: from 3 towards 7 at speed 1.
        const float words[] = {c.cx, c.cy, 3, c.tx, c.ty, 7, c.sx, c.sy, 1};
        for (u32 i = 0; i < 9; ++i) {
            view.putf(rec + 4 * i, words[i]);
            f.put32(kCarousel + static_cast<u32>(rec) + 4 * i, f32(words[i]));
        }
        // The native tick can advance both motions, while each bulk routine handles one. Clearing
        // the other active word keeps the tick to the motion under test.
        put(native, c.scale ? cs::kPositionMoving : cs::kScaleMoving, 0);
        put(native, active, 1);
        f.put32(kCarousel + static_cast<u32>(active), 1);
        // The bulk carousel reads its time step from its own word at +0x114; the native side got
        // the same value through its services.
        f.put32(kCarousel + 0x114, f32(c.step));
        ASSERT_TRUE(platform::frontend_carousel_tick_51be30(view, table, services));
        // The native tick works on its own buffer, so running it before the snapshot does not
        // disturb the guest comparison.
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.run(c.scale ? 0x51B8D0 : 0x51B9F0, kCarousel, {});
        // Only the active word, x and y are compared between the sides. Z differs by design and is
        // checked through the stated writes below.
        EXPECT_EQ(f.u32(kCarousel + static_cast<u32>(active)), word(native, active));
        EXPECT_EQ(f.u32(kCarousel + static_cast<u32>(rec)), word(native, rec));
        EXPECT_EQ(f.u32(kCarousel + static_cast<u32>(rec) + 4), word(native, rec + 4));
        // One step of each stated whole: the position moving on x by its
        // speed (z by its own, y arrived), still active; the scale landing
        // on its targets, z on its own, and stopping.
        const u32 at = kCarousel + static_cast<u32>(rec);
        // Case 1 by numbers: x goes from 0 to 0 + 2 * 1 = 2 and z from 3 to 4. Y already stands on
        // 9 and the motion stays active, so neither y nor the active word may appear as changed.
        if (i == 1) {
            EXPECT_TRUE(whole.wrote(test_support::GuestWrites().f32(at, c.cx + c.sx * c.step).f32(at + 8, 3.0f + 1.0f * c.step)));
        }
        // Case 3 by numbers: x and y would reach 4 - 6 = -2, past the target -1, so both land on
        // -1. Z is set to its target 7 although its own step would only bring it to 4, and the
        // active word drops to 0.
        if (i == 3) {
            EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                        .f32(at, c.tx)
                                        .f32(at + 4, c.ty)
                                        .f32(at + 8, 7.0f)
                                        .u32(kCarousel + static_cast<u32>(active), 0)));
        }
    }
}

// Runs each kind's init over the eight values of its three-bit field in the menu word, and
// compares the item it starts on and the menu word it leaves.
TEST_F(CarouselScreensTwins, FixedChoiceInitsStartOnTheSameItem) {
    for (u32 kind : {1u, 2u}) {
        for (u32 bits = 0; bits < 8; ++bits) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " bits " << bits);
            // Kind 1 takes its field from bits 2 to 4 and kind 2 from bits 5 to 7. The other
            // kind's field is filled with ones, so reading the wrong one would always give 7, and
            // bit 8 shows whether the rest of the word survives. For bits = 5 the words are 0x1F4
            // and 0x1BC.
            const u32 memory = kind == 1 ? (bits << 2) | 0xE0 | 0x100 : (bits << 5) | 0x1C | 0x100;
            NativeUi n;
            auto records = std::make_unique<platform::FrontendRecordManager>();
            std::vector<std::uint8_t> owner(4096, 0), screen(340, 0);
            // Offset 0x20C of the native owner is the counterpart of the guest's kMenuWord; both
            // start with the same value and are compared at the end.
            put(owner, 0x20C, memory);
            platform::FixedChoiceServices s;
            s.ui = &n.ui;
            s.step = 0.5f;
            s.owner = driving::Bytes(owner.data(), owner.size());
            s.records = records.get();
            // Accepts every outside call, so the init can run through without those routines.
            s.call = [](void*, u32, const u32*, std::size_t) { return true; };
            u32 input = 0;
            ASSERT_TRUE(platform::fixed_choice_construct(screen.data(), screen.size(), kind, input));
            ASSERT_TRUE(platform::fixed_choice_init(driving::Bytes(screen.data(), screen.size()), kind, s));

            f.calls.clear();
            f.put32(kMenuWord, memory);
            const auto whole = test_support::GuestDiff::writable(f.memory);
            f.run(kind == 1 ? 0x4C5450 : 0x4C58B0, kScreen, {});
            // Kind 1 clears the menu word's bits 5 to 7 (kind 2's are its
            // own and stay); its other writes go through the carousel's calls.
            if (bits == 1) {
                EXPECT_TRUE(whole.wrote(kind == 1 ? test_support::GuestWrites().u32(kMenuWord, memory & ~0xE0u)
                                                  : test_support::GuestWrites()));
            }
            // The bulk item is taken from the recorded select call, not from memory. With no such
            // call the item counts as 0, which is what the native screen must then hold.
            const auto selects = only(0x51BDB0, 1);
            const u32 bulk_item = selects.empty() ? 0 : selects[0].args[0];
            EXPECT_EQ(bulk_item, word(screen, 0xE8));
            EXPECT_EQ(f.u32(kMenuWord), word(owner, 0x20C));
        }
    }
}

// What a network menu's confirm leaves, on either side.
struct Outcome {
    // The same facts in the same order for both sides, so the comparison and the printed form need
    // no knowledge of where a side keeps them. The services are compared in call order.
    u32 result, next, mode, offline, choice, room, lobby;
    std::vector<u32> services;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Outcome& x) {
    o << "{result " << x.result << " next " << x.next << " mode " << x.mode << " offline " << x.offline << " choice "
      << x.choice << " room " << x.room << " lobby " << x.lobby << " services";
    // The addresses are printed in hex and the stream is set back to decimal after each one.
    for (u32 s : x.services) o << " " << std::hex << s << std::dec;
    return o << "}";
}

// Drives a native menu with its guest memory replaced by a map of address to value. It holds
// pointers into itself, to n, input, owner and the object as callback user, so it must not be
// copied or moved.
struct NativeMenu {
    NativeUi n;
    u32 kind;
    std::vector<std::uint8_t> object, owner = std::vector<std::uint8_t>(4096, 0);
    platform::FrontendInputSnapshot input;
    u32 input_word = 0;
    platform::NetworkMenuServices s;
    std::map<u32, u32> guest;
    std::vector<u32> services;
    bool ready = false;

    // Brings the menu to the point where a confirm can be given: seeds the guest words, wires the
    // callbacks, constructs the object, then runs slot 4 once. The object's size depends on the
    // kind, 500 bytes for kind 8 and 332 for the others.
    NativeMenu(u32 k, bool network, bool is_ready) : kind(k), object(k == 8 ? 500 : 332, 0), ready(is_ready) {
        guest[0x7D68BC] = network;
        // The 9 and the 5 are nonzero start values that the bulk side is given as well, so a
        // confirm that leaves these words alone yields the same outcome on both sides.
        guest[0x68C81C] = 9;
        guest[0x7D68D8] = 5;
        s.ui = &n.ui;
        s.step = 1.0f / 60;
        s.input = &input;
        s.input_word = &input_word;
        s.owner = driving::Bytes(owner.data(), owner.size());
        s.user = this;
        s.ready = [](void* u) { return static_cast<NativeMenu*>(u)->ready; };
        // An address never written reads as 0 and still counts as a successful read.
        s.read8 = [](void* u, u32 a, std::uint8_t& v) {
            auto& m = *static_cast<NativeMenu*>(u);
            v = static_cast<std::uint8_t>(m.guest.count(a) ? m.guest[a] : 0);
            return true;
        };
        s.copy_name = [](void*) { return true; };
        s.copy_entered_name = [](void*) { return true; };
        // Each routine succeeds with eax = 1, but only the three services that the outcome
        // compares are logged. The test filters the bulk side's calls by the same three addresses.
        s.call = [](void* u, u32 routine, u32, const u32*, std::size_t, u32& eax) {
            if (routine == 0x454140 || routine == 0x454100 || routine == 0x454220)
                static_cast<NativeMenu*>(u)->services.push_back(routine);
            eax = 1;
            return true;
        };
        s.put32 = [](void* u, u32 a, u32 v) {
            static_cast<NativeMenu*>(u)->guest[a] = v;
            return true;
        };
        s.put8 = [](void* u, u32 a, std::uint8_t v) {
            static_cast<NativeMenu*>(u)->guest[a] = v;
            return true;
        };
        EXPECT_TRUE(platform::network_menu_construct(object.data(), object.size(), kind, input_word));
        u32 r = 0;
        EXPECT_TRUE(platform::network_menu_slot(object.data(), object.size(), kind, 4, s, r));
        // The condition on kind makes this loop run for kind 8 alone. The sprites advance before
        // each slot 8 call, so that the menu sees the new frame.
        for (int i = 0; kind == 8 && i < 200; ++i) {  // the intro to its end
            n.sprites->tick({1, 0, 0});
            EXPECT_TRUE(platform::network_menu_slot(object.data(), object.size(), kind, 8, s, r));
        }
    }
    // Selects the item directly on the embedded carousel, then runs one slot 8 step with the
    // confirm button held, and collects what changed.
    Outcome confirm(std::int32_t item) {
        // The view of 280 bytes from 0x34 ends at 52 + 280 = 332, the full size of the smaller
        // object.
        EXPECT_TRUE(platform::frontend_carousel_select_51bdb0(driving::Bytes(object.data() + 0x34, 280), item));
        u32 r = 0;
        input.buttons = 4;
        EXPECT_TRUE(platform::network_menu_slot(object.data(), object.size(), kind, 8, s, r)) << s.missing;
        // Looking up a guest word that was never written inserts 0, matching the zeros the test
        // stores on the bulk side.
        return {r, word(object, 4), word(owner, 8), guest[0x63AA6C], guest[0x68C81C], guest[0x84AA00], guest[0x7D68D8],
                services};
    }
};

TEST_F(CarouselScreensTwins, NetworkMenuConfirmsAgree) {
    f.put32(0x68C164, 7);
    f.put32(0x68C16C, 8);
    // Each menu's table of virtual routines gets kInput as its sixth word, offset 0x14, so the
    // bulk code's input query reaches the rig through the object's first word.
    for (u32 vt : {0x5C96C0u, 0x5C9744u, 0x5C97A8u}) f.image32(vt, {0, 0, 0, 0, 0, kInput});
    const struct {
        u32 kind;
        std::int32_t item;
        bool network, ready;
    } cases[] = {{6, 0, true, false}, {6, 0, false, false}, {6, 1, false, false}, {6, 1, true, false},
                 {7, 0, false, false}, {7, 1, false, false}, {7, 2, true, false},
                 {8, 0, false, true},  {8, 1, false, true},  {8, 0, false, false}, {8, 1, false, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " item " << c.item << " network " << c.network
                                        << " ready " << c.ready);
        NativeMenu native(c.kind, c.network, c.ready);
        const Outcome want = native.confirm(c.item);

        f.calls.clear();
        // The object's first word selects the table for its kind and has to be set before either
        // of the routines below runs.
        f.put32(kScreen, c.kind == 6 ? 0x5C96C0 : c.kind == 7 ? 0x5C9744 : 0x5C97A8);
        f.run(c.kind == 6 ? 0x4C5BD0 : c.kind == 7 ? 0x4C5DC0 : 0x4C5FE0, kScreen, {});
        // Written after the opening routine, so that whatever item it chose is replaced by the
        // case's own.
        f.put32(kScreen + 0xE8, static_cast<u32>(c.item));
        // Offset 0x154 lies beyond the 332 bytes, 0x14C, of the smaller menus, so this word
        // concerns kind 8's longer object.
        f.put32(kScreen + 0x154, 0xFFFFFFFF);
        f.put8(0x7D68BC, c.network);
        f.put8(0x830C30, c.ready);
        f.put32(0x63AA6C, 0);
        f.put32(0x84AA00, 0);
        f.put32(0x7D68D8, 5);
        f.put32(kOwner + 8, 0);
        // For kind 7 the choice word is left as it stands after the opening run instead of being
        // put back to 9.
        if (c.kind != 7) f.put32(0x68C81C, 9);
        // Keeps the one effect of this routine that the outcome needs: its argument is stored at
        // +8 of the object in ecx, read back below as the owner's mode.
        f.stand_in(0x440E00, 4, [](TranslatedFixture& x, const PcRaceCall& call) {
            x.put32(call.ecx + 8, call.args[0]);
            return 0u;
        });
        // Drops the calls of the opening routine, so that only the confirm's services are
        // collected.
        f.calls.clear();
        actions = {0};
        const auto whole = test_support::GuestDiff::writable(f.memory);
        // The routine has to stay the first element: a braced list is evaluated from left to
        // right, so the words after it are read once the confirm has run.
        Outcome got{f.run(c.kind == 6 ? 0x4C5BF0 : c.kind == 7 ? 0x4C5DF0 : 0x4C61A0, kScreen, {}).eax,
                    f.u32(kScreen + 4), f.u32(kOwner + 8), f.u32(0x63AA6C), f.u32(0x68C81C), f.u8(0x84AA00),
                    f.u32(0x7D68D8), {}};
        // The first case of each menu stated whole: kind 6 on the network
        // steps on to state 7 and asks mode 1; kind 7's first item takes
        // choice 0, lobby state 22 and mode 1; kind 8 ready, lobby state 22.
        if (i == 0) {
            EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(kScreen + 4, 7).u32(kOwner + 8, 1)));
        }
        if (i == 4) {
            EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(0x68C81C, 0).u32(0x7D68D8, 22).u32(kOwner + 8, 1)));
        }
        if (i == 7) { EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(0x7D68D8, 22))); }
        for (u32 a : addresses())
            if (a == 0x454140 || a == 0x454100 || a == 0x454220) got.services.push_back(a);
        EXPECT_EQ(got, want);
    }
}

TEST_F(CarouselScreensTwins, MusicTrackAgreesWithTheNativeRule) {
    // The game's group sizes and a track table of the tracks in order, as
    // the native rule reads them.
    f.put8(0x68F36C, 9);
    f.put8(0x68F36D, 7);
    // With group sizes 9 and 7, group 2 begins at 16 and its item 11 falls on 27, the last of the
    // 28 words filled here. The cases take the first and last item of each of these groups, then
    // group numbers outside them.
    for (u32 i = 0; i < 28; ++i) f.put32(0x68F370 + 4 * i, i);
    const struct {
        std::uint16_t group, item;
    } cases[] = {{0, 0}, {0, 8}, {1, 0}, {1, 6}, {2, 0}, {2, 3}, {2, 11}, {3, 4}, {5, 2}, {0xFFFF, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " item " << c.item);
        f.memory.put16(0x84B0F4, c.group);
        // The item stands in the group's own word; an unknown group reads group 0's.
        const u32 word = c.group == 1 ? 0x84B0EE : c.group == 2 ? 0x84B0F0 : 0x84B0EC;
        // The two words the group should not use get 0x55, so reading the wrong one would ask for
        // a different track.
        for (u32 w : {0x84B0ECu, 0x84B0EEu, 0x84B0F0u}) f.memory.put16(w, w == word ? c.item : 0x55);
        f.calls.clear();
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.run(0x4C99D0, kScreen, {});
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "the track is played, nothing stored";
        const auto played = only(0x401000, 3);
        ASSERT_EQ(played.size(), 1u);
        // The play call numbers tracks 33 higher than the native rule, so a native track 5 is
        // expected as 38.
        EXPECT_EQ(played[0].args, (std::vector<u32>{0, platform::frontend_music_track(c.group, c.item) + 33, 1}));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
