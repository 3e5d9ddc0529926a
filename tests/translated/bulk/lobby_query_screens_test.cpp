// The lobby menu, the name keyboard screen's members, the query answer menu,
// the query text (eight-row choice) screen and the licence screen object, as
// the game's routines over synthetic guest objects; and every class of the
// LAN lobby screens made by its factory and driven through its vtable.
#include "lobby_screens_fixture.h"
#include "runtime/object_records.h"
#include "support/guest_ranges.h"
#include "support/window_writes.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace lobby_rig;

constexpr std::uint32_t kServiceUp = 0x7D68CA, kLobbyState = 0x7D68D8, kHostKind = 0x63AA6C, kEntry = 0x659948;
constexpr std::uint32_t kTexts = 0x07000000, kReturnTo = 0x69AF9C, kSelected = 0x84B344;
constexpr std::uint32_t kMessageId = 0x65D008, kMessageText = 0x65D00C, kMessageKind = 0x65E00C,
                        kMessageLayer = 0x65E010;
constexpr std::uint32_t kQueryName = 0x0B0E0000, kMessageBytes = 4096;
constexpr std::uint32_t text_at(std::uint32_t id) { return kTexts + 0x100 * id; }

class LobbyQueryBulk : public LobbyRig {
protected:
    void SetUp() override {
        LobbyRig::SetUp();
        // Each text of the table at a slot of its own, so a format reads its own.
        f.block(kTexts, 0x100 * 1200);
        f.stand_in(kLookup, 0, [](TranslatedFixture&, const PcRaceCall& c) { return text_at(c.args[0]); });
        f.block(0x65D000, 0x2000);
        f.block(0x0B0E0000, 0x1000);
        f.put32(0x830D54, kQueryName);
        f.stand_in(0x4E5B10, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(kReturnTo, c.args[0]);
            return c.args[0];
        });
        f.stand_in(0x48F8E0, 0);
    }
    void put(std::uint32_t at, const std::string& s) { put_text(at, s); }
    // The frontend message record with every byte set, so that a message
    // posted over it shows whole: its id, its 4,096 text bytes, kind and layer.
    void message_board() {
        f.put32(kMessageId, 0xA5A5A5A5);
        f.write(kMessageText, std::vector<std::uint8_t>(kMessageBytes, 0xEE));
        f.put32(kMessageKind, 0x5A5A5A5A);
        f.put32(kMessageLayer, 0x5A5A5A5A);
    }
};

// A frontend message posted: the id, the text copied zero-padded over the
// record's 4,096 bytes, the kind and the layer.
void message_posted(test_support::GuestWrites& w, std::uint32_t kind, const std::string& text, std::uint32_t id,
                    std::uint32_t layer) {
    std::vector<std::uint8_t> b(text.begin(), text.end());
    b.resize(kMessageBytes, 0);
    w.u32(kMessageId, id).bytes(kMessageText, b).u32(kMessageKind, kind).u32(kMessageLayer, layer);
}
// The rig's member constructors' records: a widget's table word (the text
// widget's, the keyboard's), a list's 60 zero bytes, a window's table word
// and its busy byte at rest.
void widget_built(test_support::GuestWrites& w, std::uint32_t at, std::uint32_t table) { w.u32(at, table); }
void list_built(test_support::GuestWrites& w, std::uint32_t at) { w.bytes(at, std::vector<std::uint8_t>(60, 0)); }
void window_built(test_support::GuestWrites& w, std::uint32_t at) { w.u32(at, kWindowTable).u8(at + 0x12A4, 0); }
// A widget destroyed: a bare frontend widget, the base's table its word; a
// window destroyed: itself and its four text widgets.
using test_support::kWindowTexts;
void widget_destroyed(test_support::GuestWrites& w, std::uint32_t at) { w.u32(at, kBaseVtable); }
void window_destroyed(test_support::GuestWrites& w, std::uint32_t at) { test_support::window_ended(w, at, kBaseVtable); }

// ---- Lobby menu -------------------------------------------------------------------------

constexpr std::uint32_t kMenuList = kScreen + 0x34, kMenuWindow = kScreen + 0x18C, kStepFlag = kScreen + 0x143C,
                        kStepWord = kScreen + 0x1440;

TEST_F(LobbyQueryBulk, LobbyMenuControlCases) {
    const struct {
        const char* what;
        std::uint8_t flag;
        std::uint32_t word, code;
        std::uint8_t service;
        std::uint32_t state, entry, host_kind;
        std::uint32_t result, state_after, next_after;
        std::vector<std::uint32_t> calls;
    } cases[] = {
        {"up moves the list", 0, 2, 2, 1, 0, 0, 0, 0, 0, 0, {kInput, 0x4ED250}},
        {"down moves the list", 0, 2, 4, 1, 0, 0, 0, 0, 0, 0, {kInput, 0x4ED2A0}},
        {"confirm changes nothing", 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, {kInput}},
        {"cancel changes nothing", 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, {kInput}},
        {"the flag with word 2 reads the input", 1, 2, 4, 1, 0, 0, 0, 0, 0, 0, {kInput, 0x4ED2A0}},
        {"the service down", 1, 1, 0, 0, 0, 3, 2, 2, 0, 0, {}},
        {"lobby state 3", 1, 1, 0, 1, 3, 3, 2, 2, 3, 0, {}},
        {"lobby state 4", 1, 1, 0, 1, 4, 3, 2, 2, 4, 0, {}},
        {"no entry", 1, 1, 0, 1, 0, 0xFFFFFFFF, 2, 4, 0, 22, {}},
        {"host kind 0", 1, 1, 0, 1, 1, 5, 0, 2, 6, 0, {0x454B00}},
        {"host kind 2", 1, 1, 0, 1, 1, 5, 2, 2, 8, 0, {0x454B00}},
        {"host kind 3 leaves the state", 1, 1, 0, 1, 1, 5, 3, 2, 1, 0, {0x454B00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        f.put32(kScreen, 0x5CDB60);
        f.put32(kScreen + 4, 0);
        f.put8(kStepFlag, c.flag);
        f.put32(kStepWord, c.word);
        f.put8(kServiceUp, c.service);
        f.put32(kLobbyState, c.state);
        f.put32(kEntry, c.entry);
        f.put32(kHostKind, c.host_kind);
        actions = {c.code};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E0970, kScreen, {}).eax, c.result);
        // The lobby state and the next screen where they move; the step
        // flag and word kept.
        test_support::GuestWrites w;
        if (c.state_after != c.state) w.u32(kLobbyState, c.state_after);
        if (c.next_after != 0) w.u32(kScreen + 4, c.next_after);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(steps(), c.calls);
        if (!c.calls.empty() && c.calls.back() == 0x454B00) {
            EXPECT_EQ(only(0x454B00, 2)[0].args, (std::vector<std::uint32_t>{c.entry, 0}));
        }
        if (c.calls.size() == 2 && c.calls[0] == kInput) { EXPECT_EQ(f.calls.back().ecx, kMenuList); }
    }
}

TEST_F(LobbyQueryBulk, LobbyMenuInitSizesTheWindowToTwoRowsMore) {
    for (std::uint32_t rows : {0u, 3u}) {
        SCOPED_TRACE(rows);
        f.calls.clear();
        f.put32(kMenuWindow, kWindowTable);
        f.put8(kStepFlag, 1);
        f.put32(kScreen + 0x188, 9);
        f.put32(0x5B4438, f32(1.25f));
        f.put8(kMenuList + 0x13, 0xA5);
        f.put8(kMenuList + 0x15, 0);
        f.memory.put16(kMenuWindow + 0x38, 0x5A5A);
        rows_shown = rows;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E07A0, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u8(kStepFlag, 0)
                                   .u32(kScreen + 0x188, 0)
                                   // (n + 2) rows of 18.5, cut, + 80
                                   .u16(kMenuWindow + 0x38, rows == 0 ? 117 : 172)
                                   .u8(kMenuList + 0x13, 0)
                                   .u8(kMenuList + 0x15, 1)));
        EXPECT_EQ(only(0x48D0C0, 9)[0].args[0], text_at(979));
        EXPECT_EQ(only(0x48D0C0, 9)[0].args[7], 7u);
        EXPECT_EQ(only(0x4ECFB0, 5), (std::vector<Logged>{{0x4ECFB0, kMenuList, {0, f32(203.0f), 1, 1, 12}}}));
        EXPECT_EQ(only(0x4ED8A0, 2)[0].args, (std::vector<std::uint32_t>{f32(100.0f), f32(51.25f)}));
        EXPECT_EQ(only(0x4ED880, 1)[0].args[0], f32(17.0f));
        EXPECT_EQ(only(0x4ED8C0, 1)[0].args[0], 13u);
        EXPECT_EQ(only(0x440EA0, 2)[0].args, (std::vector<std::uint32_t>{4, 661}));
    }
    f.calls.clear();
    f.put8(kStepFlag, 1);
    f.put32(kStepWord, 2);  // the LAN step's flag and word, which a suspend leaves
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E0920, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the suspend only calls";
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x4EDA60, slot(kWindowSlot, 4), 0x4EDC80, 0x4EDC80}));
    EXPECT_EQ(ecx_of(0x4EDC80), (std::vector<std::uint32_t>{kScreen + 0x70, kScreen + 0xFC}));
}

// ---- Name keyboard screen ------------------------------------------------------------------

TEST_F(LobbyQueryBulk, NameKeyboardScreenBuildsNoKindAndTearsDownInReverse) {
    const std::uint32_t obj = heap_object(8368);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E5590, obj, {});
    // The class's table and the members' records; +0x08 keeps what the
    // allocation left there (the UI resources' constructor writes nothing here).
    test_support::GuestWrites records;
    records.u32(obj, 0x5CDD9C);
    widget_built(records, obj + 0x224, kTextTable);
    list_built(records, obj + 0x6B0);
    window_built(records, obj + 0x6F0);
    widget_built(records, obj + 0x19A4, kKeyboardTable);
    EXPECT_TRUE(diff.wrote(records));
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> built;
    for (const PcRaceCall& c : f.calls) built.push_back({c.address, c.ecx - obj});
    EXPECT_EQ(built, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                         {0x48F480, 0}, {0x465160, 0x34}, {0x465160, 0xD4}, {0x465160, 0x174}, {0x48E590, 0x224},
                         {0x4ED950, 0x6B0}, {0x48C490, 0x6F0}, {0x468E40, 0x19A4}}));
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4E5700, obj, {1});
    EXPECT_EQ(r.eax, obj);
    // The screen, the keyboard, the window and the text widget left bare
    // widgets; the list and the resources only reset by their stand-ins.
    test_support::GuestWrites undone_w;
    widget_destroyed(undone_w, obj);
    widget_destroyed(undone_w, obj + 0x19A4);
    window_destroyed(undone_w, obj + 0x6F0);
    widget_destroyed(undone_w, obj + 0x224);
    EXPECT_TRUE(diff.wrote(undone_w));
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> undone;
    for (const PcRaceCall& c : f.calls)
        if (c.ecx - obj < 0x19A4 || c.address == 0x468F20 || c.address == kFree) undone.push_back({c.address, c.ecx - obj});
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(undone.front(), (std::pair<std::uint32_t, std::uint32_t>{0x468F20, 0x19A4}));  // the keyboard first
    undone.erase(undone.begin());
    undone.pop_back();  // the free
    EXPECT_EQ(undone, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                          {0x4EDAB0, 0x6B0}, {0x465250, 0x174}, {0x465250, 0xD4}, {0x465250, 0x34}}));
    EXPECT_EQ(only(kFree, 1), (std::vector<Logged>{{kFree, f.calls.back().ecx, {obj}}}));
}

// ---- Query answer menu --------------------------------------------------------------------

constexpr std::uint32_t kAnswerWindow = kScreen + 0x34, kChoices = kScreen + 0x12EC;

TEST_F(LobbyQueryBulk, QueryAnswerInitSlidesTheWindowInWithFiveAnswers) {
    f.put32(kAnswerWindow, kWindowTable);
    f.put8(kScreen + 0x12E4, 1);
    f.put32(kScreen + 0x1764, 3);
    for (std::uint32_t a : {0x69A8C8u, 0x69A8CCu, 0x69A8D0u, 0x69A8D4u, 0x69A8D8u}) f.put32(a, a);
    f.put32(kScreen + 0x12E8, 4);  // the result word, which the init leaves
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4E5800, kScreen, {}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u8(kScreen + 0x12E4, 0).u32(kScreen + 0x1764, 0).u32(kScreen + 4, 33)));
    EXPECT_EQ(only(0x48D0C0, 9), (std::vector<Logged>{{0x48D0C0, kAnswerWindow,
                                                       {text_at(927), kNoText, 0, 0x69A8C8, 0x69A8D0, 0x69A8D4,
                                                        0x69A8D8, 11, 0}}}));
    EXPECT_EQ(only(0x48CB00, 3), (std::vector<Logged>{{0x48CB00, kAnswerWindow, {0x69A8CC, 0x69A8D0, f32(0.15f)}}}));
    EXPECT_EQ(only(0x48D970, 8), (std::vector<Logged>{{0x48D970, kChoices, {0x69A838, 1, 10, 9, 0, 96, 0, 0}}}));
    std::vector<std::uint32_t> entries;
    for (const Logged& l : only(0x48E390, 1)) entries.push_back(l.args[0]);
    EXPECT_EQ(entries, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
}

TEST_F(LobbyQueryBulk, QueryAnswerControlCases) {
    const struct {
        const char* what;
        std::uint8_t busy;
        std::uint32_t code, entry;
        std::uint32_t next;  // +4 after the frame (0: untouched)
        bool done;
        std::vector<std::uint32_t> calls;  // of interest
    } cases[] = {
        {"sliding: no input", 1, 0, 0, 0, false, {}},
        {"entry 0 answers yes", 0, 0, 0, 33, true, {kInput}},
        {"entry 1 answers no", 0, 0, 1, 33, true, {kInput}},
        {"entry 2 shows the query", 0, 0, 2, 33, true, {kInput, kPrint, kStrncpy, 0x4459F0}},
        {"entry 3 only closes", 0, 0, 3, 33, true, {kInput}},
        {"entry 4 opens the query text", 0, 0, 4, 42, true, {kInput, 0x4E5B10}},
        {"entry 9 closes too", 0, 0, 9, 33, true, {kInput}},
        {"cancel", 0, 1, 4, 33, true, {kInput}},
        {"up", 0, 2, 1, 0, false, {kInput, 0x48DC10}},
        {"down", 0, 4, 1, 0, false, {kInput, 0x48DC60}},
        {"left changes nothing", 0, 3, 1, 0, false, {kInput}},
        {"right changes nothing", 0, 5, 1, 0, false, {kInput}},
    };
    // The lobby query 0x988F40, whose answer 0x434C60 runs within the set.
    constexpr std::uint32_t kQuery = 0x988F40, kQueryState = kQuery + 0x16D0, kQueryTarget = kQuery + 0x16B8,
                            kQueryAnswer = kQuery + 0x16C4, kQueryQuiet = kQuery + 0x16CD, kQueryWait = kQuery + 0x16DC;
    f.block(kQuery, 0x1800);
    f.put32(kQuery + 992, 0x0A0B0C0D);  // the asking peer's identity pair, which an answer addresses
    f.put32(kQuery + 996, 0x01020304);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        f.put32(kQueryState, 7);
        // The query's event and its request fields as another answer left them.
        f.put32(kQuery + 4, 0x11);
        f.put32(kQuery + 8, 0x22);
        f.put32(kQuery + 12, 0x33);
        f.put32(kQueryTarget, 0xA5A5A5A5);
        f.put32(kQueryTarget + 4, 0xA5A5A5A5);
        f.put32(kQueryAnswer, 0xA5A5A5A5);
        f.put8(kQueryQuiet, 0xA5);
        f.put32(kQueryWait, 0xA5A5A5A5);
        f.put32(kScreen + 0x1764, 0xA5A5A5A5);  // the cursor copy
        message_board();
        f.put32(kScreen, 0x5CDDB4);
        f.put32(kAnswerWindow, kWindowTable);
        f.put32(kScreen + 4, 0);
        f.put8(kScreen + 0x12E4, 0);
        f.put32(kScreen + 0x12E8, 0);
        f.put8(kAnswerWindow + 0x12A4, c.busy);
        f.put32(kChoices, c.entry);
        f.put32(kReturnTo, 0);
        put(kQueryName, "who goes there?");
        put(text_at(1068), "Query: %s");
        actions = {c.code};
        auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E58D0, kScreen, {}).eax, 0u);
        // A confirm or cancel: the next screen, the done byte and the result
        // 4; an answer posts the query's request (kind 4 for yes, 3 for no, the
        // asker's pair, the answer, its event started); entry 2 the message;
        // entry 4 the return word; a move the cursor copy.
        test_support::GuestWrites w;
        if (c.done) w.u32(kScreen + 4, c.next).u8(kScreen + 0x12E4, 1).u32(kScreen + 0x12E8, 4);
        const bool confirm = c.code == 0 && c.busy == 0;
        if (confirm && c.entry <= 1) {
            w.u32(kQueryState, c.entry == 0 ? 4 : 3).u32(kQueryTarget, 0x0A0B0C0D).u32(kQueryTarget + 4, 0x01020304);
            w.u8(kQueryQuiet, 0).u32(kQueryAnswer, c.entry == 0 ? 1 : 0).u32(kQueryWait, 0);
            w.u32(kQuery + 4, 1).u32(kQuery + 8, 0).u32(kQuery + 12, 0xFFFFFFFF);
        }
        if (confirm && c.entry == 2) message_posted(w, 15, "Query: who goes there?", 0xFFFFFFFF, 10);
        if (confirm && c.entry == 4) w.u32(kReturnTo, 41);
        if (c.code == 2 || c.code == 4) w.u32(kScreen + 0x1764, c.entry);
        EXPECT_TRUE(diff.wrote(w));
        std::vector<std::uint32_t> seen;
        for (std::uint32_t a : steps())
            if (a != slot(kWindowSlot, 2)) seen.push_back(a);
        EXPECT_EQ(seen, c.calls);
        if (c.entry == 2 && c.code == 0) { EXPECT_EQ(only(0x4459F0, 1), (std::vector<Logged>{{0x4459F0, kOwner, {0}}})); }
        if (c.code == 2 || c.code == 4) {
            EXPECT_EQ(only(c.code == 2 ? 0x48DC10 : 0x48DC60, 1)[0], (Logged{c.code == 2 ? 0x48DC10u : 0x48DC60u, kChoices, {1}}));
        }
        if (!c.done) continue;
        // The result comes the next frame, once; the done byte goes with it.
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E58D0, kScreen, {}).eax, 4u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x12E4, 0))) << "the result word kept";
        EXPECT_TRUE(only(kInput, 1).empty());
    }
}

TEST_F(LobbyQueryBulk, QueryAnswerShowsALongQueryInsideItsBuffer) {
    for (std::uint32_t n : {200u, 245u, 246u, 247u, 600u}) {
        SCOPED_TRACE(n);
        f.calls.clear();
        f.put32(kScreen, 0x5CDDB4);
        f.put32(kAnswerWindow, kWindowTable);
        f.put8(kScreen + 0x12E4, 0);
        f.put32(kChoices, 2);
        put(text_at(1068), "Query: %s!");
        put(kQueryName, std::string(n, 'q'));
        f.put32(kScreen + 4, 0);
        f.put32(kScreen + 0x12E8, 0);
        message_board();
        actions = {0};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E58D0, kScreen, {}).eax, 0u);
        // The message cut to 255 characters, the rest of the record zero:
        // nothing of the format's buffer spills past it.
        const std::string whole = "Query: " + std::string(n, 'q') + "!";
        test_support::GuestWrites w;
        w.u32(kScreen + 4, 33).u8(kScreen + 0x12E4, 1).u32(kScreen + 0x12E8, 4);
        message_posted(w, 15, whole.substr(0, 255), 0xFFFFFFFF, 10);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(kPrint, 2)[0].args[1], 255u);
    }
}

TEST_F(LobbyQueryBulk, QueryAnswerDisplaySuspendAndTeardown) {
    const struct {
        std::uint8_t busy, done;
        bool list;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(kAnswerWindow, kWindowTable);
        f.put8(kAnswerWindow + 0x12A4, c.busy);
        f.put8(kScreen + 0x12E4, c.done);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4E5A90, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        std::vector<std::uint32_t> want = {slot(kWindowSlot, 3)};
        if (c.list) want.push_back(0x48DDA0);
        EXPECT_EQ(steps(), want);
    }
    f.calls.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E5AD0, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the suspend only calls";
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x48E440, slot(kWindowSlot, 4)}));
}

// ---- Query text screen, the eight-row choice screen ------------------------------------------

constexpr std::uint32_t kQueryWindow = kScreen + 0x34, kRows = kScreen + 0x12EC, kHighlights = kScreen + 0x17EC,
                        kMessage = kScreen + 0x1CEC, kQueryEnd = kScreen + 7660;

TEST_F(LobbyQueryBulk, QueryTextMessageStaysWithin254Characters) {
    const struct {
        std::string opening, separator, query, message;
    } cases[] = {
        {std::string(20, 'o'), ":", std::string(300, 'q'), std::string(20, 'o') + ":" + std::string(233, 'q')},
        {"Query", ": ", "", "Query:"},        // only the separator's first character
        {"Query", ":", "hello", "Query:hello"},
        {"", "", "abc", "abc"},
        {std::string(254, 'o'), ":", "q", std::string(254, 'o') + ":"},
        {std::string(255, 'o'), ":", "q", std::string(255, 'o')},  // no room for the separator
        {std::string(400, 'o'), ":", "q", std::string(255, 'o')},  // a damaged table text is cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.size());
        f.calls.clear();
        f.write(kQueryEnd, std::vector<std::uint8_t>(64, 0xEE));
        f.write(kMessage, std::vector<std::uint8_t>(256, 0x11));
        f.put32(kQueryWindow, kWindowTable);
        f.put32(kScreen + 0x12E4, 0xA5A5A501);  // the done byte set, the bytes behind it too
        f.put32(kScreen + 4, 0);
        f.put32(kSelected, 0xFFFFFFFF);
        put(text_at(830), c.opening);
        put(0x62646C, c.separator);
        put(kQueryName, c.query);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E5C70, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // The message zero-padded over its 256 bytes and nothing past them,
        // the done byte, the next screen and the screen word.
        std::vector<std::uint8_t> message(c.message.begin(), c.message.end());
        message.resize(256, 0);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .bytes(kMessage, message)
                                   .u8(kScreen + 0x12E4, 0)
                                   .u32(kScreen + 4, 33)
                                   .u32(kSelected, 0)));
        const auto open = only(0x48D0C0, 9);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].args[0], text_at(926));
        EXPECT_EQ(open[0].args[1], kMessage);
        EXPECT_EQ(open[0].args[7], 9u);
    }
}

TEST_F(LobbyQueryBulk, QueryTextBuildsAndTearsDownItsTwoArrays) {
    const std::uint32_t obj = heap_object(7660);
    f.put32(kSelected, 5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E5B20, obj, {});
    // The table, the kind, the window's record and the done byte; the
    // arrays are the iterator's; no row selected.
    test_support::GuestWrites records;
    records.u32(obj, 0x5CDEF0).u32(obj + 8, 42).u8(obj + 0x12E4, 0).u32(kSelected, 0xFFFFFFFF);
    window_built(records, obj + 0x34);
    EXPECT_TRUE(diff.wrote(records));
    const auto made = only(0x5816BD, 5);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].args, (std::vector<std::uint32_t>{obj + 0x12EC, 160, 8, 0x465160, 0x465250}));
    EXPECT_EQ(made[1].args, (std::vector<std::uint32_t>{obj + 0x17EC, 160, 8, 0x465160, 0x465250}));
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4E5E20, obj, {0}).eax, obj);
    test_support::GuestWrites undone_w;
    widget_destroyed(undone_w, obj);
    window_destroyed(undone_w, obj + 0x34);
    EXPECT_TRUE(diff.wrote(undone_w));
    const auto undone = only(0x58165D, 4);
    ASSERT_EQ(undone.size(), 2u);
    EXPECT_EQ(undone[0].args, (std::vector<std::uint32_t>{obj + 0x17EC, 160, 8, 0x465250}));  // the second first
    EXPECT_EQ(undone[1].args, (std::vector<std::uint32_t>{obj + 0x12EC, 160, 8, 0x465250}));
    EXPECT_TRUE(only(kFree, 1).empty());
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
}

class EightRowBulk : public LobbyQueryBulk {
protected:
    void SetUp() override {
        LobbyQueryBulk::SetUp();
        f.put32(kScreen, 0x5CDEF0);
        f.put32(kQueryWindow, kWindowTable);
        f.put32(0x69AF84, f32(-60.0f));
        for (std::uint32_t d = 0; d < 24; ++d) {
            f.put32(0x5CDDD0 + 12 * d, 0x440100 + d);
            f.put32(0x5CDDD0 + 12 * d + 4, d);
            f.put32(0x5CDDD0 + 12 * d + 8, 2 * d);
        }
        for (std::uint32_t i = 0; i < 8; ++i) {
            f.put32(kRows + 160 * i + 8, 0xFFFFFFFF);
            f.put32(kHighlights + 160 * i + 8, 0xFFFFFFFF);
        }
    }
    // The configure words of one record, per call.
    std::vector<std::vector<std::uint32_t>> configures(std::uint32_t resource) const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const Logged& l : only(0x465860, 11))
            if (l.ecx == resource) out.push_back(l.args);
        return out;
    }
};

TEST_F(EightRowBulk, RowsAndHighlightsFollowTheSelectedRow) {
    f.put32(kSelected, 2);
    f.put32(kRows + 160 * 3 + 8, 7);  // row 3's sprite still plays
    ready = 0;
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the sprites are configured by their calls";
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const float y = -60.0f + 16.0f * static_cast<float>(i);
        const auto row = configures(kRows + 160 * i);
        if (i == 3) {
            EXPECT_TRUE(row.empty());
        } else {
            ASSERT_EQ(row.size(), 1u);
            EXPECT_EQ(row[0], (std::vector<std::uint32_t>{0x440100 + 16 + i, 16 + i, 2 * (16 + i), 14, 1, 0, f32(y),
                                                          f32(1.0f), f32(1.0f), f32(1.0f), 0}));
        }
        const auto mark = configures(kHighlights + 160 * i);
        ASSERT_EQ(mark.size(), 1u);
        const std::uint32_t d = i == 2 ? 12 : 11;
        EXPECT_EQ(mark[0], (std::vector<std::uint32_t>{0x440100 + d, d, 2 * d, 13, 1, 0, f32(y), f32(1.0f),
                                                       f32(1.0f), f32(1.0f), 0}));
    }
    // Once the row's sprite has played out it is configured afresh.
    f.calls.clear();
    ready = 1;
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E5E40, kScreen, {});
    EXPECT_EQ(configures(kRows + 160 * 3).size(), 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(EightRowBulk, MovesWrapAroundTheEightRows) {
    const struct {
        std::uint32_t from, code, to;
    } cases[] = {{0, 2, 7}, {7, 4, 0}, {3, 2, 2}, {3, 4, 4}, {6, 4, 7}, {1, 2, 0}, {3, 3, 3}, {3, 5, 3}, {3, 12, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " code " << c.code);
        f.put32(kSelected, c.from);
        f.put32(kScreen + 0x12E8, 4);  // the result word, which a move leaves
        actions = {c.code};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 0u);
        test_support::GuestWrites w;
        if (c.to != c.from) w.u32(kSelected, c.to);
        EXPECT_TRUE(diff.wrote(w)) << "the done byte kept";
    }
}

TEST_F(EightRowBulk, DecideAndCancelCloseTowardsTheirScreens) {
    const struct {
        std::uint32_t selected, code, format, next;
    } cases[] = {{0, 0, 973, 46}, {1, 0, 973, 46}, {2, 0, 1118, 46}, {7, 0, 1118, 46}, {4, 1, 0, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " code " << c.code);
        f.calls.clear();
        f.put8(kScreen + 0x12E4, 0);
        f.put8(kQueryWindow + 0x12A4, 0);
        f.put32(kSelected, c.selected);
        f.put32(kReturnTo, 32);
        put(text_at(973), "few %s");
        put(text_at(1118), "many %s");
        put(kQueryName, "Host9");
        f.put32(kScreen + 4, 0);
        f.put32(kScreen + 0x12E8, 0);
        message_board();
        actions = {c.code};
        auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 0u);
        // The done byte, the next screen and the result 4; a decide posts
        // the message with the screen to return to as its id.
        test_support::GuestWrites w;
        w.u8(kScreen + 0x12E4, 1).u32(kScreen + 4, c.next).u32(kScreen + 0x12E8, 4);
        if (c.code == 0) message_posted(w, 12, std::string(c.format == 973 ? "few " : "many ") + "Host9", 32, 13);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(0x48CB00, 3).back().args[2], f32(0.15f));
        if (c.code != 0) { EXPECT_TRUE(only(kPrint, 1).empty()); }
        // Sliding out: 0; at rest: 4 on every tick until the suspend, none
        // of them writing.
        f.put8(kQueryWindow + 0x12A4, 1);
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        f.put8(kQueryWindow + 0x12A4, 0);
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 4u);
        EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 4u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4E5D70, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x12E4, 0)));
        EXPECT_EQ(ecx_of(0x465250).size(), 16u);
        EXPECT_EQ(f.calls.back().address, slot(kWindowSlot, 4));
    }
}

TEST_F(EightRowBulk, DecideKeepsALongNameInsideItsBuffer) {
    for (std::uint32_t n : {100u, 250u, 251u, 252u, 1000u}) {
        SCOPED_TRACE(n);
        f.put8(kScreen + 0x12E4, 0);
        f.put8(kQueryWindow + 0x12A4, 0);
        f.put32(kSelected, 3);
        put(text_at(1118), "many %s");
        put(kQueryName, std::string(n, 'n'));
        f.put32(kReturnTo, 0);
        f.put32(kScreen + 4, 0);
        f.put32(kScreen + 0x12E8, 0);
        message_board();
        actions = {0};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E5E40, kScreen, {}).eax, 0u);
        test_support::GuestWrites w;
        w.u8(kScreen + 0x12E4, 1).u32(kScreen + 4, 46).u32(kScreen + 0x12E8, 4);
        message_posted(w, 12, ("many " + std::string(n, 'n')).substr(0, 255), 0, 13);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(EightRowBulk, DisplayAnswersTheWindowsRestAndTheWordReaderItsWord) {
    for (std::uint8_t busy : {0, 1}) {
        f.calls.clear();
        f.put8(kQueryWindow + 0x12A4, busy);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E5D50, kScreen, {}).eax, busy ? 0u : 1u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(steps(), (std::vector<std::uint32_t>{slot(kWindowSlot, 3)}));
    }
    f.put32(0x830D54, 0xABCD1234);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x563B10, 0x830D48, {}).eax, 0xABCD1234u);
    EXPECT_EQ(f.run(0x563B10, kScreen, {}).eax, f.u32(kScreen + 12));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the reader only reads";
}

TEST_F(LobbyQueryBulk, LicenceScreenObjectBuildsAndTearsDownInReverse) {
    const std::uint32_t obj = heap_object(6984);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E60C0, obj, {});
    // The table and the text widget's and window's records; the next-screen
    // and kind words keep what the allocation left.
    test_support::GuestWrites records;
    records.u32(obj, 0x5CDF08);
    widget_built(records, obj + 1012, kTextTable);
    window_built(records, obj + 2176);
    EXPECT_TRUE(diff.wrote(records));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> built;
    for (const PcRaceCall& c : f.calls)
        built.push_back({c.address, c.address == 0x5816BD ? c.args[0] - obj : c.ecx - obj});
    EXPECT_EQ(built, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                         {0x48F480, 0}, {0x465160, 52}, {0x5816BD, 212}, {0x465160, 852}, {0x48E590, 1012},
                         {0x48C490, 2176}}));
    for (std::uint32_t flags : {0u, 1u}) {
        f.calls.clear();
        f.put32(obj, 0x5CDF08);
        f.put32(obj + 1012, kTextTable);
        f.put32(obj + 2176, kWindowTable);
        for (std::uint32_t o : kWindowTexts) f.put32(obj + 2176 + o, kTextTable);
        const auto undone_diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E6200, obj, {flags}).eax, obj);
        test_support::GuestWrites undone_w;
        widget_destroyed(undone_w, obj);
        widget_destroyed(undone_w, obj + 1012);
        window_destroyed(undone_w, obj + 2176);
        EXPECT_TRUE(undone_diff.wrote(undone_w));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> undone;
        for (const PcRaceCall& c : f.calls)
            if (c.address != kFree) undone.push_back({c.address, c.address == 0x58165D ? c.args[0] - obj : c.ecx - obj});
        EXPECT_EQ(undone, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                              {0x465250, 852}, {0x58165D, 212}, {0x465250, 52}}));
        EXPECT_EQ(only(kFree, 1).size(), flags);
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
    }
}

// ---- Made by their factories, driven through their vtables -------------------------------------

TEST_F(LobbyQueryBulk, EachClassFromItsFactoryThroughItsSlots) {
    struct Rig {
        TranslatedFixture* f;
        platform::GuestHeap* heap;
        std::vector<std::uint32_t> sizes;
        void (*record)(test_support::GuestWrites&, std::uint32_t) = nullptr;
    } rig{&f, &heap, {}};
    driving::PcFactoryServices services;
    services.user = &rig;
    services.allocate = [](void* user, std::uint32_t, std::uint32_t size) {
        auto& r = *static_cast<Rig*>(user);
        r.sizes.push_back(size);
        const std::uint32_t a = r.heap->alloc(size);
        for (std::uint32_t i = 0; i < size; ++i) r.f->put8(a + i, 0xCD);
        return a;
    };
    // Each constructor's whole difference over the allocation's 0xCD bytes:
    // the record its class builds, members as the rig's constructors and
    // the row's array iterator leave them.
    services.construct = [](void* user, std::uint32_t constructor, std::uint32_t handle) {
        auto& r = *static_cast<Rig*>(user);
        const auto diff = test_support::GuestDiff::writable(r.f->memory);
        const std::uint32_t eax = r.f->run(constructor, handle, {}).eax;
        test_support::GuestWrites w;
        r.record(w, handle);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << constructor;
        return eax;
    };
    // The array iterators as the guest runtime runs them: the element
    // routine on each element, first to last or last to first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> elements;  // (routine, element)
    f.stand_in(0x5816BD, 20, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        for (std::uint32_t i = 0; i < c.args[2]; ++i) {
            elements.push_back({c.args[3], c.args[0] + c.args[1] * i});
            fx.put32(c.args[0] + c.args[1] * i + 8, 0xFFFFFFFF);  // the UI resource's constructor: no handle
        }
        return 0u;
    });
    f.stand_in(0x58165D, 16, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        for (std::uint32_t i = c.args[2]; i-- > 0;) {
            elements.push_back({c.args[3], c.args[0] + c.args[1] * i});
            fx.put32(c.args[0] + c.args[1] * i + 8, 0xFFFFFFFF);
        }
        return 0u;
    });
    f.stand_in(kFree, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
        heap.free(c.args[0]);
        return 0u;
    });
    f.stand_in(0x4164D0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    put(text_at(830), "Query from");
    put(0x62646C, ": ");
    put(kQueryName, "Peer");
    const struct {
        std::uint32_t (*factory)(const driving::PcFactoryServices&);
        std::uint32_t size, vtable, kind;  // kind 0: none stored
        std::vector<std::uint32_t> script;  // the input codes of the control frames
        std::vector<std::uint32_t> results;
        std::uint32_t elements;  // array elements built and taken down
        void (*record)(test_support::GuestWrites&, std::uint32_t);  // what the constructor writes
    } kinds[] = {
        {driving::object_factory_441ff0, 10012, 0x5CDADC, 29, {}, {}, 0,
         [](test_support::GuestWrites& w, std::uint32_t o) {
             // The name list, its count, the main window; the box's list
             // and window; the leaving byte and the word 2.
             w.u32(o, 0x5CDADC).u32(o + 8, 29);
             list_built(w, o + 0x34);
             w.u32(o + 0x70, 0);
             window_built(w, o + 0x74);
             list_built(w, o + 0x1324);
             window_built(w, o + 0x1360);
             w.u8(o + 0x2710, 0).u32(o + 0x2714, 2);
         }},
        {driving::object_factory_442050, 7016, 0x5CDB44, 30, {1, 12}, {0, 4}, 7,
         [](test_support::GuestWrites& w, std::uint32_t o) {
             // The count, the list, the keyboard and the window; the labels'
             // constructor writes nothing; the four flags and the login step 2.
             w.u32(o, 0x5CDB44).u32(o + 8, 30).u32(o + 0x34, 0);
             list_built(w, o + 0x38);
             widget_built(w, o + 0x74, kKeyboardTable);
             window_built(w, o + 0x780);
             w.u8(o + 0x1B61, 0).u8(o + 0x1B62, 0).u8(o + 0x1B63, 0).u32(o + 0x1B64, 2);
         }},
        {driving::object_factory_4420b0, 5188, 0x5CDB60, 31, {4}, {0}, 0,
         [](test_support::GuestWrites& w, std::uint32_t o) {
             // The list, the word +0x188, the window, the step flag and word 2.
             w.u32(o, 0x5CDB60).u32(o + 8, 31);
             list_built(w, o + 0x34);
             w.u32(o + 0x188, 0);
             window_built(w, o + 0x18C);
             w.u8(o + 0x143C, 0).u32(o + 0x1440, 2);
         }},
        {driving::object_factory_442230, 8368, 0x5CDD9C, 0, {}, {}, 7,  // the keyboard's seven pages
         [](test_support::GuestWrites& w, std::uint32_t o) {
             w.u32(o, 0x5CDD9C);
             widget_built(w, o + 0x224, kTextTable);
             list_built(w, o + 0x6B0);
             window_built(w, o + 0x6F0);
             widget_built(w, o + 0x19A4, kKeyboardTable);
         }},
        {driving::object_factory_442290, 5992, 0x5CDDB4, 41, {1}, {0, 4}, 0,
         [](test_support::GuestWrites& w, std::uint32_t o) {
             // The window and the choice list's 1,144 zero bytes.
             w.u32(o, 0x5CDDB4).u32(o + 8, 41);
             window_built(w, o + 0x34);
             w.bytes(o + 0x12EC, std::vector<std::uint8_t>(1144, 0));
         }},
        {driving::object_factory_4422f0, 7660, 0x5CDEF0, 42, {4, 1}, {0, 0, 4}, 32,
         [](test_support::GuestWrites& w, std::uint32_t o) {
             // The window, both arrays' resources without a handle, the done
             // byte and no row selected.
             w.u32(o, 0x5CDEF0).u32(o + 8, 42).u8(o + 0x12E4, 0).u32(kSelected, 0xFFFFFFFF);
             window_built(w, o + 0x34);
             for (std::uint32_t i = 0; i < 16; ++i) w.u32(o + 0x12EC + 160 * i + 8, 0xFFFFFFFF);
         }},
        {driving::object_factory_442350, 6984, 0x5CDF08, 0, {}, {}, 8,
         [](test_support::GuestWrites& w, std::uint32_t o) {
             // The array's four resources without a handle, the text widget
             // and the window.
             w.u32(o, 0x5CDF08);
             for (std::uint32_t i = 0; i < 4; ++i) w.u32(o + 212 + 160 * i + 8, 0xFFFFFFFF);
             widget_built(w, o + 1012, kTextTable);
             window_built(w, o + 2176);
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.vtable);
        f.calls.clear();
        elements.clear();
        rig.record = k.record;
        const std::uint32_t obj = k.factory(services);
        ASSERT_NE(obj, 0u);
        EXPECT_EQ(rig.sizes.back(), k.size);
        EXPECT_EQ(f.u32(obj), k.vtable);
        EXPECT_EQ(f.u32(obj + 8), k.kind == 0 ? 0xCDCDCDCDu : k.kind);
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
        const ClassTable* table = nullptr;
        for (const ClassTable& t : kClasses)
            if (t.vtable == k.vtable) table = &t;
        ASSERT_NE(table, nullptr);
        auto slot_run = [&](std::uint32_t n, std::vector<std::uint32_t> args = {}) {
            return f.run(f.u32(f.u32(obj) + 4 * n), obj, args);
        };
        if (table->slots[1] != 0) { EXPECT_EQ(slot_run(1).eax & 0xFF, 1u); }
        actions = k.script;
        for (std::size_t i = 0; i < k.results.size(); ++i) EXPECT_EQ(slot_run(2).eax, k.results[i]) << "frame " << i;
        EXPECT_TRUE(actions.empty());
        if (table->slots[3] != 0) slot_run(3);
        if (table->slots[4] != 0) slot_run(4);
        f.calls.clear();
        const auto r = slot_run(0, {1});
        EXPECT_EQ(r.eax, obj);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
        EXPECT_EQ(only(kFree, 1), (std::vector<Logged>{{kFree, f.calls.back().ecx, {obj}}}));
        EXPECT_EQ(elements.size(), k.elements);
        EXPECT_EQ(heap.size_of(obj), 0u);  // freed once: the heap no longer holds it
    }
    // The query text screen's frames: down to row 1, then cancel back to
    // the screen whose kind the answer menu left in the return word.
    EXPECT_EQ(f.u32(kSelected), 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
