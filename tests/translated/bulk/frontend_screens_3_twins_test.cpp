// The showroom's steps, the title owner's confirmation display and the
// requests screen, each run by the game's routines and by the native screen
// from the same bytes, every pair over one case table.
#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "frontend/frontend_requests.h"
#include "frontend/frontend_showroom.h"
#include "frontend/frontend_title_widgets.h"
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"
#include "support/pack_writers_frontend.h"
#include "tests/frontend/request_fixture.h"
#include "tests/frontend/screen_services_fixture.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;
using u8 = std::uint8_t;
using u32 = std::uint32_t;
using driving::Bytes;

constexpr u32 kVtable = 0x0B200000;  // slot 1 and 2 stood in, slot 3 a draw, slot 5 the input action
constexpr u32 kSlotOne = 0x0B210004, kSlotTwo = 0x0B210008, kDraw = 0x0B21000C;
constexpr u32 kUiReset = 0x465250, kUiConfigure = 0x465860, kUiCommit = 0x465970, kUiTick = 0x4659F0;

// Buttons of the pad, and the menu action each one maps to.
constexpr u32 kPadConfirm = 0x4, kPadBack = 0x8, kPadUp = 0x400, kPadDown = 0x800, kPadLeft = 0x1000,
              kPadRight = 0x2000;
u32 action_of(u32 buttons) {
    switch (buttons) {
        case kPadConfirm: return 0;
        case kPadBack: return 1;
        case kPadUp: return 2;
        case kPadLeft: return 3;
        case kPadDown: return 4;
        case kPadRight: return 5;
        default: return 12;
    }
}

// The set's run: the rig's vtable on the object and its sub-objects.
class TwinRig : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        f.block(kVtable, 0x100);
        f.put32(kVtable + 4, kSlotOne);
        f.put32(kVtable + 8, kSlotTwo);
        f.put32(kVtable + 12, kDraw);
        f.put32(kVtable + 20, kInput);
        for (u32 a : {kSlotOne, kSlotTwo}) f.stand_in(a, 0);
        // The window's draw answers as the native window display does.
        f.stand_in(kDraw, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    }
    std::vector<std::vector<u32>> configures(u32 resource) const {
        std::vector<std::vector<u32>> out;
        for (const Logged& l : only(kUiConfigure, 11))
            if (l.ecx == resource) out.push_back(l.args);
        return out;
    }
    // Maps and fills a guest window, unless the rig maps it already.
    void mirror(u32 address, const std::vector<u8>& bytes) {
        if (f.memory.find(address, bytes.size()) == nullptr) f.block(address, static_cast<u32>(bytes.size()));
        f.write(address, bytes);
    }
};

// ---- The showroom ------------------------------------------------------------------------

namespace sr = platform::showroom;
constexpr u32 kLicence = 0x7C23E0, kPrices = 0x84B920, kPreviewShown = 0x819634;

// The native showroom as the runtime drives it, its UI requests logged. The
// ready answers match the set's run: the badge and the title frame never
// end (so the frame's own badge and title steps stay out of the steps
// compared) and every other resource has ended.
struct NativeShowroom {
    screen_fixture::ScreenServices fx;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendTextTable texts;
    std::vector<u8> licence = std::vector<u8>(1036, 0);
    std::array<u32, sr::kItems> prices{};
    std::vector<u8> loader = std::vector<u8>(platform::vehicle_loader::kSize, 0);
    std::vector<u8> car = std::vector<u8>(platform::vehicle_preview_car::kSize, 0);
    platform::FrontendVehiclePreviewServices preview;
    std::int32_t preview_shown = 0;
    std::vector<std::pair<u32, std::vector<u32>>> external;
    platform::FrontendShowroom state;
    platform::FrontendShowroomServices sv;

    NativeShowroom() {
        fonts.fonts[0] = fonts.fonts[9];
        fonts.fonts[0].index = 0;
        std::vector<std::vector<std::uint16_t>> strings(934);
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::string s = i == 933 ? "Buy?" : "T" + std::to_string(i);
            strings[i].assign(s.begin(), s.end());
        }
        const std::vector<u8> file = test_support::write_text_table(strings);
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        for (u32 i = 0; i < prices.size(); ++i) prices[i] = 10 * i;
        preview.loader = Bytes(loader.data(), loader.size());
        preview.car = Bytes(car.data(), car.size());
        preview.call = [](void*, u32, const u32*, std::size_t) { return true; };
        preview.model_ready = [](void*, u32, bool& ready) {
            ready = true;
            return true;
        };
        fx.route.user = this;
        fx.route.call = &NativeShowroom::route_call;
    }
    static bool route_call(void* user, platform::FrontendUiResources& ui, u32 routine, Bytes resource,
                           const u32* words, std::size_t count, u32& result) {
        auto& n = *static_cast<NativeShowroom*>(user);
        n.fx.log.push_back({screen_fixture::Hook::kCall, routine, resource.data,
                            std::vector<u32>(words, words + (words ? count : 0))});
        if (routine == platform::ui_routine::kReady) {
            const std::size_t at = static_cast<std::size_t>(resource.data - n.state.object.data());
            result = at == sr::kBadge || at == sr::kTitle ? 0 : 1;
            return true;
        }
        return ui.call(routine, resource, words, count, result);
    }
    platform::FrontendShowroomServices& services(u32 buttons) {
        sv = platform::FrontendShowroomServices{};
        sv.route = &fx.route;
        sv.owner = fx.owner.data();
        sv.owner_size = fx.owner.size();
        sv.notify = &fx.notify;
        sv.licence = Bytes(licence.data(), licence.size());
        sv.input.buttons = buttons;
        sv.last_action = &fx.last_action;
        sv.fonts = &fonts;
        sv.texts = &texts;
        sv.prices = &prices;
        sv.preview = &preview;
        sv.preview_shown = &preview_shown;
        sv.step = 1.0f;
        sv.window_step = 1.0f;
        sv.external.user = this;
        sv.external.call = [](void* user, u32 routine, const u32* words, std::size_t count) {
            static_cast<NativeShowroom*>(user)->external.push_back({routine, std::vector<u32>(words, words + count)});
            return true;
        };
        fx.fresh();
        return sv;
    }
    bool open() {
        if (!platform::frontend_showroom_construct_4d4230(state, fx.sprites.get(), fx.last_action)) return false;
        state.ui = std::shared_ptr<platform::FrontendUiResources>(&fx.ui, [](platform::FrontendUiResources*) {});
        return platform::frontend_showroom_init_4d4a30(state, services(0));
    }
    bool control(u32 buttons) {
        u32 out = 0;
        const bool ok = platform::frontend_showroom_control_4d5880(state, services(buttons), out);
        fx.sprites->tick(platform::FrontendSpriteClock{1, 0, 0});
        return ok;
    }
    Bytes object() { return Bytes(state.object.data(), state.object.size()); }
};

// What a step leaves that both runs keep: the object's step words, the item
// records' unlocked and in-reach bytes, the licence, the purchase sounds,
// the music and save calls, and the section title, band and answer icon
// configure words.
struct StepTrace {
    std::vector<u32> words;
    std::vector<u8> records, licence;
    std::vector<u32> sounds;
    std::vector<std::vector<u32>> calls;
    std::map<u32, std::vector<std::vector<u32>>> configures;
    bool operator==(const StepTrace&) const = default;
};
std::ostream& operator<<(std::ostream& o, const StepTrace& t) {
    o << std::hex << "words";
    for (u32 w : t.words) o << " " << w;
    o << "; sounds";
    for (u32 s : t.sounds) o << " " << s;
    o << "; calls";
    for (const auto& c : t.calls) {
        o << " {";
        for (u32 w : c) o << " " << w;
        o << " }";
    }
    for (const auto& [at, list] : t.configures) {
        o << "; " << at << ":";
        for (const auto& c : list) o << " (" << c[0] << " " << c[1] << " " << c[2] << " " << c[4] << " " << c[9] << ")";
    }
    return o << std::dec;
}
constexpr std::size_t kWords[] = {sr::kRunState, sr::kItemBase, sr::kDialogItem, sr::kReturnState, sr::kAnswer,
                                  sr::kOwned};
constexpr std::size_t kBytes[] = {sr::kRefresh, sr::kAccepts};
constexpr std::size_t kConfigured[] = {sr::kTitle, sr::kBanner, sr::kAnswerIcon};
const std::set<u32> kCallsKept = {0x401000, 0x401030, 0x42E020, 0x416420};
std::size_t words_of_call(u32 routine) { return routine == 0x401030 ? 1 : routine == 0x416420 ? 0 : 3; }

StepTrace trace_of(Bytes object, Bytes licence) {
    StepTrace t;
    for (std::size_t at : kWords) t.words.push_back(object.u32(at));
    for (std::size_t at : kBytes) t.words.push_back(object.data[at]);
    for (u32 i = 0; i < sr::kRecordCount; ++i) {
        t.records.push_back(object.data[sr::kRecords + sr::kRecordSize * i + sr::kRecOwned]);
        t.records.push_back(object.data[sr::kRecords + sr::kRecordSize * i + sr::kRecAffordable]);
    }
    t.licence.assign(licence.data + sr::kLicenceMiles, licence.data + sr::kLicenceUnlocks + 26);
    t.licence.push_back(licence.data[sr::kLicenceDirty]);
    return t;
}

// The set's routine of each run state; the others (the main menu's leave,
// the car and colour list set-ups, the music list and the dialog's close)
// run natively only.
const std::map<u32, u32> kStepRoutines = {
    {0, 0x4D4C50},  {1, 0x4D3F80},  {4, 0x4D4E70},  {5, 0x4D40C0},  {6, 0x4D4FB0},
    {7, 0x4D5060},  {8, 0x4D4110},  {9, 0x4D5130},  {11, 0x4D4140}, {13, 0x4D54E0},
    {14, 0x4D4180}, {15, 0x4D55E0}, {16, 0x4D5690}, {17, 0x4D41D0}, {22, 0x4D4840},
};

class ShowroomTwins : public TwinRig {
protected:
    NativeShowroom native;
    u32 answer = 0;  // the set's routine's answer

    void SetUp() override {
        TwinRig::SetUp();
        f.block(0x819000, 0x1000);
        for (u32 a : {0x48DDA0u, 0x48E440u, 0x401030u, 0x401000u, 0x42E020u, 0x416420u, 0x48C260u, 0x48F280u,
                      0x48C3F0u})
            f.stand_in(a, 0);
        for (u32 a : {0x48DC10u, 0x48DC60u}) f.stand_in(a, 4);
        f.stand_in(0x48D0C0, 36);
        f.stand_in(0x48E530, 8);
        f.stand_in(0x48D970, 32);
        f.stand_in(0x48E390, 4);
        f.stand_in(0x48C290, 12);
        f.stand_in(0x4474E0, 4, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const u32 n = c.args[0];
            return (fx.u8(kLicence + 40 + n / 8) >> (n % 8)) & 1u;
        });
        f.stand_in(0x4C8F90, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const u32 model = c.args[0];
            if (model < 2) return 1u;
            if (model > 29) return 0u;
            const auto n = static_cast<u32>(platform::VehicleMenuUnlocks[model]);
            return (fx.u8(kLicence + 40 + n / 8) >> (n % 8)) & 1u;
        });
        // The game's tables as the native screen holds them.
        std::vector<u32> sprites;
        for (const auto& e : platform::ShowroomSprites5cae00) sprites.insert(sprites.end(), {e.scene, e.first, e.last});
        f.image32(platform::kShowroomSpritesGuest, sprites);
        std::vector<u32> colours;
        for (const auto& r : platform::ShowroomColourRows5cba10) colours.insert(colours.end(), {r.record, r.colour});
        f.image32(0x5CBA10, colours);
        std::vector<u32> tracks(platform::ShowroomTracks68f38c.begin(), platform::ShowroomTracks68f38c.end());
        f.image32(0x68F38C, tracks);
        std::vector<u32> prices(native.prices.begin(), native.prices.end());
        for (u32 i = 0; i < prices.size(); ++i) f.put32(kPrices + 4 * i, prices[i]);
    }

    // The set's trace of one step from the native object's bytes.
    StepTrace set_step(u32 routine, u32 buttons) {
        std::vector<u8> bytes(native.state.object.begin(), native.state.object.end());
        f.write(kScreen, bytes);
        f.put32(kScreen, kVtable);
        f.put32(kScreen + sr::kWindow, kVtable);
        f.put32(kScreen + sr::kPriceText, kVtable);
        f.write(kLicence, native.licence);
        f.put32(kPreviewShown, static_cast<u32>(native.preview_shown));
        f.calls.clear();
        actions = {action_of(buttons)};
        const auto whole = test_support::GuestDiff::writable(f.memory);
        answer = f.run(routine, kScreen, {}).eax;
        // What the trace compares is all the step writes: the screen, the
        // licence and the preview word.
        for (const auto& [a, v] : whole.changed())
            EXPECT_TRUE((a >= kScreen && a < kScreen + sr::kSize) || (a >= kLicence && a < kLicence + 1036) ||
                        (a >= kPreviewShown && a < kPreviewShown + 4))
                << std::hex << routine << " wrote " << a;
        StepTrace t = trace_of(f.memory.bytes(kScreen, sr::kSize), f.memory.bytes(kLicence, 1036));
        t.words.push_back(f.u32(kPreviewShown));
        for (const PcRaceCall& c : f.calls) {
            if (c.address == kEffect && (c.args[0] == 3 || c.args[0] == 64)) t.sounds.push_back(c.args[0]);
            if (kCallsKept.count(c.address)) {
                std::vector<u32> call = {c.address};
                call.insert(call.end(), c.args, c.args + words_of_call(c.address));
                t.calls.push_back(call);
            }
        }
        for (std::size_t at : kConfigured) t.configures[static_cast<u32>(at)] = configures(kScreen + static_cast<u32>(at));
        return t;
    }
    StepTrace native_step(u32 buttons) {
        native.fx.clear_log();
        native.external.clear();
        EXPECT_TRUE(native.control(buttons)) << std::hex << native.sv.fault_out;
        StepTrace t = trace_of(native.object(), Bytes(native.licence.data(), native.licence.size()));
        t.words.push_back(static_cast<u32>(native.preview_shown));
        for (u32 s : native.fx.sounds())
            if (s == 3 || s == 64) t.sounds.push_back(s);
        for (const auto& [routine, words] : native.external)
            if (kCallsKept.count(routine)) {
                std::vector<u32> call = {routine};
                call.insert(call.end(), words.begin(), words.end());
                t.calls.push_back(call);
            }
        for (std::size_t at : kConfigured) {
            auto& list = t.configures[static_cast<u32>(at)];
            for (const auto& e : native.fx.calls(platform::ui_routine::kConfigure, native.state.object.data() + at))
                list.push_back(e.words);
        }
        return t;
    }
};

// A walk through every list the showroom offers, a purchase in each way
// the dialog can end, and the leave steps; at each frame whose run state
// has a routine in the set, that routine runs from the native object's
// bytes and must leave what the native frame leaves.
TEST_F(ShowroomTwins, EveryStepLeavesWhatTheNativeFrameLeaves) {
    const float kMiles = 3000.0f;
    std::memcpy(native.licence.data() + sr::kLicenceMiles, &kMiles, 4);
    ASSERT_TRUE(native.open()) << std::hex << native.sv.fault_out;
    const u32 n = 0;
    const struct {
        u32 buttons;
        u32 state_after;  // the native run state the frame leaves
    } frames[] = {
        {n, 1},                                                           // the main menu set up
        {kPadDown, 1}, {n, 1}, {kPadConfirm, 6}, {n, 7},                  // into the 34-item list
        {kPadDown, 7}, {n, 7}, {kPadUp, 7}, {n, 7}, {kPadDown, 7}, {n, 7},
        {kPadConfirm, 22}, {n, 22}, {kPadRight, 22}, {n, 22}, {kPadLeft, 22}, {n, 22},
        {kPadConfirm, 23}, {n, 7},                                        // bought; the dialog closes
        {kPadConfirm, 7}, {n, 7},                                         // owned: no dialog
        {kPadDown, 7}, {n, 7}, {kPadConfirm, 22}, {n, 22}, {kPadRight, 22}, {n, 22},
        {kPadConfirm, 23}, {n, 7},                                        // answered no
        {kPadDown, 7}, {n, 7}, {kPadConfirm, 22}, {n, 22}, {kPadBack, 23}, {n, 7},  // cancelled
        {kPadBack, 8}, {n, 0}, {n, 1},                                    // leave, main menu again
        {kPadConfirm, 3}, {n, 4},                                         // the car list
        {kPadDown, 4}, {n, 4}, {kPadDown, 4}, {n, 4}, {kPadConfirm, 22}, {n, 22},
        {kPadConfirm, 23}, {n, 4}, {kPadBack, 5}, {n, 0}, {n, 1},
        {kPadDown, 1}, {n, 1}, {kPadDown, 1}, {n, 1}, {kPadConfirm, 15}, {n, 16},  // courses
        {kPadDown, 16}, {n, 16}, {kPadConfirm, 22}, {n, 22}, {kPadConfirm, 23}, {n, 16},
        {kPadBack, 17}, {n, 0}, {n, 1},
        {kPadDown, 1}, {n, 1}, {kPadDown, 1}, {n, 1}, {kPadDown, 1}, {n, 1}, {kPadConfirm, 9}, {n, 10},  // music
        {kPadBack, 11}, {n, 0}, {n, 1},
        {kPadUp, 1}, {n, 1}, {kPadConfirm, 12}, {n, 13},                  // colours
        {kPadDown, 13}, {n, 13}, {kPadDown, 13}, {n, 13}, {kPadConfirm, 22}, {n, 22}, {kPadBack, 23}, {n, 13},
        {kPadBack, 14}, {n, 0},
    };
    std::size_t twins = 0, refused = 0;
    std::set<u32> routines;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const u32 state = native.object().u32(sr::kRunState);
        SCOPED_TRACE(testing::Message() << "frame " << i << " state " << state << " buttons " << std::hex
                                        << frames[i].buttons);
        // The frame's own badge refresh would run before the step: left out of both.
        native.state.object[sr::kRefresh] = 0;
        const auto routine = kStepRoutines.find(state);
        StepTrace set;
        if (routine != kStepRoutines.end()) set = set_step(routine->second, frames[i].buttons);
        StepTrace nat = native_step(frames[i].buttons);
        ASSERT_EQ(native.object().u32(sr::kRunState), frames[i].state_after);
        if (routine == kStepRoutines.end()) continue;
        if (state == 1) {
            // The main menu answers 1 for a set-up chosen, 2 for the leave;
            // the leave of the menu (its music stopped) is then the
            // caller's.
            const u32 after = frames[i].state_after;
            EXPECT_EQ(answer, after == 1 ? 0u : after == 2 ? 2u : 1u);
            if (answer == 1) std::erase(nat.calls, std::vector<u32>{0x401030, 0});
        }
        EXPECT_EQ(set, nat);
        ++twins;
        refused += state != 22 && frames[i].state_after == 22 && native.object().data[sr::kAccepts] == 0;
        routines.insert(routine->second);
    }
    EXPECT_EQ(routines.size(), kStepRoutines.size());
    EXPECT_GT(twins, 60u);
    EXPECT_GT(refused, 0u);  // a purchase the miles do not pay for
}

// ---- The title owner's confirmation display ----------------------------------------------

namespace ts = platform::title_state;
namespace tr = platform::title_routine;
constexpr u32 kConfirmWord = 0x84B208;

class TitleTwins : public TwinRig {};

TEST_F(TitleTwins, ConfirmationDisplayAnswersOrDrawsAsTheNativeTitleWidgets) {
    std::vector<std::vector<std::uint16_t>> strings;
    for (int i = 0; i <= 498; ++i) {
        const std::string s = "T" + std::to_string(i);
        strings.emplace_back(s.begin(), s.end());
    }
    const std::vector<u8> file = test_support::write_text_table(strings);
    platform::FrontendTextTable table;
    ASSERT_TRUE(table.parse(file.data(), file.size()));
    std::vector<u8> state(ts::kSize, 0), owner(4096, 0);
    platform::FrontendSprites sprites;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendInputSnapshot input;
    unsigned input_word = 12;
    platform::FrontendTitleWidgets widgets(state.data(), state.size(), Bytes(owner.data(), owner.size()), sprites,
                                           fonts, table, input, input_word);
    u32 words[12] = {0, 0, 1, std::bit_cast<u32>(100.0f), std::bit_cast<u32>(80.0f), std::bit_cast<u32>(200.0f),
                     std::bit_cast<u32>(120.0f), 13, 0};
    u32 opened = 0;
    ASSERT_TRUE(widgets.config_call(tr::kWindowOpen, ts::kWindow, words, 12, {"TITLE", "MESSAGE"}, opened));
    f.put32(kScreen + ts::kWindow, kVtable);
    for (const u32 confirmation : {0u, 1u, 2u, 5u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(confirmation);
        widgets.begin_frame();
        widgets.open_confirmation();
        widgets.confirm(confirmation);
        u32 out = 0;
        ASSERT_TRUE(widgets.invoke(tr::kConfirmDisplay, 0, out));
        const bool native_drew = !widgets.images().empty();
        f.calls.clear();
        f.put32(kConfirmWord, confirmation);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D6510, kScreen, {});
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "the display draws or answers, it stores nothing";
        EXPECT_EQ(r.eax, out);
        const auto draws = only(kDraw, 0);
        EXPECT_EQ(draws.size(), native_drew ? 1u : 0u);
        EXPECT_EQ(native_drew, confirmation == 0);
        for (const Logged& d : draws) EXPECT_EQ(d.ecx, kScreen + ts::kWindow);
    }
}

// ---- The requests screen -------------------------------------------------------------------

namespace rs = platform::request_screen;
namespace rg = platform::request_guest;
constexpr u32 kCategoryRecords = 0x0B310000, kStageBase = 0x30000000;

// The native requests screen reads the game's tables, the licence and the
// owner from the set's guest memory; the category files hold the records
// the set's record routines answer from.
class RequestsTwins : public TwinRig {
protected:
    request_fixture::Screen native;
    request_fixture::Requests requests;
    // A second UI record over the same sprite bank, on which the set's UI
    // requests are replayed.
    std::unique_ptr<platform::FrontendSprites> replay_sprites = std::make_unique<platform::FrontendSprites>();
    platform::FrontendUiResources replay_ui;

    void SetUp() override {
        TwinRig::SetUp();
        mirror(0x5CE700, native.tables);
        mirror(0x626000, native.data);
        mirror(0x69EF00, native.pixels);
        mirror(0x84B7C0, native.globals);
        mirror(kStageBase, native.stages);
        f.write(kLicence, native.licence);
        f.write(kOwner, native.owner);
        native.s.memory = &f.memory;
        native.s.licence = f.memory.bytes(kLicence, 1036);
        native.s.owner = f.memory.bytes(kOwner, 4096);
        replay_sprites->bind_timing(0x44, std::vector<platform::FrontendSpriteTiming>(0x100, {300, 0, 64, 48, 0}));
        replay_ui.sprites = replay_sprites.get();
        replay_ui.step = native.ui.step;
        // Navigation: up, down and right lead on; left leads nowhere.
        for (u32 p = 0; p < 16; ++p) {
            f.put32(rg::kNavigation + 16 * p, (p + 1) % 16);
            f.put32(rg::kNavigation + 16 * p + 4, (p + 15) % 16);
            f.put32(rg::kNavigation + 16 * p + 8, (p + 5) % 16);
        }
        f.block(0x64F000, 0x100);
        for (u32 k = 0; k < 4; ++k) f.put32(0x64F080 + 4 * k, 0x64F0C0 + 16 * k);
        f.block(kCategoryRecords, 0x4000);
        for (u32 a : {0x42CA60u, 0x42CC60u, 0x42CCB0u, 0x42CCA0u, 0x42C360u, 0x42CC00u, 0x42CDD0u}) f.stand_in(a, 0);
        f.stand_in(0x48EF40, 4);
        f.stand_in(0x48EF30, 4);
        f.stand_in(0x48EEE0, 16);
        f.stand_in(0x48E530, 8);
        f.stand_in(0x4F1A90, 0,
                   [](TranslatedFixture&, const PcRaceCall& c) { return kCategoryRecords + 0x1000 * ((c.args[0] - 0x64F0C0) / 16); });
        f.stand_in(0x4F1BA0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return static_cast<u32>(requests[(c.args[0] - 0x64F0C0) / 16].size());
        });
        u32 ignored = 12;
        platform::frontend_requests_construct_4e9e50(native.state, ignored);
    }
    // Course `code` holds `records`: in its category file for the native
    // screen, at the record routine's answers for the set.
    void hold(u32 code, const request_fixture::Requests& records) {
        requests = records;
        native.files[static_cast<std::int32_t>(code)] = request_fixture::request_file(records);
        for (u32 k = 0; k < 4; ++k)
            for (u32 e = 0; e < records[k].size(); ++e) {
                const u32 base = kCategoryRecords + 0x1000 * k, words = base + 0x800 + 8 * e;
                f.put32(base + 116 * e + 88, words);
                f.put32(words, records[k][e].first);
                f.put32(words + 4, records[k][e].second);
            }
    }
    void course(u32 menu, u32 stage, u32 code) { f.put32(kStageBase + 0x800 * menu + 120 * stage + 28, code); }
    void grade(u32 c, u32 k, u32 v) {
        const u32 at = kLicence + rg::kLicenceGrades + 2 * c + k / 2;
        const u8 b = f.u8(at);
        f.put8(at, static_cast<u8>(k % 2 ? (b & 0x0F) | v << 4 : (b & 0xF0) | v));
    }
    void settings(u32 menu) { f.put32(kOwner + rg::kSettings, menu << 8); }

    // The set's routine and the native one from the same object bytes. The
    // set's UI requests, replayed on the bytes it started from through a
    // native UI record, must leave the fifty records as the native routine
    // leaves them (sprite handles aside: each record numbers its own).
    // Answers {set's result, native result}.
    std::pair<u32, u32> twin(u32 routine, u32 buttons = 0) {
        std::vector<u8> start(native.state.object.begin(), native.state.object.end());
        f.write(kScreen, start);
        f.put32(kScreen, kVtable);
        f.put32(kScreen + rs::kWidget, kVtable);
        const u32 position = f.u32(rg::kMapPosition), settings_word = f.u32(kOwner + rg::kSettings);
        f.calls.clear();
        actions = {action_of(buttons)};
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const u32 set = f.run(routine, kScreen, {}).eax;
        // Beyond the screen object the routine writes the two globals the
        // row compares, and nothing else.
        for (const auto& [a, v] : whole.changed())
            EXPECT_TRUE((a >= kScreen && a < kScreen + rs::kSize) || (a >= rg::kMapPosition && a < rg::kMapPosition + 4) ||
                        (a >= kOwner + rg::kSettings && a < kOwner + rg::kSettings + 4))
                << std::hex << routine << " wrote " << a;
        // The selection, the display and the suspend store nothing of their
        // own, both runs alike: the records are the UI requests' to change.
        if (routine == 0x4EA210 || routine == 0x4EA610 || routine == 0x4EAEB0) {
            EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << std::hex << routine;
        }
        const std::vector<u8> set_object = f.read(kScreen, rs::kSize);
        const u32 set_position = f.u32(rg::kMapPosition), set_settings = f.u32(kOwner + rg::kSettings);
        f.put32(rg::kMapPosition, position);
        f.put32(kOwner + rg::kSettings, settings_word);
        native.sounds.clear();
        native.input.buttons = buttons;
        native.input_word = 12;
        u32 native_result = 0;
        bool ok = false;
        switch (routine) {
            case 0x4EA330: ok = platform::frontend_requests_init_4ea330(native.state, native.s); native_result = 1; break;
            case 0x4EA210: ok = platform::frontend_requests_select_4ea210(native.state, native.s); break;
            case 0x4EA3C0: ok = platform::frontend_requests_control_4ea3c0(native.state, native.s, native_result); break;
            case 0x4EA610: ok = platform::frontend_requests_display_4ea610(native.state, native.s); break;
            case 0x4EAEB0: ok = platform::frontend_requests_suspend_4eaeb0(native.state, native.s); break;
            default: ADD_FAILURE() << std::hex << routine;
        }
        EXPECT_TRUE(ok) << std::hex << native.s.missing;
        for (const PcRaceCall& c : f.calls) {
            if (c.ecx < kScreen + rs::kRecords || c.ecx >= kScreen + rs::kWidget) continue;
            const Bytes record(start.data() + (c.ecx - kScreen), platform::ui_resource::kSize);
            u32 result = 0;
            if (c.address == kUiReset || c.address == kUiCommit || c.address == kUiTick) {
                EXPECT_TRUE(replay_ui.call(c.address, record, nullptr, 0, result));
            }
            if (c.address == kUiConfigure) {
                EXPECT_TRUE(replay_ui.call(c.address, record, c.args, 11, result));
            }
        }
        for (u32 r = 0; r < rs::kRecordCount; ++r) {
            const std::size_t at = rs::kRecords + platform::ui_resource::kSize * r;
            for (std::size_t b = 0; b < platform::ui_resource::kSize; ++b) {
                if (b >= platform::ui_resource::kHandle && b < platform::ui_resource::kHandle + 4) continue;
                if (start[at + b] != native.state.object[at + b]) {
                    ADD_FAILURE() << "record at " << at << " byte " << b << ": set " << int(start[at + b])
                                  << ", native " << int(native.state.object[at + b]);
                    break;
                }
            }
        }
        // The screen's own words and the globals it chooses with.
        EXPECT_EQ(set_position, f.u32(rg::kMapPosition));
        EXPECT_EQ(set_settings, f.u32(kOwner + rg::kSettings));
        EXPECT_EQ(set_object[rs::kMode], native.state.object[rs::kMode]);
        EXPECT_EQ(Bytes(const_cast<u8*>(set_object.data()), set_object.size()).u32(rs::kCursor),
                  native.object_word(rs::kCursor));
        std::vector<u32> sounds;
        for (const Logged& l : only(kEffect, 1)) sounds.push_back(l.args[0]);
        EXPECT_EQ(sounds, native.sounds);
        return {set, native_result};
    }
};

TEST_F(RequestsTwins, InitAndSelectionPlaceTheCursorAndListAsTheNativeScreen) {
    grade(31, 0, 2);
    grade(31, 1, 5);
    for (const u32 p : {0u, 1u, 2u, 7u, 15u}) {
        SCOPED_TRACE(testing::Message() << "position " << p);
        f.put32(rg::kMapPosition, p);
        native.state.object[rs::kMode] = 1;
        EXPECT_EQ(twin(0x4EA330).first & 0xFF, 1u);
        for (const u32 cursor : {0u, 1u, 3u}) {
            SCOPED_TRACE(testing::Message() << "category cursor " << cursor);
            native.state.object[rs::kMode] = 1;
            Bytes(native.state.object.data(), native.state.object.size()).put32(rs::kCursor, cursor);
            twin(0x4EA210);
        }
    }
}

TEST_F(RequestsTwins, ControlMovesChoosesAndLeavesAsTheNativeScreen) {
    // Stages 0 and 1 hold graded categories; stage 2 none.
    grade(30, 0, 1);
    grade(31, 0, 3);
    grade(31, 1, 7);
    grade(31, 2, 4);
    const u32 pads[] = {0, kPadConfirm, kPadBack, kPadUp, kPadDown, kPadLeft, kPadRight};
    std::set<u32> results;
    for (const u32 p : {0u, 1u, 2u, 3u, 15u})
        for (const u8 mode : {0, 1})
            for (const u32 cursor : {0u, 1u, 2u})
                for (const u32 pad : pads) {
                    if (mode == 0 && cursor != 0) continue;
                    SCOPED_TRACE(testing::Message() << "position " << p << " mode " << int(mode) << " cursor "
                                                    << cursor << " pad " << std::hex << pad);
                    f.put32(rg::kMapPosition, p);
                    f.put32(kOwner + rg::kSettings, 5u << 8 | 0xFFF00000u);
                    native.state.object[rs::kMode] = mode;
                    Bytes(native.state.object.data(), native.state.object.size()).put32(rs::kCursor, cursor);
                    const auto [set, nat] = twin(0x4EA3C0, pad);
                    EXPECT_EQ(set, nat);
                    results.insert(nat);
                }
    EXPECT_EQ(results, (std::set<u32>{0, 1, 2}));
}

TEST_F(RequestsTwins, DisplayConfiguresTheRecordsAsTheNativeDisplay) {
    // Stage 2 (course 32) graded in two of its categories; stage 4 holds
    // course 60, which has no category data.
    grade(32, 0, 0);
    grade(32, 1, 6);
    grade(35, 0, 3);
    course(4, 4, 60);
    request_fixture::Requests records;
    records[0] = {{3, 1}, {1, 0}, {5, 2}, {4, 0}, {2, 0}};
    records[1] = {{6, 0}};
    hold(32, records);
    const struct {
        u32 menu, position;
        u8 mode;
        u32 cursor;
    } cases[] = {
        {4, 0, 0, 0}, {4, 1, 0, 0}, {4, 3, 0, 0}, {4, 6, 0, 0}, {5, 3, 0, 0}, {6, 15, 0, 0},
        {4, 3, 1, 0}, {4, 3, 1, 1}, {4, 3, 1, 2}, {4, 5, 1, 0}, {6, 3, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu << " position " << c.position << " mode " << int(c.mode)
                                        << " cursor " << c.cursor);
        settings(c.menu);
        f.put32(rg::kMapPosition, c.position);
        native.state.object[rs::kMode] = c.mode;
        Bytes(native.state.object.data(), native.state.object.size()).put32(rs::kCursor, c.cursor);
        twin(0x4EA610);
        // The captions: at most three lines, as many as the native glyph runs start.
        if (c.mode == 1) {
            const std::size_t lines = only(0x42CDD0, 2).size();
            const u32 code = f.u32(kStageBase + 0x800 * c.menu + 120 * (c.position - 1) + 28);
            EXPECT_EQ(lines, code == 32 ? std::min<std::size_t>(requests[c.cursor].size(), 3) : 0u);
        }
        twin(0x4EAEB0);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
