// The rig of the network player list (kind 32) and network list (kind 33)
// screens: the screens rig, the network message box record with room for
// its entries and arrays, the layout tables, test vtables for the windows
// and text widgets whose slots answer at stand-in addresses, and windows
// that slide for a given number of motion steps.
#pragma once

#include <map>
#include <string>

#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"
#include "support/window_writes.h"

namespace velora::test {
namespace net_screens {

using namespace screens_rig;

inline constexpr std::uint32_t kBox = 0x830D48, kEntries = 0x830E0C, kEntryBytes = 184, kGame = 0x7D68AC,
                               kLobby = 0x98A650, kSelectedRow = 0x659940, kReceivedCount = 0x98A5F0;
inline constexpr std::uint32_t kWindowVtable = 0x0B300000, kTextVtable = 0x0B300100, kWindowSlots = 0x0B310000,
                               kTextSlots = 0x0B320000, kTexts = 0x0B330000, kInfos = 0x0B340000;
inline constexpr std::uint32_t kListWindow = 0x130, kMenuWindow = 0x3194, kRows = 0x13E0, kRowBytes = 2532,
                               kMoving = 0x12A4;
inline constexpr std::uint32_t kWidgetSet = 0x51BF50, kWidgetDraw = 0x51BFD0, kImage = 0x42D280, kPrint = 0x48EE80,
                               kSay = 0x42CDD0, kSlide = 0x48CB00, kOpen = 0x48D0C0, kHide = 0x4ED360,
                               kShow = 0x4ED390, kShown = 0x4ED810, kFit = 0x48CAC0, kSessionList = 0x454800,
                               kTicks = 0x43FA00, kNextKind = 0x440DF0, kMessageScreen = 0x4459F0,
                               kLatch = 0x441130, kQueryEnd = 0x434B10, kBoundedPrint = 0x580265;
inline constexpr std::uint32_t kPlainFormat = 0x626468, kNameFormat = 0x624CE8, kEmptyText = 0x6255D5;

class NetScreensRig : public ScreensRig {
protected:
    std::map<std::uint32_t, int> sliding;  // window: motion steps until it rests
    int slide_steps = 2;
    std::uint32_t ticks = 1, list_items = 1;
    // The name slot table the session list reads, and its count.
    static constexpr std::uint32_t kNameSlots = 0x7DCBE0, kSlotCountWord = 0x7DD130, kSlotBytes = 136;
    void sessions(std::uint32_t n) { f.put32(kSlotCountWord, n); }
    // The two lists the screens hand the session list.
    static constexpr std::uint32_t kListedInfos = 0x835900, kListedPlayers = 0x835770;
    std::map<std::uint32_t, std::uint32_t> item_shown;  // action list item: its record's word +8
    std::vector<std::vector<std::uint32_t>> bounded;    // (count, format, argument) of each bounded print

    void SetUp() override {
        ScreensRig::SetUp();
        f.block(0x831000, 0x6000);  // the entries and the record's arrays
        f.block(0x988000, 0x2000);  // the query connection object and the received entries
        for (std::uint32_t a : {0x95A000u, 0x699000u, 0x69A000u, 0x5CD000u, 0x628000u, 0x5B4000u, 0x624000u,
                                0x626000u, 0x625000u, 0x5C1000u})
            f.block(a, 0x1000);
        f.block(kWindowVtable, 0x1000);
        f.block(kTexts, 0x10000);
        f.block(kInfos, 0x2000);
        for (std::uint32_t s = 0; s < 6; ++s) {
            f.put32(kWindowVtable + 4 * s, kWindowSlots + 4 * s);
            f.put32(kTextVtable + 4 * s, kTextSlots + 4 * s);
            f.stand_in(kTextSlots + 4 * s, 0);
        }
        for (std::uint32_t s = 0; s < 6; ++s)
            f.stand_in(kWindowSlots + 4 * s, 0, [this, s](TranslatedFixture& x, const PcRaceCall& c) {
                if (s == 2) {  // the motion step
                    auto at = sliding.find(c.ecx);
                    if (at != sliding.end() && --at->second <= 0) {
                        x.put8(c.ecx + kMoving, 0);
                        sliding.erase(at);
                    }
                }
                return 0x900u + s;
            });
        put_floats();
        put_text(kPlainFormat, "%s");
        put_text(kNameFormat, "%s %s");
        // Services of these screens outside the set.
        for (auto [a, pops] : std::initializer_list<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48C490, 0}, {0x48E530, 8}, {0x4ED950, 0}, {0x4EDAB0, 0}, {0x48E590, 0}, {kWidgetSet, 24}, {kWidgetDraw, 0},
                 {kImage, 0}, {0x42CA60, 0}, {0x42CCB0, 0}, {0x42CCA0, 0}, {0x42C360, 0}, {0x42CC00, 0},
                 {kSay, 0}, {0x48D570, 0}, {kOpen, 36}, {0x48CBC0, 4}, {0x48CA40, 0}, {0x4ECFB0, 20},
                 {0x4ED9B0, 8}, {0x4ED8C0, 4}, {0x4ED880, 4}, {0x4ED8A0, 8}, {0x4ED8D0, 0}, {0x4ED250, 0},
                 {0x4ED2A0, 0}, {0x4EDA60, 0}, {0x4ED3E0, 0}, {0x4F1CE0, 4}, {0x440F70, 12}, {kLatch, 0},
                 {kMessageScreen, 4}, {kQueryEnd, 4}, {0x48F8E0, 0}})
            f.stand_in(a, pops);
        f.stand_in(0x5816BD, 20, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < c.args[2]; ++i) x.run(c.args[3], c.args[0] + c.args[1] * i, {});
            return 0u;
        });
        f.stand_in(0x58165D, 16, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = c.args[2]; i-- > 0;) x.run(c.args[3], c.args[0] + c.args[1] * i, {});
            return 0u;
        });
        f.stand_in(kSlide, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            x.put8(c.ecx + kMoving, 1);
            sliding[c.ecx] = slide_steps;
            return 0u;
        });
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 203u; });
        f.stand_in(0x48CAD0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 300.0);
            return 0u;
        });
        f.stand_in(0x48CAE0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 150.5);
            return 0u;
        });
        f.stand_in(kShown, 0, [this](TranslatedFixture&, const PcRaceCall&) { return list_items; });
        f.stand_in(kHide, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            item_shown[c.args[0]] = 0;
            return 0u;
        });
        f.stand_in(kShow, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            item_shown[c.args[0]] = 1;
            return 0u;
        });
        // The bounded print: its format and the word its argument list holds.
        f.stand_in(kBoundedPrint, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            bounded.push_back({c.args[1], c.args[2], x.u32(c.args[3])});
            return 0u;
        });
        f.stand_in(kTicks, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ticks; });
        f.stand_in(kNextKind, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 4, c.args[0]);
            return 0u;
        });
        // The session's player lists (0x454800, within the set) read the
        // name slot table: `sessions` slots, none of them received.
        f.block(kNameSlots, kSlotCountWord + 4 - kNameSlots);
    }

    void put_floats() {
        const std::map<std::uint32_t, float> floats = {
            // kind 32's window layout, then kind 33's
            {0x699308, -400.0f}, {0x69930C, 40.0f}, {0x699310, 60.0f}, {0x699314, 360.0f}, {0x699318, 200.0f},
            {0x69931C, 420.0f}, {0x699320, 80.0f}, {0x699324, 180.0f}, {0x699328, 120.0f},
            {0x699ABC, -500.0f}, {0x699AC0, 30.0f}, {0x699AC4, 70.0f}, {0x699AC8, 380.0f}, {0x699ACC, 210.0f},
            {0x699AD0, 430.0f}, {0x699AD4, 90.0f}, {0x699AD8, 190.0f}, {0x699ADC, 130.0f},
            // row positions
            {0x5CDCE0, 50.0f}, {0x5CDCE4, 100.0f}, {0x5CDCE8, 50.0f}, {0x5CDCEC, 140.0f}, {0x5CDCF0, 50.0f},
            {0x5CDCF4, 180.0f}, {0x5CDD44, 60.0f}, {0x5CDD48, 110.0f}, {0x5CDD4C, 60.0f}, {0x5CDD50, 150.0f},
            {0x5CDD54, 60.0f}, {0x5CDD58, 190.0f},
            // offsets
            {0x628138, 24.5f}, {0x5CDD38, 250.25f}, {0x6280B0, 3.75f}, {0x5B4354, 20.0f}, {0x6281D0, 40.0f},
            {0x628100, 12.0f}, {0x628244, 50.0f}, {0x628248, 30.0f}, {0x5B4438, 18.0f}, {0x628074, 17.6f},
            {0x5CDB5C, 30.0f}, {0x5C1858, 9.0f}};
        for (auto [a, v] : floats) f.put32(a, f32(v));
    }

    std::uint32_t row(std::uint32_t obj, std::uint32_t r) const { return obj + kRows + kRowBytes * r; }
    static std::uint32_t entry(std::uint32_t n) { return kEntries + kEntryBytes * n; }

    // The object's members as their constructors would leave them: the
    // windows' and the rows' texts' vtables.
    void lay_out(std::uint32_t obj) {
        f.put32(obj + kListWindow, kWindowVtable);
        f.put32(obj + kMenuWindow, kWindowVtable);
        for (std::uint32_t r = 0; r < 3; ++r) {
            f.put32(row(obj, r), kTextVtable);
            f.put32(row(obj, r) + 0x48C, kTextVtable);
        }
    }
    void rest(std::uint32_t obj) {
        f.put8(obj + kListWindow + kMoving, 0);
        f.put8(obj + kMenuWindow + kMoving, 0);
        sliding.clear();
    }
    // Entry n with a text, a name and its flag bytes (+0x1C, then +0x20 on).
    void put_entry(std::uint32_t n, const std::string& text, const std::string& name = "", std::uint8_t status = 0,
                   const std::vector<std::uint8_t>& flags = {}) {
        const std::uint32_t e = entry(n), t = kTexts + 0x100 * n;
        put_text(t, text);
        f.put32(e, t);
        f.put8(e + 0x1C, status);
        for (std::uint32_t i = 0; i < 11; ++i) f.put8(e + 0x20 + i, i < flags.size() ? flags[i] : 0);
        put_text(e + 0x2B, name);
    }
    // The prints of an entry's text or name into one text widget: the format
    // and the text of its last argument (the widget's own prints of its
    // format's text are left out).
    std::vector<std::pair<std::uint32_t, std::string>> prints(std::uint32_t widget) const {
        std::vector<std::pair<std::uint32_t, std::string>> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == kPrint && c.args[0] == widget && (c.args[1] == kPlainFormat || c.args[1] == kNameFormat))
                out.push_back({c.args[1], text(c.args[c.args[1] == kNameFormat ? 3 : 2])});
        return out;
    }
    std::vector<std::uint32_t> sprites_drawn() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == kImage) out.push_back(c.args[0]);
        return out;
    }
    // The sprite each widget-record set gave the record at `at`.
    std::vector<std::uint32_t> widget_sprites(std::uint32_t at) const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == kWidgetSet && c.ecx == at) out.push_back(c.args[0]);
        return out;
    }
};

// The screen's widget records: three markers and the emblem, then three
// in each row.
inline std::vector<std::uint32_t> widget_records(std::uint32_t obj) {
    std::vector<std::uint32_t> out = {obj + 0x40, obj + 0x7C, obj + 0xB8, obj + 0xF4};
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t i = 0; i < 3; ++i) out.push_back(obj + kRows + kRowBytes * r + 0x92C + 60 * i);
    return out;
}
// A widget record at rest, as its constructor and its destructor leave it:
// position, target and moving flag cleared, the colour, the rest words 0;
// the step and the layer value left.
inline void widget_at_rest(test_support::GuestWrites& w, std::uint32_t at) {
    w.bytes(at, std::vector<std::uint8_t>(24, 0));
    w.u8(at + 0x24, 0).u32(at + 0x28, 0).u32(at + 0x2C, 0xFF8F268F).u32(at + 0x34, 0).u32(at + 0x38, 0);
}
// A list window's teardown: the base table on it and on its four texts.
inline void window_teardown(test_support::GuestWrites& w, std::uint32_t at) { test_support::window_ended(w, at, 0x5C18C8); }

}  // namespace net_screens
}  // namespace velora::test
