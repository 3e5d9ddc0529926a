// The car showroom driven slot by slot over the screens' recording UI
// service (a real sprite table behind it), with recording external-call and
// preview services, scripted input and a synthetic licence, font pack and
// text table.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_showroom.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_window.h"
#include "runtime/event_metadata.h"
#include "tests/frontend/screen_services_fixture.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/support/pack_writers_frontend.h"

namespace {

using namespace velora::platform;
namespace sr = showroom;
using velora::driving::Bytes;
using u32 = std::uint32_t;

// Buttons of the first button word.
constexpr u32 kConfirm = 0x4, kBack = 0x8, kUp = 0x400, kDown = 0x800, kLeft = 0x1000, kRight = 0x2000;

// One recorded external call. The argument words are copied, so a test can compare them after the
// routine that passed them has returned.
struct Call {
    u32 routine;
    std::vector<u32> words;
};

// Owns the storage that a services record points at and drives the screen's slots one call at a
// time. The services hold the rig's own address as their user pointer and several members refer
// into fx, so a rig has to stay where it was built.
struct Rig {
    velora::screen_fixture::ScreenServices fx;
    // This and the other reference members bind to parts of fx, which works because fx is declared
    // first and members are initialised in declaration order.
    std::unique_ptr<FrontendSprites>& sprites = fx.sprites;
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    FrontendTextTable texts;
    std::vector<std::uint8_t>& owner = fx.owner;
    // The tests use three parts of these bytes: the miles as a float at kLicenceMiles, one
    // ownership bit per item from byte 40 on, and the mark in byte 1012 that a sale sets.
    std::vector<std::uint8_t> licence = std::vector<std::uint8_t>(1036, 0);
    velora::driving::PcUiNotifyGlobals& notify = fx.notify;
    u32& last_action = fx.last_action;
    std::array<u32, sr::kItems> prices{};
    std::vector<std::uint8_t> loader = std::vector<std::uint8_t>(vehicle_loader::kSize, 0);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(vehicle_preview_car::kSize, 0);
    FrontendVehiclePreviewServices preview;
    std::int32_t preview_shown = -1;
    std::vector<Call> external;
    // Routines listed here are still recorded in external, and then answer false.
    std::set<u32> refused_external;
    FrontendShowroom state;
    FrontendShowroomServices sv;
    // Control resets this to all ones before each call, so a frame that writes no answer cannot be
    // taken for one that answered 0.
    u32 out = 0xFFFFFFFF;
    std::function<void(FrontendShowroomServices&)> tweak;  // applied to every services record

    // Prepares inputs whose results can be worked out by hand: text i reads "T" and its number,
    // and item i costs ten times its number.
    Rig() {
        fonts.fonts[0] = fonts.fonts[9];
        // The copied font still carries index 9. It has to carry the index of its new place,
        // because the showroom's miles text uses font 0.
        fonts.fonts[0].index = 0;
        std::vector<std::vector<std::uint16_t>> strings(934);
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::string s = i == 933 ? "Buy?" : "T" + std::to_string(i);
            strings[i].assign(s.begin(), s.end());
        }
        const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
        // A constructor cannot use ASSERT, which returns from the function, so a failed parse is
        // reported and construction goes on.
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        // Item 172 costs 1,720 miles, item 1 costs 10 and item 4 costs 40. The sale and
        // affordability tests rely on these amounts.
        for (u32 i = 0; i < prices.size(); ++i) prices[i] = 10 * i;
        preview.loader = Bytes(loader.data(), loader.size());
        preview.car = Bytes(car.data(), car.size());
        preview.user = this;
        preview.call = [](void*, u32, const u32*, std::size_t) { return true; };
        // The model is reported ready on the first question, so a preview never waits for loading
        // in these tests.
        preview.model_ready = [](void*, u32, bool& ready) {
            ready = true;
            return true;
        };
        // The default covers the dearest item, number 206 at 2,060 miles. A test about being short
        // of miles sets its own amount.
        set_miles(5000.0f);
    }

    // The miles are copied as raw bytes because the licence is a plain byte buffer and the offset
    // need not suit a float pointer.
    void set_miles(float miles) { std::memcpy(licence.data() + sr::kLicenceMiles, &miles, 4); }
    float miles() const {
        float m;
        std::memcpy(&m, licence.data() + sr::kLicenceMiles, 4);
        return m;
    }
    // Ownership bits run from the lowest bit of each byte. Item 172 is bit 4 of byte 61, since 172
    // / 8 is 21 with 4 left over and the bits start at byte 40.
    bool bit(u32 n) const { return (licence[40 + n / 8] >> (n % 8) & 1) != 0; }
    void set_bit(u32 n) { licence[40 + n / 8] |= static_cast<std::uint8_t>(1u << (n % 8)); }

    // The view is made anew on each call because the object is empty until construct fills it; a
    // view taken earlier would not see the new storage.
    Bytes object() { return Bytes(state.object.data(), state.object.size()); }
    u32 word(std::size_t at) { return object().u32(at); }
    std::uint8_t byte(std::size_t at) { return state.object.at(at); }
    u32 run_state() { return word(sr::kRunState); }
    // Reads the first word of the list record as signed, because -1 stands for no selected row.
    std::int32_t row() { return object().i32(sr::kList); }
    // Records are 28 bytes apart and counted from 0, so record 1 starts 28 bytes into the table.
    Bytes rec(u32 i) { return object().sub(sr::kRecords + 28 * i, 28); }
    std::string text(std::size_t widget) {
        return std::string(frontend_text_value_48eec0(object().sub(widget, text_widget::kSize)));
    }

    // The services as the runtime builds them for one call.
    FrontendShowroomServices& services(u32 buttons = 0) {
        // Starting from a fresh record keeps fault_out and the other outputs of one call from
        // showing up in the next. What lasts between calls lives in the rig or in the screen
        // state.
        sv = FrontendShowroomServices{};
        sv.route = &fx.route;
        sv.owner = owner.data();
        sv.owner_size = owner.size();
        sv.notify = &notify;
        sv.licence = Bytes(licence.data(), licence.size());
        sv.input.buttons = buttons;
        sv.last_action = &last_action;
        sv.fonts = &fonts;
        sv.texts = &texts;
        sv.prices = &prices;
        sv.preview = &preview;
        sv.preview_shown = &preview_shown;
        sv.step = 1.0f;
        sv.window_step = 1.0f;
        sv.window_word = 0;
        sv.external.user = this;
        sv.external.call = [](void* user, u32 routine, const u32* words, std::size_t count) {
            auto& rig = *static_cast<Rig*>(user);
            // The call is recorded before the refusal is looked up, so a refused call also appears
            // in external.
            rig.external.push_back({routine, std::vector<u32>(words, words + count)});
            return rig.refused_external.count(routine) == 0;
        };
        fx.fresh();
        // The tweak runs last so that it can take away or replace what was filled in above. It
        // stays in force for later calls too, until a test changes it.
        if (tweak) tweak(sv);
        return sv;
    }

    // The screen's own UI record is the recording service's record, as the
    // runtime would refresh it before each call.
    bool construct() {
        const bool built = frontend_showroom_construct_4d4230(state, sprites.get(), last_action);
        // The pointer gets a deleter that does nothing, because the record belongs to fx and must
        // not be freed with the screen. A construct without a sprite table may leave no record,
        // and then none is put in.
        if (state.ui) state.ui = std::shared_ptr<FrontendUiResources>(&fx.ui, [](FrontendUiResources*) {});
        return built;
    }
    bool init() { return frontend_showroom_init_4d4a30(state, services()); }
    // Runs one frame and then advances the sprites by one tick, also when the frame failed. Tests
    // that call the control routine directly skip both this tick and the reset of out.
    bool control(u32 buttons = 0) {
        out = 0xFFFFFFFF;
        const bool ok = frontend_showroom_control_4d5880(state, services(buttons), out);
        sprites->tick(FrontendSpriteClock{1, 0, 0});
        return ok;
    }
    bool display() { return frontend_showroom_display_4d4350(state, services()); }
    bool suspend() { return frontend_showroom_suspend_4d4b70(state, services()); }
    bool destroy() { return frontend_showroom_destroy_4d5760(state, services()); }

    // A frame with `buttons` held, then one with nothing held.
    void press(u32 buttons) {
        ASSERT_TRUE(control(buttons)) << std::hex << sv.fault_out;
        ASSERT_TRUE(control()) << std::hex << sv.fault_out;
    }

    // Constructed, initialised and on the main menu (run state 1).
    void open() {
        ASSERT_TRUE(construct());
        ASSERT_TRUE(init()) << std::hex << sv.fault_out;
        ASSERT_TRUE(control()) << std::hex << sv.fault_out;
        ASSERT_EQ(run_state(), 1u);
    }

    // From the main menu into the list of main row `main_row`, its run
    // state reached.
    void open_list(int main_row) {
        for (int i = 0; i < main_row; ++i) press(kDown);
        ASSERT_EQ(row(), main_row);
        ASSERT_TRUE(control(kConfirm)) << std::hex << sv.fault_out;
        ASSERT_EQ(run_state(), ShowroomMainTargets[static_cast<std::size_t>(main_row)]);
        ASSERT_TRUE(control()) << std::hex << sv.fault_out;
        ASSERT_EQ(run_state(), ShowroomMainTargets[static_cast<std::size_t>(main_row)] + 1);
    }

    // Answers copies in the order of the calls, so the result stays usable after a test clears
    // external.
    std::vector<Call> calls_of(u32 routine) const {
        std::vector<Call> found;
        for (const Call& c : external)
            if (c.routine == routine) found.push_back(c);
        return found;
    }
};

// Position words hold the bits of a float; turning them back lets the checks name plain
// coordinates.
float bits_float(u32 b) { return std::bit_cast<float>(b); }

TEST(ShowroomObject, ConstructAndInitLeaveTheGameObjectsImage) {
    Rig rig;
    ASSERT_TRUE(rig.construct());
    EXPECT_EQ(rig.state.object.size(), sr::kSize);
    EXPECT_EQ(rig.word(0), 0x5CBEE8u);
    EXPECT_EQ(rig.word(8), 43u);
    EXPECT_EQ(rig.word(sr::kRunState), 0u);
    EXPECT_EQ(rig.word(sr::kItemBase), 0u);
    // The list record has -1 here although the object's other state words checked above are 0, so
    // the row has to be written on purpose and cannot come from clearing the object.
    EXPECT_EQ(rig.object().i32(sr::kList), -1) << "the list record starts with no selected row";
    EXPECT_EQ(rig.word(sr::kWindow), frontend_window::kVtable);
    EXPECT_EQ(rig.word(sr::kWindow + 8), 45u);
    EXPECT_EQ(rig.word(sr::kPriceText), text_widget::kVtable);
    EXPECT_EQ(rig.word(sr::kMilesText), text_widget::kVtable);
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kIndex), 1u);
    for (std::size_t r : {sr::kSpare, sr::kTitle, sr::kBanner, sr::kStripMarker, sr::kBadge, sr::kAnswerIcon,
                          sr::kBackground})
        EXPECT_EQ(rig.word(r + ui_resource::kHandle), 0xFFFFFFFFu) << r;
    EXPECT_EQ(rig.state.constructed, 1);
    EXPECT_EQ(rig.state.fault, 0u);
    EXPECT_EQ(rig.last_action, 12u);

    // The miles are changed between construct and init, so the text checked below can only come
    // from init. Init writes six decimals, \"1234.500000\", while a later display writes whole
    // miles.
    rig.set_miles(1234.5f);
    ASSERT_TRUE(rig.init()) << std::hex << rig.sv.fault_out;
    EXPECT_EQ(rig.word(sr::kItemBase), 207u);
    EXPECT_EQ(rig.word(sr::kRunState), 0u);
    EXPECT_EQ(rig.byte(sr::kRefresh), 0);
    EXPECT_NE(rig.word(sr::kTitle + ui_resource::kHandle), 0xFFFFFFFFu) << "the title frame plays";
    EXPECT_EQ(rig.word(sr::kBackground + ui_resource::kHandle), 0xFFFFFFFFu) << "configured, not committed";
    EXPECT_EQ(rig.word(sr::kBackground + ui_resource::kValue), 0x440035u);
    EXPECT_EQ(rig.word(sr::kBadge + ui_resource::kHandle), 0xFFFFFFFFu) << "no badge on the main menu";
    EXPECT_EQ(rig.text(sr::kMilesText), "1234.500000");
    EXPECT_EQ(rig.word(sr::kMilesText + text_widget::kColour), 0xFF3F474Au);
    EXPECT_EQ(rig.word(sr::kMilesText + text_widget::kFont), 0u);
    EXPECT_EQ(bits_float(rig.word(sr::kMilesText + text_widget::kX)), 480.0f);
    EXPECT_EQ(bits_float(rig.word(sr::kMilesText + text_widget::kY)), 87.0f);
    EXPECT_EQ(rig.text(sr::kPriceText), "0");
    EXPECT_EQ(rig.word(sr::kPriceText + text_widget::kColour), 0xFFFFFFFFu);
    EXPECT_EQ(bits_float(rig.word(sr::kPriceText + text_widget::kY)), 368.0f);
    // Button hints of the owner's current set: slot 0 confirm (text 0x295)
    // and slot 3 back (0x296).
    const Bytes owner(rig.owner.data(), rig.owner.size());
    // The values 4 and 8 are the confirm and back buttons. Slots are four bytes wide, so slot 3
    // lies 12 bytes after slot 0 in both the button words and the text words.
    EXPECT_EQ(owner.u32(1308 + 8), 4u);
    EXPECT_EQ(owner.u32(1308 + 24), 0x295u);
    EXPECT_EQ(owner.u32(1308 + 8 + 12), 8u);
    EXPECT_EQ(owner.u32(1308 + 24 + 12), 0x296u);
}

// A screen without an object can be suspended and destroyed without a fault, because there is
// nothing to release. Init, control and display need the object and answer false with the default
// address.
TEST(ShowroomFaults, SlotsOfAScreenNeverConstructed) {
    Rig rig;
    EXPECT_TRUE(rig.suspend());
    EXPECT_TRUE(rig.destroy());
    EXPECT_EQ(rig.sv.fault_out, 0u);
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.sv.fault_out, 0x4D5880u);
    EXPECT_FALSE(rig.control());
    EXPECT_EQ(rig.sv.fault_out, 0x4D5880u);
    EXPECT_FALSE(rig.display());
    EXPECT_EQ(rig.sv.fault_out, 0x4D5880u);
    EXPECT_TRUE(rig.state.object.empty()) << "nothing was built";
}

// Two words are at work: fault_out tells what the last call reported, and state.fault keeps the
// first failure until the next construct.
TEST(ShowroomFaults, TheFirstFaultStaysAndLaterOnesAreStillReported) {
    Rig rig;
    ASSERT_TRUE(rig.construct());
    // Without the title text the sale cannot open its dialog; here a refused
    // transition call fails the first control.
    rig.refused_external.insert(0x4C50D0);
    // Init still succeeds because the refused routine belongs to the screen transition, which runs
    // in control.
    ASSERT_TRUE(rig.init());
    EXPECT_FALSE(rig.control());
    EXPECT_EQ(rig.state.fault, 0x4C50D0u);
    EXPECT_EQ(rig.sv.fault_out, 0x4C50D0u);
    // A later suspend that fails reports its own address and keeps the first.
    rig.refused_external.insert(0x401030);
    EXPECT_FALSE(rig.suspend());
    EXPECT_EQ(rig.sv.fault_out, 0x401030u);
    EXPECT_EQ(rig.state.fault, 0x4C50D0u);
    // Destroy still runs and takes the screen down; the latched fault is
    // reported, also by a destroy of the screen no longer constructed.
    rig.refused_external.clear();
    EXPECT_TRUE(rig.destroy());
    EXPECT_EQ(rig.sv.fault_out, 0x4C50D0u);
    EXPECT_EQ(rig.state.constructed, 0);
    EXPECT_TRUE(rig.destroy());
    EXPECT_EQ(rig.sv.fault_out, 0x4C50D0u);
    // A construct clears it.
    ASSERT_TRUE(rig.construct());
    EXPECT_EQ(rig.state.fault, 0u);
}

// A read past a view has no routine address of its own. It takes the default 0x4D5880 when no
// fault is latched, and otherwise reports the latched one. A refused call differs: it reports its
// own address even when an earlier fault is latched.
TEST(ShowroomFaults, AViewErrorLatchesTheDefaultAddressOnlyWhenNothingIsLatched) {
    Rig rig;
    ASSERT_TRUE(rig.construct());
    // Only 20 bytes remain, so init fails when it reads the miles.
    rig.licence.resize(20);  // the miles lie past the view
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, 0x4D5880u);
    EXPECT_EQ(rig.sv.fault_out, 0x4D5880u);

    Rig second;
    ASSERT_TRUE(second.construct());
    second.refused_external.insert(0x4C50D0);
    ASSERT_TRUE(second.init());
    EXPECT_FALSE(second.control());
    second.licence.resize(20);
    EXPECT_FALSE(second.display());
    EXPECT_EQ(second.state.fault, 0x4C50D0u);
    EXPECT_EQ(second.sv.fault_out, 0x4C50D0u) << "the latched address is reported";
}

TEST(ShowroomFaults, RefusedUiRequestsAndAMissingSpriteTable) {
    {
        Rig rig;
        // The construct routine is called directly because the rig's own construct always passes
        // the sprite table. Construct accepts the null table, and the failure appears in init, the
        // first step that needs a sprite.
        ASSERT_TRUE(frontend_showroom_construct_4d4230(rig.state, nullptr, rig.last_action));
        EXPECT_FALSE(rig.init());
        EXPECT_EQ(rig.sv.fault_out, 0x465160u);
    }
    {
        // The word at 1308 + 1032 selects the owner's current hint set. It is changed after
        // construct, so it is init's hints command that meets the bad index, and the address must
        // appear in the UI record as well as in the screen's fault.
        Rig rig;
        ASSERT_TRUE(rig.construct());
        Bytes(rig.owner.data(), rig.owner.size()).put32(1308 + 1032, 32);  // no such hint set
        EXPECT_FALSE(rig.init());
        EXPECT_EQ(rig.state.fault, 0x440EA0u);
        EXPECT_EQ(rig.state.ui->error, 0x440EA0u);
    }
    {
        Rig rig;
        rig.open();
        rig.fx.sound_accepted = false;
        EXPECT_FALSE(rig.control(kDown));
        EXPECT_EQ(rig.sv.fault_out, 0x4249F0u) << "the strip's move sound";
    }
}

TEST(ShowroomFaults, ATrueAnswerWithTheErrorWordSetFailsWithThatAddress) {
    using velora::screen_fixture::Hook;
    Rig rig;
    ASSERT_TRUE(rig.construct());
    const std::uint8_t* title = rig.state.object.data() + sr::kTitle;
    // The commit of the title answers true but leaves an error word behind. Init must look at that
    // word too; going by the answer alone would let the failure through.
    rig.fx.refuse({Hook::kCall, ui_routine::kCommit, title, true, 0x465860, 0});
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, 0x465860u);
    EXPECT_EQ(rig.sv.fault_out, 0x465860u);
}

// The item words live in the object: an item past the price table, and a
// car list's row past its records, fault with their routine rather than
// read past the tables.
TEST(ShowroomFaults, ItemWordsOutsideTheirTablesFault) {
    // Each case opens a real list first and then overwrites its base and row, so display works
    // from words the menu itself would not have produced.
    struct Case {
        const char* name;
        int main_row;
        std::int32_t base;
        std::int32_t row;
        u32 fault;
    };
    // An item number is base plus row: 190 + 20 is 210, past the last item 206. The car list finds
    // its item through a record instead, so row 40 of its 28 rows fails at the record routine
    // before a price is looked up.
    const Case cases[] = {
        {"an item past the price table", 1, 190, 20, 0x4EF4D0},
        {"a car row past the records", 0, -1, 40, 0x4D4200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.open();
        rig.open_list(c.main_row);
        rig.object().puti(sr::kItemBase, c.base);
        rig.object().puti(sr::kList, c.row);
        EXPECT_FALSE(rig.display());
        EXPECT_EQ(rig.sv.fault_out, c.fault);
    }
}

TEST(ShowroomFrame, TheBadgeLoopsTheHoldOfItsSetOnceItsAnimationEnds) {
    // The hold entries lie three apart, 8 + 3 * set, for sets 0 to 2. Set 3 has no entry, and 0 in
    // the entry column marks the case that must fault.
    struct Case {
        std::uint8_t set;
        std::size_t entry;  // 0: fault 0x4D4520
    };
    const Case cases[] = {{0, 8}, {1, 11}, {2, 14}, {3, 0}};
    for (const Case& c : cases) {
        Rig rig;
        rig.open();
        rig.open_list(1);
        const std::uint8_t* badge = rig.state.object.data() + sr::kBadge;
        // The set is written straight into the object because ownership alone gives only 0 or 1.
        // Scripting the badge as ready then makes the next frame treat its animation as ended.
        rig.state.object[sr::kOwned] = c.set;
        rig.fx.script_ready(badge, {1});
        rig.fx.clear_log();
        if (c.entry == 0) {
            EXPECT_FALSE(rig.control());
            EXPECT_EQ(rig.sv.fault_out, 0x4D4520u);
            continue;
        }
        ASSERT_TRUE(rig.control()) << std::hex << rig.sv.fault_out;
        const FrontendSpriteEntry& e = ShowroomSprites5cae00[c.entry];
        // The hold uses the entry's own scene and frame range with mode 0; the three 0x3F800000
        // words are 1.0 as float bits.
        EXPECT_EQ(rig.fx.configured(badge), (std::vector<u32>{e.scene, e.first, e.last, 0, 0, 0, 0, 0x3F800000,
                                                              0x3F800000, 0x3F800000, 0}));
        EXPECT_EQ(rig.fx.calls(ui_routine::kCommit, badge).size(), 1u);
    }
}

// Follows the marker through hold, leave and arrival. With 20 frames a row and the hold at 10, row
// 0 leaves over frames 10 to 20, and row 1 arrives over 21 to 30, which is 20 * 1 + 1 up to 20 * 1
// + 10.
TEST(ShowroomFrame, TheStripHoldsItsRowThenLeavesAndArrivesAtTheNext) {
    Rig rig;
    rig.open();
    const std::uint8_t* marker = rig.state.object.data() + sr::kStripMarker;
    const u32 one = 0x3F800000;
    // Main menu: scene 0x44005E, 20 frames a row, hold at 10.
    rig.fx.script_ready(marker, {0});
    rig.fx.clear_log();
    ASSERT_TRUE(rig.control());
    EXPECT_TRUE(rig.fx.calls(ui_routine::kConfigure, marker).empty()) << "still arriving";
    rig.fx.script_ready(marker, {1});
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.fx.configured(marker), (std::vector<u32>{0x44005E, 10, 10, 4, 0, 0, 0, one, one, one, 0}));

    rig.fx.clear_log();
    rig.fx.script_ready(marker, {0});
    ASSERT_TRUE(rig.control(kDown));
    EXPECT_EQ(rig.fx.configured(marker), (std::vector<u32>{0x44005E, 10, 20, 4, 3, 0, 0, one, one, one, 0}))
        << "leaves row 0";
    // The current row changes as soon as the leave starts, while the marker still plays on row 0.
    // The arrival below depends on this value.
    EXPECT_EQ(rig.object().i32(sr::kStripCurrent), 1);
    EXPECT_EQ(rig.fx.sounds(), std::vector<u32>{1});

    // Its sprite freed, the marker arrives at row 1.
    rig.object().put32(sr::kStripMarker + ui_resource::kHandle, 0xFFFFFFFF);
    rig.fx.script_ready(marker, {1});
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.fx.configured(marker), (std::vector<u32>{0x44005E, 21, 30, 4, 1, 0, 0, one, one, one, 0}));
}

TEST(ShowroomFrame, AConfirmReportsItsButtonBeforeTheDialogSounds) {
    using velora::screen_fixture::Hook;
    Rig rig;
    rig.open();
    rig.open_list(2);  // courses: items 193 to 206
    rig.fx.clear_log();
    ASSERT_TRUE(rig.control(kConfirm));
    std::vector<std::pair<Hook, std::vector<u32>>> hooks;
    // Only feedback and sound entries are kept, so the comparison fixes their order without
    // depending on the other UI requests of the frame.
    for (const auto& e : rig.fx.log)
        if (e.kind == Hook::kFeedback || e.kind == Hook::kSound) hooks.emplace_back(e.kind, e.words);
    const std::vector<std::pair<Hook, std::vector<u32>>> expected = {{Hook::kFeedback, {4, 0}},
                                                                     {Hook::kSound, {64}}};
    EXPECT_EQ(hooks, expected);
    // The list starts at item 193 and row 0 is selected, so the dialog holds 193 + 0.
    EXPECT_EQ(rig.word(sr::kDialogItem), 193u);
}

TEST(ShowroomFaults, AMissingOrRefusingServiceFailsAtItsRoutine) {
    // The list is opened with all services working, and only then is one changed. The fault
    // therefore belongs to the single frame under test and not to the setup.
    struct Case {
        const char* what;
        int main_row;          // the list opened before the change
        u32 buttons;           // the frame that fails
        std::function<void(Rig&)> change;
        u32 fault;
    };
    const Case cases[] = {
        {"no text table", 3, kConfirm, [](Rig& r) { r.tweak = [](auto& s) { s.texts = nullptr; }; }, 0x465EB0},
        {"no price table", 3, kConfirm, [](Rig& r) { r.tweak = [](auto& s) { s.prices = nullptr; }; }, 0x4EF4D0},
        {"music refused", 3, kDown, [](Rig& r) { r.refused_external.insert(0x401000); }, 0x401000},
        {"no preview services", -1, kDown, [](Rig& r) { r.tweak = [](auto& s) { s.preview = nullptr; }; }, 0x48C170},
        {"preview fault word", 0, kDown, [](Rig& r) { r.preview.fault = 0x4406F0; }, 0x4406F0},
        {"sound refused", 1, kUp, [](Rig& r) { r.fx.sound_accepted = false; }, 0x4249F0},
        // Every frame starts with the screen transition's call.
        {"no external calls", 3, kDown, [](Rig& r) { r.tweak = [](auto& s) { s.external.call = nullptr; }; },
         0x4C50D0},
    };
    for (const Case& c : cases) {
        // Each case needs its own rig, because the first fault stays latched in the screen state
        // until a construct.
        Rig rig;
        rig.open();
        if (c.main_row >= 0) {
            rig.open_list(c.main_row);
        } else {
            // With main_row at -1 the rig stops one frame earlier than open_list would, so the
            // frame under test is the one that opens the car list and first needs the preview.
            ASSERT_TRUE(rig.control(kConfirm));  // the car list opens on the next frame
        }
        c.change(rig);
        EXPECT_FALSE(rig.control(c.buttons)) << c.what;
        EXPECT_EQ(rig.sv.fault_out, c.fault) << c.what;
        EXPECT_EQ(rig.state.fault, c.fault) << c.what;
    }
}

// Suspending from the car list covers the most state, since a preview, a strip, two texts and the
// sprites are all in use at that point.
TEST(ShowroomRun, SuspendReleasesTheListThePreviewAndTheSprites) {
    Rig rig;
    rig.open();
    rig.open_list(0);
    ASSERT_TRUE(rig.control());
    ASSERT_EQ(rig.word(sr::kPreview), 1u);
    rig.fx.clear_log();
    ASSERT_TRUE(rig.suspend()) << std::hex << rig.sv.fault_out;
    EXPECT_EQ(rig.word(sr::kPreview), 0u);
    EXPECT_EQ(rig.preview_shown, 0);
    EXPECT_EQ(rig.byte(sr::kStripActive), 0);
    EXPECT_EQ(rig.byte(sr::kPriceText + text_widget::kVisible), 0);
    EXPECT_EQ(rig.byte(sr::kMilesText + text_widget::kVisible), 0);
    for (std::size_t r : {sr::kTitle, sr::kBanner, sr::kSpare, sr::kBadge, sr::kBackground, sr::kAnswerIcon,
                          sr::kStripMarker})
        EXPECT_EQ(rig.word(r + ui_resource::kHandle), 0xFFFFFFFFu) << r;
    // The badge's out-animation was configured (not owned: 15 to 0, mode 3)
    // before the resets.
    const std::uint8_t* badge = rig.state.object.data() + sr::kBadge;
    // The log was cleared just before the suspend, so entry 0 is the badge's out-animation. Its
    // first five words are scene, first frame, last frame, a word that is 0 here, and the mode.
    const auto configures = rig.fx.calls(ui_routine::kConfigure, badge);
    ASSERT_FALSE(configures.empty());
    EXPECT_EQ(std::vector<u32>(configures[0].words.begin(), configures[0].words.begin() + 5),
              (std::vector<u32>{0x440033, 15, 0, 0, 3}));
    const std::vector<Call> stops = rig.calls_of(0x401030);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().words, std::vector<u32>{0u});
    EXPECT_EQ(rig.external.back().routine, 0x4C5110u) << "the transition is cleared last";
}

// The badge comes in and goes out by whether the item is owned: 20 to 35
// owned, 0 to 15 not, played backward (mode 3) at the suspend.
TEST(ShowroomRun, TheBadgeFollowsWhetherTheItemIsOwned) {
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        Rig rig;
        // All 207 items are marked before the screen opens, because the badge is chosen while the
        // main menu is set up.
        if (owned)
            for (u32 n = 0; n < 207; ++n) rig.set_bit(n);
        rig.open();
        const std::uint8_t* badge = rig.state.object.data() + sr::kBadge;
        auto first5 = [](const auto& c) { return std::vector<u32>(c.words.begin(), c.words.begin() + 5); };
        // The last configure before the suspend is the show, and after the log is cleared the
        // first one is the leave. The leave swaps the frame range: 20 to 35 becomes 35 to 20.
        const auto shows = rig.fx.calls(ui_routine::kConfigure, badge);
        ASSERT_FALSE(shows.empty());
        EXPECT_EQ(first5(shows.back()), owned ? (std::vector<u32>{0x440033, 20, 35, 0, 0})
                                              : (std::vector<u32>{0x440033, 0, 15, 0, 0}));
        EXPECT_EQ(rig.byte(sr::kOwned), owned ? 1 : 0);
        rig.fx.clear_log();
        ASSERT_TRUE(rig.suspend()) << std::hex << rig.sv.fault_out;
        const auto leaves = rig.fx.calls(ui_routine::kConfigure, badge);
        ASSERT_FALSE(leaves.empty());
        EXPECT_EQ(first5(leaves[0]), owned ? (std::vector<u32>{0x440033, 35, 20, 0, 3})
                                           : (std::vector<u32>{0x440033, 15, 0, 0, 3}));
    }
}

TEST(ShowroomDisplay, MilesOutOfTheIntegerRangeShowTheIndefinite) {
    // Conversion drops the fraction toward zero, so 1234.9 shows 1234 and -5.5 shows -5. Values an
    // int32 cannot hold, and NaN, show the lowest int32. 2147483520 is the largest float below
    // 2^31 and still converts exactly.
    struct Case {
        float miles;
        const char* shown;
    };
    const Case cases[] = {
        {1.0e10f, "-2147483648"},
        {-1.0e10f, "-2147483648"},
        {std::numeric_limits<float>::quiet_NaN(), "-2147483648"},
        {std::numeric_limits<float>::infinity(), "-2147483648"},
        {2147483520.0f, "2147483520"},
        {1234.9f, "1234"},
        {-5.5f, "-5"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.open();
        // The miles change only after the menu is open, so the text must come from this display
        // and not from the one init wrote.
        rig.set_miles(c.miles);
        ASSERT_TRUE(rig.display()) << std::hex << rig.sv.fault_out;
        EXPECT_EQ(rig.text(sr::kMilesText), c.shown) << c.miles;
        EXPECT_EQ(rig.word(sr::kMilesText + text_widget::kLength), 2u);
        EXPECT_EQ(rig.word(sr::kMilesText + text_widget::kColour), 0xFFFFFFFFu);
    }
}

TEST(ShowroomDisplay, ThePriceIsHiddenOnTheMainMenuAndWhileOwned) {
    Rig rig;
    rig.set_miles(77.0f);
    rig.open();
    ASSERT_TRUE(rig.display());
    const std::size_t miles_only = frontend_showroom_output(rig.state).glyphs.size();
    EXPECT_EQ(miles_only, 2u) << "\"77\" alone";
    EXPECT_EQ(rig.text(sr::kPriceText), "0") << "item 0's price written, not drawn";

    rig.open_list(3);  // music: items 172 to 192
    // The output is emptied before each counted display. Afterwards the two glyphs of \"77\" and
    // the four of \"1720\" make six, which shows that the price is now drawn.
    frontend_showroom_output(rig.state).glyphs.clear();
    ASSERT_TRUE(rig.display());
    EXPECT_EQ(rig.text(sr::kPriceText), "1720");
    EXPECT_EQ(frontend_showroom_output(rig.state).glyphs.size(), 2u + 4u);

    rig.set_bit(172);
    // Setting the licence bit alone does not reach the badge state. The refresh byte makes the
    // next control read ownership again, and display then hides the price.
    rig.state.object[sr::kRefresh] = 1;
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.byte(sr::kOwned), 1);
    frontend_showroom_output(rig.state).glyphs.clear();
    ASSERT_TRUE(rig.display());
    EXPECT_EQ(frontend_showroom_output(rig.state).glyphs.size(), 2u);

    rig.prices[172] = 0;
    auto& services = rig.services();
    // The item is owned and its price would stay hidden, yet display still looks the price up, so
    // a missing table fails here as well.
    services.prices = nullptr;
    EXPECT_FALSE(frontend_showroom_display_4d4350(rig.state, services));
    EXPECT_EQ(services.fault_out, 0x4EF4D0u);
}

// Run states 18 to 20 and those past 23 have no step: a frame in one
// changes no state and answers nothing.
TEST(ShowroomRun, RunStatesWithoutAStepDoNothing) {
    for (const u32 state : {18u, 19u, 20u, 24u, 1000u}) {
        Rig rig;
        rig.open();
        rig.object().put32(sr::kRunState, state);
        // The control routine is called directly with 99 in out, which shows that 0 is really
        // written in a state without a step.
        u32 out = 99;
        ASSERT_TRUE(frontend_showroom_control_4d5880(rig.state, rig.services(), out)) << state;
        EXPECT_EQ(out, 0u) << state;
        EXPECT_EQ(rig.run_state(), state);
    }
}

TEST(ShowroomRun, ControlAfterSuspendLeaves) {
    Rig rig;
    rig.open();
    ASSERT_TRUE(rig.suspend()) << std::hex << rig.sv.fault_out;
    EXPECT_EQ(rig.run_state(), 2u);
    EXPECT_EQ(rig.preview_shown, 0);
    EXPECT_EQ(rig.calls_of(0x4C5110).size(), 1u);
    // Suspend leaves run state 2, and a frame in that state does nothing but answer 2, the same
    // answer the back button leads to.
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.out, 2u);
}

// A confirm on the main menu opens the list of its row; a row word outside
// the five opens none, the menu still left.
TEST(ShowroomRun, AMainRowOutsideTheFiveOpensNoList) {
    // Rows 0 and 4 are the ends of the valid range, and -1 and 5 lie just outside it. For the
    // outer two the run state must stay 1, and the target table must not be read.
    for (const std::int32_t row : {-1, 5, 4, 0}) {
        SCOPED_TRACE(row);
        Rig rig;
        rig.open();
        rig.object().puti(sr::kList, row);
        ASSERT_TRUE(rig.control(kConfirm)) << std::hex << rig.sv.fault_out;
        const bool listed = row >= 0 && row <= 4;
        EXPECT_EQ(rig.run_state(), listed ? ShowroomMainTargets[static_cast<std::size_t>(row)] : 1u);
    }
}

// The menu's hints go to the owner's embedded slots through the notify
// record: without it, or with an owner too short to hold the slots, the
// init fails at the hints command.
TEST(ShowroomFaults, TheMenuHintsNeedTheNotifyRecordAndTheOwnersSlots) {
    // In one run the notify pointer is null. In the other the owner's reported size is 1307, one
    // byte less than the offset 1308 where its slots begin. Both fail at the same routine.
    for (const bool notify : {false, true}) {
        SCOPED_TRACE(notify);
        Rig rig;
        ASSERT_TRUE(rig.construct());
        if (notify)
            rig.tweak = [](auto& s) { s.owner_size = 1307; };
        else
            rig.tweak = [](auto& s) { s.notify = nullptr; };
        EXPECT_FALSE(rig.init());
        EXPECT_EQ(rig.sv.fault_out, 0x440EA0u);
    }
}

TEST(ShowroomRun, BackOnTheMainMenuLeaves) {
    Rig rig;
    rig.open();
    // Leaving takes two frames: the one with the button still answers 0, and the next one answers
    // 2.
    ASSERT_TRUE(rig.control(kBack));
    EXPECT_EQ(rig.out, 0u);
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.out, 2u);
    EXPECT_FALSE(rig.calls_of(0x401030).empty()) << "leaving stops the music";
}

TEST(ShowroomRun, EachFrameRunsTheScreenTransition) {
    Rig rig;
    rig.open();
    // Clearing the record makes index 0 the first call of the frame under test. The size check
    // that follows is an ASSERT because the lines after it index three entries.
    rig.external.clear();
    ASSERT_TRUE(rig.control());
    ASSERT_GE(rig.external.size(), 3u);
    EXPECT_EQ(rig.external[0].routine, 0x4C50D0u);
    EXPECT_EQ(rig.external[1].routine, 0x4C50F0u);
    EXPECT_EQ(rig.external[1].words, std::vector<u32>{0u});
    EXPECT_EQ(rig.external[2].routine, 0x4C5100u);
    EXPECT_EQ(rig.external[2].words, std::vector<u32>{0x3F800000u});
    EXPECT_EQ(rig.owner[545], 0) << "depth pair (0, 1)";
    EXPECT_EQ(rig.owner[577], 1);
}

// Follows one purchase through its states: 10 is the music list, 22 the open dialog and 23 the
// closing one. The sale happens on the answer, the save on the closing frame, and the list comes
// back after that.
TEST(ShowroomPurchase, BuyingSellsTheItemAndSavesWhileTheMarkStays) {
    Rig rig;
    rig.set_miles(3000.3f);
    rig.open();
    rig.open_list(3);  // music: rows are items 172 to 192
    EXPECT_EQ(rig.word(sr::kItemBase), 172u);
    rig.fx.clear_log();
    rig.external.clear();

    // Confirm on item 172 (1,720 miles) opens the dialog, affordable.
    ASSERT_TRUE(rig.control(kConfirm)) << std::hex << rig.sv.fault_out;
    EXPECT_EQ(rig.run_state(), 22u);
    EXPECT_EQ(rig.word(sr::kDialogItem), 172u);
    EXPECT_EQ(rig.word(sr::kReturnState), 10u);
    // Answer 3 is yes and is the starting choice, so a confirm without moving buys the item.
    EXPECT_EQ(rig.word(sr::kAnswer), 3u);
    EXPECT_EQ(rig.byte(sr::kAccepts), 1);
    EXPECT_EQ(rig.word(sr::kAnswerIcon + ui_resource::kFirst), 0u) << "icon frame 0";
    EXPECT_EQ(rig.byte(sr::kWindow + frontend_window::kOpen), 1);
    EXPECT_EQ(rig.fx.sounds(), std::vector<u32>{64});

    // The window opens and draws; confirm buys.
    ASSERT_TRUE(rig.control()) << std::hex << rig.sv.fault_out;
    EXPECT_FALSE(frontend_showroom_output(rig.state).images.empty()) << "the window's frame";
    ASSERT_TRUE(rig.control(kConfirm)) << std::hex << rig.sv.fault_out;
    EXPECT_EQ(rig.run_state(), 23u);
    EXPECT_TRUE(rig.bit(172));
    // The expected value is worked out in double and narrowed once to float, about 1,280.3 miles.
    // The check is for exact equality.
    EXPECT_EQ(rig.miles(), static_cast<float>(static_cast<double>(3000.3f) - 1720.0));
    // The sale sets this mark, and the closing frame looks at it to decide whether to save.
    EXPECT_EQ(rig.licence[1012] & 2, 2);
    EXPECT_TRUE(rig.calls_of(0x416420).empty()) << "saved on closing only";

    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.run_state(), 10u);
    EXPECT_EQ(rig.calls_of(0x416420).size(), 1u);
    EXPECT_EQ(rig.byte(sr::kWindow + frontend_window::kOpen), 0);
    EXPECT_EQ(rig.byte(sr::kOwned), 1) << "the badge refreshed on the next frame";

    // Confirm on the owned item opens no dialog.
    ASSERT_TRUE(rig.control(kConfirm));
    EXPECT_EQ(rig.run_state(), 10u);

    // Another item's dialog closed with back, its answer still 3: saved
    // again while the mark stays.
    rig.press(kDown);
    ASSERT_TRUE(rig.control(kConfirm));
    ASSERT_EQ(rig.run_state(), 22u);
    ASSERT_TRUE(rig.control());
    // Back sells nothing, but the answer word still reads 3 and the mark from the first sale is
    // still set. These two together cause the second save.
    ASSERT_TRUE(rig.control(kBack));
    EXPECT_EQ(rig.run_state(), 23u);
    EXPECT_FALSE(rig.bit(173));
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.calls_of(0x416420).size(), 2u);
    EXPECT_EQ(rig.run_state(), 10u);

    // A refused save fails the closing frame.
    rig.press(kDown);
    ASSERT_TRUE(rig.control(kConfirm));
    ASSERT_TRUE(rig.control(kBack));
    // The refusal is added only after the dialog has reached its closing state, so the frame that
    // saves is the one that fails.
    rig.refused_external.insert(0x416420);
    EXPECT_FALSE(rig.control());
    EXPECT_EQ(rig.sv.fault_out, 0x416420u);
}

// The dialog's item as its words hold it when the answer is given: one
// already owned is not sold again, one priced at the miles exactly is sold
// for all of them, and one past the price table faults at the price lookup.
TEST(ShowroomPurchase, TheDialogsItemDecidesTheSaleWhenAnswered) {
    struct Case {
        const char* name;
        u32 item;
        bool owned;
        float miles;
        bool sold;
        u32 fault;
    };
    const Case cases[] = {
        {"owned meanwhile", 172, true, 3000.0f, false, 0},
        {"priced at the miles", 172, false, 1720.0f, true, 0},
        {"a mile short", 172, false, 1719.0f, false, 0},
        {"past the price table", 207, false, 3000.0f, false, 0x4EF4D0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.set_miles(3000.0f);
        rig.open();
        rig.open_list(3);
        ASSERT_TRUE(rig.control(kConfirm));
        ASSERT_TRUE(rig.control());
        ASSERT_EQ(rig.run_state(), 22u);
        // Item, ownership and miles are all changed while the dialog is open. A result remembered
        // from the opening, when 3,000 miles were enough for item 172, would give the wrong
        // outcome.
        rig.object().put32(sr::kDialogItem, c.item);
        if (c.owned) rig.set_bit(c.item);
        rig.set_miles(c.miles);
        EXPECT_EQ(rig.control(kConfirm), c.fault == 0);
        EXPECT_EQ(rig.sv.fault_out, c.fault);
        if (c.fault != 0) continue;
        EXPECT_EQ(rig.run_state(), 23u);
        // The bit is set after a sale and also when the item was owned before. In the owned case
        // it is the unchanged miles that show nothing was sold twice.
        EXPECT_EQ(rig.bit(c.item), c.sold || c.owned);
        EXPECT_EQ(rig.miles(), c.sold ? 0.0f : c.miles);
    }
}

// The dialog goes back to the list state its words name, one of the six
// lists' states; another is not taken, the dialog's closing state kept.
TEST(ShowroomPurchase, TheDialogReturnsOnlyToAListsState) {
    for (const u32 back_to : {4u, 7u, 10u, 13u, 16u, 19u, 5u, 22u, 0u}) {
        SCOPED_TRACE(back_to);
        Rig rig;
        rig.open();
        rig.open_list(3);
        ASSERT_TRUE(rig.control(kConfirm));
        ASSERT_TRUE(rig.control());
        ASSERT_EQ(rig.run_state(), 22u);
        // The return word is replaced while the dialog is open, so the closing frame meets a value
        // that the list itself did not store.
        rig.object().put32(sr::kReturnState, back_to);
        ASSERT_TRUE(rig.control(kBack));
        ASSERT_EQ(rig.run_state(), 23u);
        ASSERT_TRUE(rig.control()) << std::hex << rig.sv.fault_out;
        // The lists' states are 4, 7, 10, 13, 16 and 19, each one more than a multiple of three.
        // 22 fits that pattern but is past 19, and 5 and 0 do not fit it; for these the state
        // stays 23.
        const bool list = back_to != 0 && back_to % 3 == 1 && back_to <= 19;
        EXPECT_EQ(rig.run_state(), list ? back_to : 23u);
    }
}

TEST(ShowroomPurchase, AnItemDearerThanTheMilesIsRefused) {
    Rig rig;
    // One mile less than the 1,720 that item 172 costs, so this is the closest amount that must be
    // refused.
    rig.set_miles(1719.0f);
    rig.open();
    rig.open_list(3);
    rig.fx.clear_log();
    ASSERT_TRUE(rig.control(kConfirm));
    EXPECT_EQ(rig.run_state(), 22u);
    EXPECT_EQ(rig.word(sr::kAnswerIcon + ui_resource::kFirst), 4u) << "icon frame 4";
    // With this byte 0 the dialog still opens but accepts no purchase. A confirm then only closes
    // it, even though the answer word reads 3.
    EXPECT_EQ(rig.byte(sr::kAccepts), 0);
    EXPECT_EQ(rig.fx.sounds(), std::vector<u32>{3});
    ASSERT_TRUE(rig.control(kLeft));
    ASSERT_TRUE(rig.control(kRight));
    EXPECT_EQ(rig.run_state(), 22u) << "left and right answer nothing";
    EXPECT_EQ(rig.word(sr::kAnswer), 3u);
    ASSERT_TRUE(rig.control(kConfirm));
    EXPECT_EQ(rig.run_state(), 23u);
    ASSERT_TRUE(rig.control());
    EXPECT_FALSE(rig.bit(172));
    EXPECT_EQ(rig.miles(), 1719.0f);
    // The save depends on the mark as well as on the answer. No sale has set the mark here, so an
    // answer of 3 alone saves nothing.
    EXPECT_TRUE(rig.calls_of(0x416420).empty()) << "nothing bought, nothing to save";
}

TEST(ShowroomPurchase, AnsweringNoBuysNothing) {
    Rig rig;
    rig.open();
    rig.open_list(3);
    ASSERT_TRUE(rig.control(kConfirm));
    ASSERT_TRUE(rig.control());
    ASSERT_TRUE(rig.control(kRight));
    // Right selects 5, the no answer, and moves the icon to frame 1; left goes back to 3. The test
    // moves both ways before it confirms on no.
    EXPECT_EQ(rig.word(sr::kAnswer), 5u);
    EXPECT_EQ(rig.word(sr::kAnswerIcon + ui_resource::kFirst), 1u);
    ASSERT_TRUE(rig.control(kLeft));
    EXPECT_EQ(rig.word(sr::kAnswer), 3u);
    ASSERT_TRUE(rig.control(kRight));
    ASSERT_TRUE(rig.control(kConfirm));
    EXPECT_EQ(rig.run_state(), 23u);
    EXPECT_FALSE(rig.bit(172));
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.run_state(), 10u);
}

// Backing out of the purchase dialog returns to the list it was opened
// from, at that list's run state.
TEST(ShowroomPurchase, BackingOutOfTheDialogReturnsToItsList) {
    struct Case {
        int main_row;
        u32 list_state;
    };
    const Case cases[] = {{0, 4}, {1, 7}, {2, 16}, {3, 10}, {4, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main_row);
        Rig rig;
        rig.open();
        rig.open_list(c.main_row);
        // In the car and colour lists the test moves to row 1 before confirming. In the car list
        // that row is item 1 at 10 miles, which the default miles cover.
        if (c.main_row == 0 || c.main_row == 4) {
            ASSERT_TRUE(rig.control());
            rig.press(kDown);
        }
        ASSERT_EQ(rig.run_state(), c.list_state);
        ASSERT_TRUE(rig.control(kConfirm));
        ASSERT_TRUE(rig.control());
        ASSERT_EQ(rig.run_state(), 22u);
        ASSERT_TRUE(rig.control(kBack));
        EXPECT_EQ(rig.run_state(), 23u);
        ASSERT_TRUE(rig.control());
        EXPECT_EQ(rig.run_state(), c.list_state);
    }
}

TEST(ShowroomCars, BuyingACarOwnsItsRecordAndRecomputesAffordabilityNextFrame) {
    Rig rig;
    // With 45 miles, item 1 at 10 and item 4 at 40 are both within reach, while item 12 at 120 is
    // not. Buying item 1 leaves 35, which puts item 4 out of reach.
    rig.set_miles(45.0f);
    rig.open();
    rig.open_list(0);
    EXPECT_EQ(rig.preview_shown, 1);
    EXPECT_EQ(rig.object().i32(sr::kItemBase), -1);
    // Record 1 is model 7 (menu index 3, bit 1, item 1 at 10 miles); record
    // 2 is model 10 (item 4 at 40 miles).
    EXPECT_EQ(rig.rec(1).u32(sr::kRecModel), 7u);
    EXPECT_EQ(rig.rec(1).u32(sr::kRecMenu), 3u);
    EXPECT_EQ(rig.rec(1).u32(sr::kRecItem), 1u);
    EXPECT_EQ(rig.state.object[sr::kRecords + 28 * 1 + sr::kRecColour], 5) << "model 7's colour";
    EXPECT_EQ(rig.state.object[sr::kRecords + 28 * 2 + sr::kRecAffordable], 1);
    EXPECT_EQ(rig.state.object[sr::kRecords + 28 * 3 + sr::kRecAffordable], 0) << "model 14, item 12";

    rig.press(kDown);
    EXPECT_EQ(rig.row(), 1);
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kIndex), 3u);
    ASSERT_TRUE(rig.control(kConfirm)) << std::hex << rig.sv.fault_out;
    ASSERT_EQ(rig.run_state(), 22u);
    EXPECT_EQ(rig.word(sr::kPreview), 0u) << "the preview closed for the dialog";
    ASSERT_TRUE(rig.control());
    ASSERT_TRUE(rig.control(kConfirm));
    EXPECT_TRUE(rig.bit(1));
    EXPECT_EQ(rig.miles(), 35.0f);
    // The sale writes the licence at once, but the car's record in the object still says not
    // owned. Records are worked out again only on the first list frame after the dialog has
    // closed.
    EXPECT_EQ(rig.state.object[sr::kRecords + 28 * 1], 0) << "not yet";
    ASSERT_TRUE(rig.control());  // closes
    ASSERT_EQ(rig.run_state(), 4u);
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.state.object[sr::kRecords + 28 * 1], 1);
    EXPECT_EQ(rig.state.object[sr::kRecords + 28 * 2 + sr::kRecAffordable], 0) << "40 miles are too dear now";
}

TEST(ShowroomCars, BackFromTheCarAndColourListsSuspendsThePreview) {
    for (int main_row : {0, 4}) {
        Rig rig;
        rig.open();
        rig.open_list(main_row);
        // One more frame after the list has opened brings the preview to its showing state, which
        // the checks below need before back can take it away.
        ASSERT_TRUE(rig.control());
        EXPECT_EQ(rig.word(sr::kPreview), 1u) << "a car shows";
        EXPECT_EQ(rig.preview_shown, 1);
        ASSERT_TRUE(rig.control(kBack));
        ASSERT_TRUE(rig.control());
        EXPECT_EQ(rig.run_state(), 0u);
        EXPECT_EQ(rig.preview_shown, 0);
        EXPECT_EQ(rig.word(sr::kPreview), 0u) << "the preview is suspended";
        EXPECT_EQ(rig.byte(sr::kStripActive), 0);
        ASSERT_TRUE(rig.control());
        EXPECT_EQ(rig.run_state(), 1u) << "the main menu again";
    }
}

TEST(ShowroomColours, TheListOpensOnRecordOneInColourFour) {
    Rig rig;
    rig.open();
    rig.open_list(4);
    // The colour list covers items 28 to 137. Its 110 rows end just before item 138, where the
    // list of main row 1 begins.
    EXPECT_EQ(rig.object().i32(sr::kItemBase), 28);
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kIndex), 0u) << "record 1: model 1, menu index 0";
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kColour), 4u);
    EXPECT_EQ(rig.rec(1).u32(sr::kRecModel), 1u);
    // A move to colour row 1 shows the same car in colour 5.
    rig.press(kDown);
    EXPECT_EQ(rig.row(), 1);
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kIndex), 0u);
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kColour), 5u);
    // Up twice wraps to the last row, record 20 in colour 5.
    rig.press(kUp);
    rig.press(kUp);
    // From row 1 the first press reaches row 0 and the second wraps to 109, the last of 110 rows.
    EXPECT_EQ(rig.row(), 109);
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kIndex), rig.rec(20).u32(sr::kRecMenu));
    EXPECT_EQ(rig.word(sr::kPreview + vehicle_preview::kColour), 5u);
}

TEST(ShowroomColours, RecordsTakeTheirColoursFromTheUnlockTable) {
    // Menu index 0 (model 1): colour 1 always, 2 never, 3 with bit 100.
    std::memset(VehicleColourUnlocks.data(), 0xFE, VehicleColourUnlocks.size());  // every entry never
    // Entries are two bytes wide, so entry n starts at byte 2 * n. The value -1 means always, -2
    // never, and a number from 0 up names the licence bit that unlocks the colour.
    const auto put = [](std::size_t n, std::int16_t v) { std::memcpy(VehicleColourUnlocks.data() + 2 * n, &v, 2); };
    put(0, -1);
    put(1, -2);
    put(2, 100);
    Rig rig;
    rig.set_bit(100);
    rig.open();
    rig.open_list(4);
    const Bytes r = rig.rec(1);
    // An available slot holds its colour number, counted from 1, and an unavailable one holds 255.
    // Slot 2 is open only because bit 100 was set before the list was built.
    EXPECT_EQ(r.data[sr::kRecSlots + 0], 1);
    EXPECT_EQ(r.data[sr::kRecSlots + 1], 255);
    EXPECT_EQ(r.data[sr::kRecSlots + 2], 3);
    EXPECT_EQ(r.data[sr::kRecSlots + 3], 255);
    // The record takes its first available colour, here 1, although colour 3 is open too.
    EXPECT_EQ(r.data[sr::kRecColour], 1);
    EXPECT_EQ(r.data[sr::kRecOwned], 1) << "model 1 is always owned";
    EXPECT_EQ(rig.rec(2).data[sr::kRecColour], 1) << "no colour available: 1";
}

TEST(ShowroomMusic, TheListWrapsAndPlaysEachRowsTrack) {
    Rig rig;
    rig.open();
    rig.open_list(3);
    const std::vector<Call> opening = rig.calls_of(0x401000);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].words, (std::vector<u32>{0, 40, 1}));
    ASSERT_EQ(rig.calls_of(0x42E020).size(), 1u);
    EXPECT_EQ(rig.calls_of(0x42E020)[0].words, (std::vector<u32>{0, 0x3F800000, 1}));
    rig.external.clear();

    rig.press(kUp);
    EXPECT_EQ(rig.byte(sr::kMusicRow), 20);
    EXPECT_EQ(rig.row(), 20);
    rig.press(kDown);
    EXPECT_EQ(rig.byte(sr::kMusicRow), 0);
    rig.press(kDown);
    EXPECT_EQ(rig.byte(sr::kMusicRow), 1);
    const std::vector<Call> played = rig.calls_of(0x401000);
    // Three moves give exactly three plays, so the frames without a button do not start the track
    // again.
    ASSERT_EQ(played.size(), 3u);
    // The track word is the row plus 40, written as 7 + row + 33. Row 20 gives 60, and row 0 gives
    // 40, the same word as in the opening call.
    EXPECT_EQ(played[0].words, (std::vector<u32>{0, 7 + 20 + 33, 1}));
    EXPECT_EQ(played[1].words, (std::vector<u32>{0, 7 + 0 + 33, 1}));
    EXPECT_EQ(played[2].words, (std::vector<u32>{0, 7 + 1 + 33, 1}));

    // Back stops the music.
    rig.external.clear();
    ASSERT_TRUE(rig.control(kBack));
    ASSERT_TRUE(rig.control());
    EXPECT_EQ(rig.run_state(), 0u);
    EXPECT_EQ(rig.calls_of(0x401030).size(), 1u);

    // A music row beyond the table.
    Rig bad;
    bad.open();
    bad.open_list(3);
    // The music list keeps its own row byte beside the list's row word. Row 30 lies past its 21
    // rows, and the next move must fault.
    bad.state.object[sr::kMusicRow] = 30;
    EXPECT_FALSE(bad.control(kDown));
    EXPECT_EQ(bad.sv.fault_out, 0x4D5210u);
}

TEST(ShowroomLists, EachMainRowOpensItsListOverItsItems) {
    struct Case {
        int main_row;
        std::int32_t base;
        u32 rows;
        u32 scene;
    };
    // The three ranges follow one another without a gap: 138 + 34 is 172, 172 + 21 is 193, and 193
    // + 14 is 207, the end of the price table.
    const Case cases[] = {
        {1, 138, 34, 0x440060},
        {2, 193, 14, 0x4400A4},
        {3, 172, 21, 0x44008A},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.open();
        rig.open_list(c.main_row);
        EXPECT_EQ(rig.object().i32(sr::kItemBase), c.base);
        EXPECT_EQ(rig.object().i32(sr::kList + choice_list::kCount), static_cast<std::int32_t>(c.rows));
        EXPECT_EQ(rig.word(sr::kStripScene), c.scene);
        // The strip's span is the index of its last row, not the number of rows, so the music
        // list's 21 rows give 20.
        EXPECT_EQ(rig.object().i32(sr::kStripSpan), static_cast<std::int32_t>(c.rows - 1));
        EXPECT_EQ(bits_float(rig.word(sr::kList + choice_list::kSpacing)), 19.0f);
        EXPECT_EQ(bits_float(rig.word(sr::kList + choice_list::kX)), -180.0f);
        EXPECT_EQ(rig.object().i32(sr::kList + choice_list::kGroup), 1);
        // Up from the first row wraps the list and the strip to the last.
        rig.press(kUp);
        EXPECT_EQ(rig.row(), static_cast<std::int32_t>(c.rows - 1));
        EXPECT_EQ(rig.object().i32(sr::kStripCurrent), static_cast<std::int32_t>(c.rows - 1));
        // Back returns to the main menu.
        ASSERT_TRUE(rig.control(kBack));
        ASSERT_TRUE(rig.control());
        EXPECT_EQ(rig.run_state(), 0u);
    }
}

// Each list's window: the main menu shows all of its five rows without
// scrolling (96 rows from row 0), every list a main row opens scrolls a
// window of seven rows over its items.
TEST(ShowroomLists, TheMainMenuShowsEveryRowAndEachListScrollsSeven) {
    struct Case {
        int main_row;  // -1: the main menu itself
        std::int32_t rows;
    };
    // The car and colour rows, 28 + 110, make 138, which is where the items of main row 1 begin.
    const Case cases[] = {{-1, 5}, {0, 28}, {1, 34}, {2, 14}, {3, 21}, {4, 110}};
    for (const Case& c : cases) {
        Rig rig;
        rig.open();
        if (c.main_row >= 0) rig.open_list(c.main_row);
        const bool scrolls = c.main_row >= 0;
        EXPECT_EQ(rig.object().i32(sr::kList + choice_list::kCount), c.rows) << c.main_row;
        EXPECT_EQ(rig.byte(sr::kList + choice_list::kScrolling), scrolls ? 1 : 0) << c.main_row;
        EXPECT_EQ(rig.object().i32(sr::kList + choice_list::kVisible), scrolls ? 7 : 96) << c.main_row;
    }
}

TEST(ShowroomDestroy, DestroyTakesTheScreenDown) {
    Rig rig;
    rig.open();
    rig.open_list(0);
    ASSERT_TRUE(rig.destroy()) << std::hex << rig.sv.fault_out;
    EXPECT_EQ(rig.state.constructed, 0);
    EXPECT_FALSE(rig.state.list);
    // The object's bytes can still be read after destroy. They show the same end state a suspend
    // leaves, run state 2 with the preview hidden, and the cleared constructed flag is what makes
    // control refuse.
    EXPECT_EQ(rig.run_state(), 2u);
    EXPECT_EQ(rig.preview_shown, 0);
    EXPECT_FALSE(rig.control()) << "no longer constructed";
}

}  // namespace
