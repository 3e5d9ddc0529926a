// The LAN lobby screens' rig: the screens rig with the guest layout words,
// windows, keyboards and text widgets whose slots are recording stand-ins,
// and the string routines of the guest C runtime answered as the game's.
#pragma once

#include <cstring>
#include <string>

#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "runtime/float_transition.h"
#include "screens_bulk_fixture.h"

namespace velora::test {
namespace lobby_rig {

using namespace screens_rig;

// The test's own tables: a window's, a keyboard's and a text widget's
// slots, each slot a stand-in of its own address.
inline constexpr std::uint32_t kWindowTable = 0x0B300000, kKeyboardTable = 0x0B300100, kTextTable = 0x0B300200;
inline constexpr std::uint32_t kWindowSlot = 0x0B310000, kKeyboardSlot = 0x0B310100, kTextSlot = 0x0B310200;
inline constexpr std::uint32_t slot(std::uint32_t base, std::uint32_t n) { return base + 4 * n; }
inline constexpr std::uint32_t kBaseVtable = 0x5C18C8, kFree = 0x5801A7, kNoText = 0x6255D5;
inline constexpr std::uint32_t kStrncpy = 0x581780, kStrncat = 0x582550, kStrrchr = 0x581090, kPrint = 0x580265;
// The range 0x0D000000 to 0x0D00FFFF, clear of the test tables and slots, which end below
// 0x0B320000.
inline constexpr std::uint32_t kGuestHeap = 0x0D000000, kHeapBytes = 0x10000;

// The class tables as the screens' slots: destroy, init, control, display,
// suspend, then the base's input action.
struct ClassTable {
    std::uint32_t vtable;
    // A zero here is still written to the guest table as a zero word, not skipped.
    std::uint32_t slots[5];
};
inline constexpr ClassTable kClasses[] = {
    {0x5CDA88, {0x4DEFC0, 0x4DEFE0, 0, 0x4DEEA0, 0x4DEEE0}},
    {0x5CDADC, {0x4DF8C0, 0x4DF4E0, 0, 0x4DFA60, 0x4DFAB0}},
    {0x5CDB44, {0x4E0050, 0x4E0170, 0x4E03A0, 0x4E0070, 0x4E0600}},
    {0x5CDB60, {0x4E0950, 0x4E07A0, 0x4E0970, 0, 0x4E0920}},
    {0x5CDD9C, {0x4E5700, 0, 0, 0, 0}},
    {0x5CDDB4, {0x4E5AF0, 0x4E5800, 0x4E58D0, 0x4E5A90, 0x4E5AD0}},
    {0x5CDEF0, {0x4E5E20, 0x4E5C70, 0x4E5E40, 0x4E5D50, 0x4E5D70}},
    {0x5CDF08, {0x4E6200, 0, 0, 0, 0}},
};

// The guest C runtime's string routines, over the fixture's memory.
inline std::string guest_text(const TranslatedFixture& f, std::uint32_t a) {
    std::string s;
    // There is no length limit: the text must end in a zero byte within mapped memory.
    for (std::uint32_t i = 0; f.u8(a + i) != 0; ++i) s.push_back(static_cast<char>(f.u8(a + i)));
    return s;
}
inline void answer_strings(TranslatedFixture& f, platform::GuestHeap& heap) {
    f.stand_in(kStrncpy, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        bool ended = false;
        // Exactly the asked count of bytes is written: a shorter text is zero-filled and a longer
        // one gets no terminator. "Typed12" into 16 bytes gives 7 characters and 9 zeros; eight
        // characters into 8 bytes leave no zero. Once the text has ended the source is not read
        // again.
        for (std::uint32_t i = 0; i < c.args[2]; ++i) {
            const std::uint8_t b = ended ? 0 : fx.u8(c.args[1] + i);
            ended = ended || b == 0;
            fx.put8(c.args[0] + i, b);
        }
        return c.args[0];
    });
    f.stand_in(kStrncat, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        std::uint32_t end = c.args[0];
        while (fx.u8(end) != 0) ++end;
        std::uint32_t i = 0;
        // The count is tested before the source is read, so no byte past it is touched. The
        // terminator comes on top of the count: "cdef" appended to "ab" with a count of 3 gives
        // "abcde" and writes four bytes.
        for (; i < c.args[2] && fx.u8(c.args[1] + i) != 0; ++i) fx.put8(end + i, fx.u8(c.args[1] + i));
        fx.put8(end + i, 0);
        return c.args[0];
    });
    f.stand_in(kStrrchr, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        std::uint32_t found = 0;
        for (std::uint32_t i = 0;; ++i) {
            const std::uint8_t b = fx.u8(c.args[0] + i);
            // Compared before the end test, so a search for zero finds the terminator itself. A
            // later match replaces an earlier one, and 0 is returned when there is none.
            if (b == static_cast<std::uint8_t>(c.args[1])) found = c.args[0] + i;
            if (b == 0) return found;
        }
    });
    f.stand_in(kPrint, 0, [&heap](TranslatedFixture& fx, const PcRaceCall& c) {
        std::uint32_t r = 0;
        platform::translated_crt_call(fx.memory, heap, c, r);
        return r;
    });
}

class LobbyRig : public ScreensRig {
protected:
    platform::GuestHeap heap{kGuestHeap, kHeapBytes};
    // The default 0 is itself a typing code: with a field open, an empty queue still copies the
    // keyboard's text into that field.
    std::vector<std::uint32_t> keys;  // the keyboard step's answers, in turn (then 0)
    // Sets the gate window's height: 3 rows at a step of 18.5 are 55.5, cut to 55, and 80 more
    // make 135.
    std::uint32_t rows_shown = 3;     // the list's visible row count
    float list_left = 100.0f, list_top = 50.0f;

    // A derived fixture must call this before registering its own answers for the same addresses,
    // or these defaults would take their place.
    void SetUp() override {
        ScreensRig::SetUp();
        heap.map(f.memory);
        // One 4 KB page at each address. They must exist before the writes below: the class tables
        // lie in 0x5CD000 and the row step in 0x628000.
        for (std::uint32_t a : {0x5B4000u, 0x5CD000u, 0x625000u, 0x626000u, 0x628000u, 0x696000u, 0x697000u,
                                0x698000u, 0x69A000u, 0x836000u, 0x988000u})
            f.block(a, 0x1000);
        f.block(0x0B300000, 0x20000);
        for (std::uint32_t n = 0; n < 6; ++n) {
            f.put32(slot(kWindowTable, n), slot(kWindowSlot, n));
            f.put32(slot(kKeyboardTable, n), slot(kKeyboardSlot, n));
            f.put32(slot(kTextTable, n), slot(kTextSlot, n));
            f.stand_in(slot(kWindowSlot, n), 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.address; });
            f.stand_in(slot(kTextSlot, n), 0);
        }
        f.stand_in(slot(kKeyboardSlot, 1), 0);
        f.stand_in(slot(kKeyboardSlot, 4), 0);
        // The queue is read at the call, so a test can refill it between frames.
        f.stand_in(slot(kKeyboardSlot, 2), 0, [this](TranslatedFixture&, const PcRaceCall&) {
            if (keys.empty()) return 0u;
            const std::uint32_t a = keys.front();
            keys.erase(keys.begin());
            return a;
        });
        for (const ClassTable& t : kClasses) {
            std::vector<std::uint32_t> words(t.slots, t.slots + 5);
            // The input action is the sixth word, at +0x14, and is the same for all the classes.
            words.push_back(kInput);
            for (std::uint32_t i = 0; i < words.size(); ++i) f.put32(t.vtable + 4 * i, words[i]);
        }
        // The constructors of the members give each its table.
        f.stand_in(0x48F480, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, kBaseVtable);
            return c.ecx;
        });
        f.stand_in(0x48C490, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, kWindowTable);
            // The gate display draws its list only while this byte is zero.
            fx.put8(c.ecx + 0x12A4, 0);  // at rest
            return c.ecx;
        });
        f.stand_in(0x468E40, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, kKeyboardTable);
            return c.ecx;
        });
        f.stand_in(0x48E590, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, kTextTable);
            return c.ecx;
        });
        // A list and a choice list start empty.
        f.stand_in(0x4ED950, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // The 60 bytes are 0x3C, just the gap between the gate screen's list at +0x38 and its
            // caption at +0x74; a longer clear would wipe the caption's table word.
            fx.write(c.ecx, std::vector<std::uint8_t>(60, 0));
            return c.ecx;
        });
        f.stand_in(0x48E310, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.write(c.ecx, std::vector<std::uint8_t>(1144, 0));
            return c.ecx;
        });
        // The second argument of stand_in is the count of stack bytes the routine removes on
        // return, four for each argument it cleans up. The zero group also holds routines whose
        // arguments the caller removes, such as 0x48CA40, whose arguments the tests read.
        for (std::uint32_t a : {0x4EDAB0u, 0x48F280u, 0x4ED3E0u, 0x4EDA60u, 0x441130u,
                                0x4EDB90u, 0x4EDC80u, 0x48CA40u, 0x435D60u, 0x4540A0u, 0x454B00u, 0x4ED250u,
                                0x4ED2A0u, 0x48DDA0u, 0x48E440u, 0x4E5B10u, 0x48DA20u})
            f.stand_in(a, 0);
        for (std::uint32_t a : {0x48EED0u, 0x48EF40u, 0x438900u, 0x4ED880u, 0x4ED8C0u, 0x4F1CE0u, 0x4EDCF0u, 0x468870u,
                                0x468D70u, 0x48E390u, 0x48DC10u, 0x48DC60u, 0x4459F0u, 0x434C60u})
            f.stand_in(a, 4);
        for (std::uint32_t a : {0x48E530u, 0x48CEF0u, 0x4ED160u, 0x4ED8A0u, 0x4ED9B0u, 0x4EDCC0u, 0x468780u, 0x4687C0u})
            f.stand_in(a, 8);
        for (std::uint32_t a : {0x440F70u, 0x48CB00u}) f.stand_in(a, 12);
        f.stand_in(0x4390B0, 16);
        for (std::uint32_t a : {0x4ECFB0u, 0x4EDAF0u, 0x5816BDu}) f.stand_in(a, 20);
        f.stand_in(0x48D970, 32);
        f.stand_in(0x48D0C0, 36);
        f.stand_in(0x4ED810, 0, [this](TranslatedFixture&, const PcRaceCall&) { return rows_shown; });
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 203u; });
        f.stand_in(0x48CAD0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // The answer goes back in the floating-point register st0, so eax is returned as it
            // came.
            platform::pc_answer_st0(c, list_left);
            return c.eax;
        });
        f.stand_in(0x48CAE0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, list_top);
            return c.eax;
        });
        // The gate list fill as a service that runs a gate object answers it.
        f.stand_in(0x4DED80, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // 6072 is 0x17B8, which takes in the result word at +0x17B4. The native fill works on
            // this copy, and the guest sees the cursor and entry count only after the write back.
            auto bytes = fx.read(c.ecx, 6072);
            driving::PcFrontendGateList list;
            driving::frontend_gate_list_initialize_4ded80(driving::Bytes(bytes.data(), bytes.size()),
                                                          fx.u32(c.ecx + 0x34), list);
            fx.write(c.ecx, bytes);
            return 0u;
        });
        answer_strings(f, heap);
        f.put32(0x628074, f32(18.5f));
    }

    // The calls to one address with their ecx.
    std::vector<std::uint32_t> ecx_of(std::uint32_t address) const {
        // In call order with repeats kept, so tests can check which object was handled first.
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == address) out.push_back(c.ecx);
        return out;
    }
    // The addresses called, without the owner fetches and lookups.
    std::vector<std::uint32_t> steps() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address != 0x4035F0 && c.address != kLookup) out.push_back(c.address);
        return out;
    }
    std::uint32_t heap_object(std::uint32_t size) {
        const std::uint32_t a = heap.alloc(size);
        // A non-zero fill, so that a field a constructor leaves unset doesn't pass for a cleared
        // one.
        for (std::uint32_t i = 0; i < size; ++i) f.put8(a + i, 0xCD);
        return a;
    }
};

}  // namespace lobby_rig
}  // namespace velora::test
