// The message box's kinds table, driven as the frontend drives the box
// (its factory, then its slots: init, control, display) with the frontend
// base's input query reading this frame's pad: the native rows in this
// process, and in a child the translations that VLR_NET_TR names, the box's
// init, frame step, display, suspension, destruction, close readiness,
// leave, cancel and answer. Both give one table: the answer of each kind's
// first item, of its second and of back, the follow-on word and the
// lobby's state after each, the sounds, and up and down on a long text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_window.h"
#include "screen_rig.h"

namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;
using velora::platform::native_frontend_lists;

constexpr u32 kWindow = 0x70;
constexpr u32 kKind = 0x65E00C, kText = 0x65D00C, kFirstLine = 0x65E018, kMoreBelow = 0x65E014;
// The session gate byte the lobby's state routine sets: the kinds here set
// the lobby's state word alone and leave it as it was.
constexpr u32 kGate = 0x7D68D4;
constexpr u32 kConfirmPad = 0x1, kBackPad = 0x8, kUpPad = 0x400, kDownPad = 0x800;

struct Kind {
    u32 kind;
    u32 first, first_next, first_state;
    u32 cancel, cancel_next, cancel_state;
};

// The kinds whose answers stay within the box, the lobby word and the
// lobby's query (those that start or leave a session are the session
// tests' own). Lobby state 9 is the test's: untouched.
const Kind kKinds[] = {
    {0, 2, 0, 25, 2, 0, 25},    {2, 2, 0, 9, 2, 0, 9},      {4, 0, 0, 9, 2, 0, 9},     {12, 0, 0, 9, 2, 0, 9},
    {13, 0, 0, 9, 2, 0, 9},     {15, 0, 0, 9, 4, 33, 9},    {16, 0, 0, 9, 2, 0, 9},    {18, 0, 0, 9, 2, 0, 9},
    {19, 2, 0, 25, 4, 33, 9},   {21, 0, 0, 9, 2, 0, 9},     {22, 2, 0, 9, 2, 0, 9},    {23, 2, 0, 9, 2, 0, 9},
    {24, 2, 0, 9, 2, 0, 9},     {28, 2, 0, 9, 2, 0, 9},     {29, 4, 32, 9, 4, 32, 9},  {30, 2, 0, 9, 2, 0, 9},
    {31, 0, 0, 9, 2, 0, 9},     {77, 0, 0, 9, 2, 0, 9},
    // A kind below 0: the init compares it with its sign (two items), the
    // answers without (above 30: no action).
    {0xC4000003, 0, 0, 9, 2, 0, 9},
};

struct Rig : ScreenRig {
    u32 box = 0;
    std::string faults;

    void fault(const std::string& what) { faults += what + "\n"; }
    u32 slot(u32 number) {
        u32 out = 0xCDCDCDCD;
        if (native_network_screen_slot(context(), box, number, out) != 1)
            fault("slot " + std::to_string(number) + ": " + native_network_stats().last_fault);
        return out;
    }
    // A box opened on the message request (a short text unless `long_text`).
    bool open(u32 kind, bool long_text) {
        std::memset(m.at(kText, 4096, true), 0, 4096);
        std::memset(m.at(kText, long_text ? 1500 : 12, true), 'm', long_text ? 1500 : 12);
        m.put32(kKind, kind);
        m.put32(0x65E010, 5);
        m.put32(0x65D008, 0);
        // The pending query kind 19 answers, its received record named.
        m.put32(0x830D48, block(64));
        box = native_network_screen_create(context(), 0x441C90);
        if (box == 0) {
            fault("no box: " + native_network_stats().last_fault);
            return false;
        }
        const u32 table = block(32);
        const u32 slots[] = {0x492B70, 0x4927B0, 0x492B90, 0x492FB0, 0x492B50, 0x48F5F0};
        for (u32 i = 0; i < 6; ++i) m.put32(table + 4 * i, slots[i]);
        m.put32(box, table);
        if ((slot(4) & 0xFF) != 1) fault("init did not answer 1");
        return true;
    }
    // One frame: the control with this frame's pad, then the display.
    u32 frame(u32 buttons) {
        velora::platform::FrontendInputSnapshot& pad = context().frontend.event.input;
        pad = {};
        pad.buttons = buttons;
        m.put32(box + 4, 0);
        m.put32(kLobbyState, 9);
        m.put8(kGate, 0);
        const u32 answer = slot(8);
        pad = {};
        slot(12);
        return answer;
    }
    void close() {
        slot(16);
        slot(0);
    }
};

void expect(Rig& r, const std::string& at, const char* what, u32 want, u32 got) {
    if (want != got) r.fault(at + ": " + what + " " + std::to_string(got) + ", expected " + std::to_string(want));
}

void run_table() {
    for (const Kind& c : kKinds) {
        std::string faults;
        {
            Rig r;
            const std::string at = "kind " + std::to_string(c.kind);
            if (r.open(c.kind, false)) {
                const u32 items = r.m.u32(r.box + 0x34 + 4);
                expect(r, at, "items", static_cast<std::int32_t>(c.kind) < 24 ? 2 : 1, items);
                // The window grows by 30 for the two-answer kinds, by 12 for one.
                expect(r, at, "the window's extra height", static_cast<std::int32_t>(c.kind) < 24 ? 30 : 12,
                       r.m.u32(r.box + kWindow + 0x12A8));
                expect(r, at, "selected", c.kind == 13 ? 1 : 0, r.m.u32(r.box + 0x34));
                r.screens.sounds.clear();
                r.m.put32(r.box + 0x34, 0);
                expect(r, at, "first", c.first, r.frame(kConfirmPad));
                expect(r, at, "first's follow-on", c.first_next, r.m.u32(r.box + 4));
                expect(r, at, "first's lobby state", c.first_state, r.m.u32(kLobbyState));
                expect(r, at, "first's gate", 0, r.m.u8(kGate));
                r.m.put32(r.box + 0x34, 1);
                expect(r, at, "second", c.cancel, r.frame(kConfirmPad));
                expect(r, at, "second's follow-on", c.cancel_next, r.m.u32(r.box + 4));
                expect(r, at, "second's lobby state", c.cancel_state, r.m.u32(kLobbyState));
                expect(r, at, "second's gate", 0, r.m.u8(kGate));
                r.m.put32(r.box + 0x34, 0);
                expect(r, at, "back", c.cancel, r.frame(kBackPad));
                expect(r, at, "back's follow-on", c.cancel_next, r.m.u32(r.box + 4));
                r.m.put32(r.box + 0x34, 5);
                expect(r, at, "selection 5", 0, r.frame(kConfirmPad));
                if (r.screens.sounds != std::vector<u32>{64, 64, 0, 64}) r.fault(at + ": the sounds differ");
                r.close();
            }
            if (native_network_stats().faults != 0) r.fault(at + ": fault " + native_network_stats().last_fault);
            faults = r.faults;
        }
        if (!faults.empty()) ADD_FAILURE() << faults;
        delete context_holder();
        context_holder() = new velora::platform::NativeRuntimeContext();
    }
    // The answers' line under a long text: kinds up to 23 stand it the
    // message's left inset above the text's foot, the kinds after them by
    // another word of the image, so kind 23 lines up with kind 4 and kind
    // 24 does not.
    std::string faults;
    {
        float line[3] = {};
        const u32 kinds[3] = {4, 23, 24};
        for (int i = 0; i < 3; ++i) {
            Rig r;
            if (r.open(kinds[i], true)) {
                line[i] = r.m.f32(r.box + 88);
                r.close();
            }
            if (native_network_stats().faults != 0) r.fault("answers' line: fault " + native_network_stats().last_fault);
            faults += r.faults;
        }
        if (line[1] != line[0]) faults += "answers' line: kind 23 differs from kind 4\n";
        if (line[2] == line[0]) faults += "answers' line: kind 24 lines up with kind 4\n";
        delete context_holder();
        context_holder() = new velora::platform::NativeRuntimeContext();
    }
    // A long text: up on the first item at line 0 stays, down scrolls while
    // text lies below, up scrolls back, and with the cursor on the second
    // item the menu moves instead.
    {
        Rig r;
        if (r.open(4, true)) {
            expect(r, "long text", "more below", 1, r.m.u8(kMoreBelow));
            expect(r, "long text", "first line", 0, r.m.u32(kFirstLine));
            // The scrolled text's first line stands the game's 38 below the
            // window's top, above every caption the window draws.
            std::vector<velora::platform::FrontendGlyph>& glyphs = native_frontend_lists(context()).glyphs;
            glyphs.clear();
            // The flag is a byte: the display leaves the bytes after it.
            r.m.put8(kMoreBelow + 1, 0xA5);
            r.frame(0);
            expect(r, "long text", "the byte after the flag", 0xA5, r.m.u8(kMoreBelow + 1));
            float top = 1e9f;
            for (const velora::platform::FrontendGlyph& g : glyphs) top = std::min(top, g.y);
            const float y = r.m.f32(r.box + kWindow + velora::platform::frontend_window::kY);
            expect(r, "long text", "the text's top", static_cast<u32>(static_cast<std::int32_t>(y + 38.0f)),
                   glyphs.empty() ? 0u : static_cast<u32>(static_cast<std::int32_t>(top)));
            const struct {
                u32 buttons, line;
            } steps[] = {{kUpPad, 0}, {kDownPad, 1}, {kDownPad, 2}, {kUpPad, 1}};
            for (const auto& s : steps) {
                r.m.put8(kMoreBelow, 1);
                expect(r, "long text", "answer", 0, r.frame(s.buttons));
                expect(r, "long text", "line", s.line, r.m.u32(kFirstLine));
                expect(r, "long text", "selected", 0, r.m.u32(r.box + 0x34));
            }
            r.m.put8(kMoreBelow, 0);
            r.frame(kDownPad);
            expect(r, "long text", "line, nothing below", 1, r.m.u32(kFirstLine));
            expect(r, "long text", "selected, nothing below", 1, r.m.u32(r.box + 0x34));
            r.frame(kUpPad);
            expect(r, "long text", "line, second item", 1, r.m.u32(kFirstLine));
            expect(r, "long text", "selected, up again", 0, r.m.u32(r.box + 0x34));
            r.close();
        }
        if (native_network_stats().faults != 0) r.fault("long text: fault " + native_network_stats().last_fault);
        faults += r.faults;
    }
    // The flag says whether any line lies below, from the scroller's whole
    // count: none below, one, and 256 (a count whose low byte is 0).
    {
        Rig r;
        if (r.open(4, true)) {
            const auto lines = [&](u32 count) {
                std::memset(r.m.at(kText, 4096, true), 0, 4096);
                // Lines of one glyph, the last with no line break after it.
                for (u32 i = 0; i < count; ++i) r.m.put8(kText + 2 * i, 'm'), r.m.put8(kText + 2 * i + 1, '\n');
                r.m.put8(kText + 2 * count - 1, 0);
                r.m.put32(kFirstLine, 0);
                r.m.put8(kMoreBelow, 7);
                r.frame(0);
                return r.m.u8(kMoreBelow);
            };
            // The window's lines: the most that leave none below.
            u32 shown = 1;
            while (shown < 100 && lines(shown + 1) == 0) ++shown;
            expect(r, "lines below", "a window of a few lines", 1, shown > 1 && shown < 100 ? 1 : 0);
            for (const u32 below : {0u, 1u, 256u})
                expect(r, "lines below", std::to_string(below).c_str(), below != 0 ? 1 : 0, lines(shown + below));
            r.close();
        }
        if (native_network_stats().faults != 0) r.fault("lines below: fault " + native_network_stats().last_fault);
        faults += r.faults;
    }
    if (!faults.empty()) ADD_FAILURE() << faults;
}

TEST(LanMessageBoxCases, TheNativeRowsAnswerTheKindsTable) { run_table(); }

TEST(LanChild, MessageBoxCasesTranslated) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    run_table();
}

TEST(LanMessageBoxCases, TheTranslationsAnswerTheKindsTableInAChild) {
    const auto r = child("LanChild.MessageBoxCasesTranslated",
                         {"VLR_NET_TR=4927b0,492fb0,492b50,492b70,492750,492a00,492a40,492b90,492a80,491fe0"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
