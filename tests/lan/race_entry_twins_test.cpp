// The LAN race entries' connected test, the drop of the lost players, the
// finish message and a race through its start as one twin table, run
// through LAN play's native rows and through the translations (the bulk
// set's bodies of the test and the finish message, the network set's of
// the drop and the race step) over the started module's memory: each side
// answers the table, the same bytes and answers out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/event_control.h"
#include "support/guest_ranges.h"
#include "support/pack_writers_frontend.h"
#include "support/twin_module_rig.h"
#include "tests/frontend/widget_fixture.h"
#include "translated/network/lan_race_entry_cases.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
namespace ts = test_support;
namespace cases = lan_race_entry_cases;

// The module over the default image, its state saved once and put back
// after every case; the lost notice's text table and fonts laid.
class RaceEntryTwins : public ts::TwinModuleRig {
public:
    RaceEntryTwins() {
        const std::vector<std::uint8_t> file = ts::write_numbered_text_table(1200);
        EXPECT_TRUE(texts_.parse(file.data(), file.size()));
        context().session.text_table = &texts_;
        context().frontend.font_pack = &fonts_;
        snapshot();
    }

    // One call of a table's case on one side; its refusal, if any, a line.
    bool call(const ts::TwinCase& c, bool translated, u32& eax, std::string& why) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(context());
        std::vector<u32> args;
        for (const u32 a : c.args) args.push_back(ts::twin_resolve(a, base()));
        const u32 self = ts::twin_resolve(c.self, base());
        Outcome o;
        watched(o, [&] {
            if (translated) {
                platform::TranslatedRegisters registers;
                registers.ecx = self;
                o.eax = this->translated(c.routine, registers, args, c.bulk);
            } else {
                o.answered = lan::network_native_row(context(), s, c.routine, self, args.data(),
                                                     static_cast<u32>(args.size()), o.eax);
            }
        });
        eax = o.eax;
        why = o.refused ? o.why : !o.answered ? "no native row" : "";
        return o.answered && !o.refused;
    }
    // Bytes laid as a call meets them: the module's windows mapped afresh
    // first, as every call maps them.
    void place(const std::vector<ts::TwinBytes>& bytes) {
        namespace lan = platform::lan;
        lan::map_state(context(), lan::state(context()));
        ts::twin_place(bytes, base(), memory());
    }
    void check(const ts::TwinCase& c, u32 eax, bool translated, const std::string& at, std::vector<std::string>& faults) {
        ts::twin_check_result(c, base(), eax, translated, at, faults);
        ts::twin_check_bytes(c.expected, base(), memory(), at, faults);
    }
    u32 word(const ts::TwinWordTest& t) {
        const u32 at = ts::twin_resolve(t.at, base());
        return t.size == 2 ? u32{memory().u16(at)} : t.size == 1 ? u32{memory().u8(at)} : memory().u32(at);
    }
    void reset() {
        Outcome spent;
        restore_module(spent);
    }

    // The faults of one side over the table's cases, one line each.
    std::vector<std::string> table(bool translated) {
        std::vector<std::string> faults;
        std::vector<ts::TwinCase> all = cases::cases();
        for (ts::TwinCase& c : cases::result_and_begin_cases()) all.push_back(std::move(c));
        for (const ts::TwinCase& c : all) {
            const std::string at = std::string(translated ? "translated " : "native ") + c.name + hex(" (%06X)", c.routine);
            place(c.placed);
            // The connected test's and the goal result's cases state every
            // byte their call writes: the expected bytes that differ from
            // what the case placed are the call's writes, and nothing else
            // anywhere but the scratch stack's temporaries. (The drop's
            // notices, the finish message's queue and the race begin's work
            // are the byte compare's alone.)
            const bool stated = c.routine == 0x456AE0 || c.routine == 0x457790;
            ts::GuestWrites writes;
            for (const ts::TwinBytes& b : c.expected) {
                const std::vector<std::uint8_t> bytes = b.in(base());
                const u32 to = ts::twin_resolve(b.at, base());
                for (u32 i = 0; i < bytes.size(); ++i)
                    if (memory().u8(to + i) != bytes[i]) writes.u8(to + i, bytes[i]);
            }
            const auto diff = ts::GuestDiff::writable_but(memory(), platform::lan::kScratchBase,
                                                          platform::lan::kScratchTop - platform::lan::kScratchBase);
            u32 eax = 0;
            std::string why;
            if (call(c, translated, eax, why)) {
                check(c, eax, translated, at, faults);
                if (const auto whole = diff.wrote(writes); stated && !whole) faults.push_back(at + ": " + whole.message());
            } else {
                faults.push_back(at + ": refused: " + why);
            }
            reset();
        }
        return faults;
    }

    // The faults of one side over the cases of several calls.
    std::vector<std::string> steps(bool translated) {
        std::vector<std::string> faults;
        for (const ts::TwinSteps& s : cases::steps()) {
            place(s.placed);
            for (std::size_t k = 0; k < s.steps.size(); ++k) {
                const ts::TwinStep& step = s.steps[k];
                const std::string at = std::string(translated ? "translated " : "native ") + s.name + ", call " +
                                       std::to_string(k) + " (" + step.call.name + ")";
                place(step.call.placed);
                std::vector<u32> before;
                for (const ts::TwinWordTest& t : step.tests) before.push_back(word(t));
                u32 eax = 0;
                std::string why;
                if (!call(step.call, translated, eax, why)) {
                    faults.push_back(at + ": refused: " + why);
                    break;
                }
                check(step.call, eax, translated, at, faults);
                for (std::size_t i = 0; i < step.tests.size(); ++i) {
                    const ts::TwinWordTest& t = step.tests[i];
                    const u32 now = word(t);
                    const bool kept = t.kind == ts::TwinWordTest::Above ? now > before[i]
                                      : t.kind == ts::TwinWordTest::Same ? now == before[i]
                                                                         : now != t.value;
                    if (!kept)
                        faults.push_back(at + ": the word at " + std::to_string(t.at) + " went from " +
                                         std::to_string(before[i]) + " to " + std::to_string(now));
                }
            }
            reset();
        }
        return faults;
    }

private:
    platform::FrontendFontPack fonts_ = widget_fixture::font_pack();
    platform::FrontendTextTable texts_;
};

// The goal result's close of the event of the car that plays the peer's
// entry, on each side, with the goal and without: slot 9 (the peer's car)
// is marked for closing, slot 8 (the own car) keeps running.
TEST(RaceEntryTwinTable, AGoalResultClosesTheEventOfTheCarPlayingThePeer) {
    RaceEntryTwins rig;
    for (const bool translated : {false, true}) {
        for (const ts::TwinCase& c : cases::result_and_begin_cases()) {
            if (c.routine != 0x457790) continue;
            SCOPED_TRACE(std::string(translated ? "translated " : "native ") + c.name);
            auto& slots = rig.context().events.slots;
            slots[8].flags = driving::kEventRunning;
            slots[9].flags = driving::kEventRunning;
            rig.place(c.placed);
            u32 eax = 0;
            std::string why;
            EXPECT_TRUE(rig.call(c, translated, eax, why)) << why;
            EXPECT_EQ(slots[9].flags, 4u) << "the peer's car closing";
            EXPECT_EQ(slots[8].flags, driving::kEventRunning) << "the own car running on";
            slots[8].flags = 0;
            slots[9].flags = 0;
            rig.reset();
        }
    }
}

TEST(RaceEntryTwinTable, TheNativeRowsAnswerTheTable) {
    RaceEntryTwins rig;
    for (const std::string& f : rig.table(false)) ADD_FAILURE() << f;
    for (const std::string& f : rig.steps(false)) ADD_FAILURE() << f;
}

TEST(RaceEntryTwinTable, TheTranslationsAnswerTheTable) {
    RaceEntryTwins rig;
    for (const std::string& f : rig.table(true)) ADD_FAILURE() << f;
    for (const std::string& f : rig.steps(true)) ADD_FAILURE() << f;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
