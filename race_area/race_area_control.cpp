// The race area's per-frame control and its stage state machine: from the
// race manager's stage-change flag through the choice of the next stage
// record, the release of the stage left behind, the placement of the new
// one and its loads to the fade-in. A state that waits for a load leaves
// the state word as it is and repeats its calls on the next frame.
#include <array>
#include <cstring>

#include "bridge/fresh_blocks.h"
#include "bridge/pc_matrix_stack.h"
#include "race_area/race_area_local.h"
#include "race_area/race_area_port.h"
#include "race_area/race_area_stage.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using race_area::Port;

// The state lives in guest memory because Machine is rebuilt for each frame; only guest words
// carry a stage change from one frame to the next.
constexpr u32 kState = 0x7D2E80;
using race_area_local::kCurrent;
using race_area_local::kLeft;
constexpr u32 kProperty = 0x7D2E5C;
constexpr u32 kBranch = 0x7D2E7C;
using race_area_local::kSameLayout;
constexpr u32 kRoadWord = 0x7D33C8;
using race_area_local::kPlayMode;
constexpr u32 kPreset = 0x78024C;
constexpr u32 kScratch = 0x7FFF0000;
using race_area_local::kNone;

// A zeroed 8-byte scratch word at 0x7FFF0000, mapped for its owner's life
// (a rig's frame pattern in place of the zero where one is set,
// bridge/fresh_blocks.h).
class ScratchWord {
public:
    // The map's count is taken before the scratch word is added, so the destructor can cut the map
    // back to it. Anything mapped later goes too, hence scopes must close in reverse order.
    explicit ScratchWord(PcRaceMemory& memory) : memory_(memory), count_(memory.count()) {
        bytes_.fill(fresh_frame_fill());
        memory_.map(kScratch, bytes_.data(), bytes_.size());
    }
    ~ScratchWord() { memory_.truncate(count_); }
    // A copy would truncate the map a second time and point at bytes that belong to another
    // object.
    ScratchWord(const ScratchWord&) = delete;
    ScratchWord& operator=(const ScratchWord&) = delete;

private:
    PcRaceMemory& memory_;
    std::size_t count_;
    std::array<std::uint8_t, 8> bytes_{};
};

// Runs the stage change as numbered states. Each step returns either kWait, which ends the frame,
// or the number of a state to run at once, so quick states chain within one frame.
class Machine {
public:
    Machine(PcRaceContext& context, u32 key)
        : m(context.memory), port(&context, &context.memory), context_(context), key_(key) {}

    void frame() {
        // Read once per frame. choose() therefore still sees the stage being left through record,
        // even after moving the current pointer, and the states of later frames see the new one.
        record = m.u32(kCurrent);  // 1
        layout = m.u32(record + 20);
        for (u32 state = m.u32(kState);;) {  // 2
            const u32 next = step(state);
            if (next == kWait) return;
            state = next;
        }
    }

private:
    // Shares its value with the empty stage index, so it must never be used as a state number.
    static constexpr u32 kWait = kNone;

    PcRaceMemory& m;
    Port port;
    PcRaceContext& context_;
    u32 key_;
    u32 record = 0;
    u32 layout = 0;

    u32 L(u32 offset) const { return m.u32(layout + offset); }
    u32 mode() const { return m.u32(kPlayMode); }
    u32 value(u32 key) { return race_area_value_44c940(m, key); }
    // Stores the new state; the frame ends there.
    u32 set(u32 state) {
        m.put32(kState, state);
        return kWait;
    }
    // Stores the new state and runs it in the same frame.
    u32 into(u32 state) {
        m.put32(kState, state);
        return state;
    }
    // Takes the address of the word that holds the bank, not the bank itself.
    void release(u32 word) { port.call(0x448990, {m.u32(word)}); }
    void sky_and_fade() {
        port.call(0x451E90);
        race_area_fade_44c530(context_);
    }

    u32 step(u32 state) {
        switch (state) {
        case 0: return choose();
        // choose() does this state's release in its own frame and goes on to 2, so this case runs
        // only if the word is found at 1.
        case 1: release(0x7D2E90); return set(2);
        case 2: release(0x7D3060); return set(3);
        case 3: release(0x7D31E4); return set(4);
        case 4:
            port.call(0x4AF550);
            // Saves the old layout's bank before loads() overwrites 0x7D2E58; state 17 releases it
            // once the new stage has faded in.
            m.put32(0x7D3120, m.u32(0x7D2E58));
            return set(5);
        case 5: return release_lane();
        case 6: return leave();
        case 7: return place();
        case 8:
            // Here nonzero means still busy, while 0x448980, 0x42DF90 and 0x4299A0 wait on zero.
            // Check the sense of each call before changing a test.
            if (port.call(0x43DBA0, {L(12), 0}) != 0) return kWait;
            return into(9);
        case 9: return loads();
        case 10:
            if (port.call(0x448980) == 0) return kWait;
            if (port.call(0x44AA80, {L(36), L(40), L(44)}) != 0) return kWait;
            port.sky_objects_44c4b0();
            // The numbers do not follow the running order: 10 leads to 16, then 11 to 15, then 17.
            return set(16);
        case 16:
            port.call(0x451E90);
            port.call(0x4103A0, {1, L(60)});
            m.put32(0x7D2E8C, L(0));
            // These three words hold the new layout's banks, and they are what states 1, 2 and 3
            // release at the next change.
            m.put32(0x7D2E90, L(4));
            m.put32(0x7D3060, L(56));
            m.put32(0x7D31E4, L(96));
            port.call(0x448AD0, {L(4), 9});
            port.call(0x448AD0, {m.u32(0x7D3060), 9});
            return set(11);
        case 11:
            port.call(0x451E90);
            if (port.call(0x448980) == 0) return kWait;
            // The third bank is requested only after 0x448980 has answered nonzero for the two
            // before it.
            port.call(0x448AD0, {m.u32(0x7D31E4), 9});
            m.put32(0x7D3064, 1);
            return set(12);
        case 12:
            sky_and_fade();
            if (port.call(0x448980) == 0) return kWait;
            return set(13);
        case 13: return weather();
        case 14: return objects();
        case 15:
            sky_and_fade();
            port.call(0x4EFB50, {L(104)});
            port.call(0x4EFAF0, {L(108)});
            if (const u32 copy = m.u32(record + 100); copy != 0) port.call(0x4EFD20, {copy, 0});
            if (port.call(0x42DF90) == 0) return kWait;
            if (port.call(0x4299A0) == 0) return kWait;
            return set(17);
        case 17:
            port.call(0x451E90);
            // While the fade still runs, the second 0x451E90 call is skipped; both must answer 0
            // before the old bank goes.
            if (race_area_fade_44c530(context_) != 0) return kWait;
            if (port.call(0x451E90) != 0) return kWait;
            // With an unchanged layout no new bank was requested, so the saved one is still in use
            // and must stay.
            if (m.u32(kSameLayout) == 0) release(0x7D3120);
            m.put32(kState, 20);
            m.put32(0x7D31D4, L(120));
            return kWait;
        case 21: return change();
        case 22:
        case 23:
        case 24:
        case 25: return banks(state);
        default:  // 18, 19, 20 and above 25: the first test of the wait
            if (port.call(0x4502C0) == 0) return kWait;
            return into(21);
        }
    }

    u32 change() {
        // In mode 4 an answer of 2 holds the machine in state 21, and the question is put again
        // next frame.
        if (mode() == 4) {
            const u32 k = port.call(0x450380, {8});
            if (port.call(0x451350, {value(k)}) == 2) return kWait;
        }
        port.call(0x4502D0);
        // Replaces the key given to the frame, so choose() works from the one read at this moment.
        key_ = port.call(0x450380, {8});
        // An unchanged property after a change of layout means there is nothing to do, so the
        // state stays at 21.
        if (m.u32(kSameLayout) == 0 && value(key_) == m.u32(kProperty)) return kWait;
        m.putf(0x7D3184, 0.0f);
        m.put32(kState, 0);
        m.putf(0x7D2E6C, -1.0f);
        m.put32(kRoadWord, 0);
        m.put32(0x7D33CC, 0);
        // choose() runs in this same frame, with the state word already at 0.
        return 0;
    }

    u32 choose() {
        const u32 p = value(key_);  // 1
        m.put32(kProperty, p);
        const u32 b = port.call(0x451350, {p});  // 2
        // The left stage must be saved before the current pointer moves, since step 5 compares the
        // two.
        m.put32(kLeft, m.u32(kCurrent));  // 3
        m.put32(kBranch, b);
        u32 n = 0;  // 4
        bool take = false;
        if (m.u32(0x7F94C0) != 0 && m.u32(0x7F95A8) != 0 && port.call(0x46C500) != 0) {
            // This path takes the first index without testing it for the empty marker; the other
            // path does test.
            n = m.u32(record + 36);
            take = true;
        } else {
            // The branch picks one of the record's next-stage indices: branch 1 reads offset 40.
            // An empty index keeps the current stage.
            n = m.u32(record + 36 + 4 * b);
            take = n != kNone;
        }
        // Stage records are 120 bytes apart, so index 3 is the base plus 360.
        if (take) m.put32(kCurrent, m.u32(0x7D33BC) + 120 * n);
        // Compares the first word of each layout, not the layout addresses, so two separate
        // layouts with the same first word count as the same.
        const u32 before = m.u32(m.u32(m.u32(kLeft) + 20));  // 5
        const u32 now = m.u32(m.u32(m.u32(kCurrent) + 20));
        m.put32(kSameLayout, before == now ? 1 : 0);
        port.call(0x451DD0);  // 6
        m.put32(kRoadWord, 0);
        // The state word reads 1 while the release call runs; set(2) then replaces it.
        m.put32(kState, 1);
        release(0x7D2E90);
        return set(2);
    }

    u32 release_lane() {
        port.call(0x43DE50, {0});  // 1
        // The call gets the address of the word, and only when the word is nonzero. All six words
        // are cleared after both calls, as clearing them earlier would lose what they hold.
        if (m.u32(0x7D306C) != 0) port.call(0x440CD0, {0x7D306C});  // 2
        if (m.u32(0x7D3070) != 0) port.call(0x440CD0, {0x7D3070});
        for (const u32 word : {0x7D306Cu, 0x7D2E64u, 0x7D2E70u, 0x7D3070u, 0x7D2E68u, 0x7D2E74u}) m.put32(word, 0);  // 3
        port.call(0x44A1A0);  // 4
        port.call(0x4F11B0, {0});
        port.call(0x4F0600, {0});
        port.call(0x46FC30, {0});
        port.call(0x4EF860);
        port.call(0x4EF850);
        port.call(0x4299C0, {60});
        port.call(0x42DFB0, {60});
        return set(6);  // 5
    }

    u32 leave() {
        // Stored before the calls below, so they run with the state word already at 7.
        m.put32(kState, 7);  // 1
        if (mode() == 5) {  // 2
            port.call(0x46C4C0);
            port.call(0x46C260);
            port.call(0x46C2C0, {1});
        }
        if (m.u32(kProperty) == 0) {  // 3
            // Masking out bit 1 makes presets 1 and 3 match (3 & ~2 is 1) and gives bank 195;
            // other presets give 299.
            port.call(0x448990, {(m.u32(kPreset) & ~2u) == 1 ? 195u : 299u});
            port.call(0x4F21C0, {23});
            port.call(0x4F21C0, {33});
            port.call(0x4401D0, {364});
        }
        return kWait;
    }

    u32 place() {
        if (mode() == 5 && port.call(0x46C240) == 0) return kWait;  // 1
        const u32 objects = m.u32(0x7D2D80);  // 2
        // Any of these three values keeps the machine in state 7, before any matrix has been
        // touched.
        if (objects == 1 || objects == 2 || objects == 14) return kWait;
        // Keeps the previous 16-word matrix, which port.get overwrites in step 6.
        for (u32 i = 0; i < 16; ++i) m.put32(0x7D3130 + 4 * i, m.u32(0x7D2DA0 + 4 * i));  // 3
        port.push_load(0x7D3190);  // 4
        // The two offset blocks lie 24 bytes apart, with the angles about x, y and z at 12, 16 and
        // 20. Other branches add no offset. The order y, x, z matters because rotations do not
        // commute.
        if (const u32 b = m.u32(kBranch); b <= 1) {  // 5
            const u32 at = b == 0 ? 0x636048 : 0x636060;
            port.translate_at(at);
            driving::pc_matrix_rotate_y(context_.matrices, m.f32(at + 16));
            driving::pc_matrix_rotate_x(context_.matrices, m.f32(at + 12));
            driving::pc_matrix_rotate_z(context_.matrices, m.f32(at + 20));
        }
        port.get(0x7D2DA0);  // 6
        port.angles(0x7D3124, 0x7D2DA0);
        // Balances push_load; no path between the two may return early, or the matrix stack would
        // grow.
        driving::pc_matrix_pop(context_.matrices);
        return into(8);  // 7
    }

    u32 loads() {
        // A wait further down repeats this call next frame, so the loads ahead of it must answer 0
        // again each time.
        if (race_area_geometry_load_44c310(context_, L(32), 0) != 0) return kWait;  // 1
        if (race_area_geometry_load_44c310(context_, L(100), 1) != 0) return kWait;  // 2
        if (port.call(0x46FE50, {0, L(0)}) != 0) return kWait;  // 3
        m.put32(0x7D33CC, m.u32(kRoadWord) != 0 ? 1 : 0);  // 4
        // Only a new layout replaces the bank word and asks for its bank; state 17 uses the same
        // flag to decide on the release.
        if (m.u32(kSameLayout) == 0) {  // 5
            m.put32(0x7D2E58, L(68));
            port.call(0x448AD0, {L(68), 10});
        }
        return into(10);  // 6
    }

    u32 weather() {
        sky_and_fade();  // 1
        port.weather_44bd50();
        if (mode() == 5 && port.call(0x46C250) != 0) return kWait;  // 2
        if (mode() == 2) {  // 3
            const u32 k = m.u32(record + 4);
            // The preset selects which routine maps the record's word to a bank. While that bank
            // loads, the sky, fade and weather steps above run again each frame.
            const u32 bank = port.call(m.u32(kPreset) == 1 ? 0x45DFB0 : 0x45E000, {k});
            if (port.call(0x427700, {bank}) != 0) return kWait;
        }
        return into(14);  // 4
    }

    u32 objects() {
        sky_and_fade();  // 1
        if (mode() == 2) {  // 2
            u32 name = L(48);
            if (const u32 quest = port.call(0x45C470, {m.u32(record + 4)}); quest != 0) {
                const char prefix[] = "\\OSO\\";
                // Five characters without the terminator; the copied name follows at offset 5 and
                // brings its own zero. A quest name AB becomes \OSO\AB.
                for (u32 i = 0; i < 5; ++i) m.put8(0x7D3450 + i, static_cast<std::uint8_t>(prefix[i]));
                // Copied to its zero whatever its length: the map refuses
                // what lies past the area globals.
                for (u32 i = 0;; ++i) {
                    const std::uint8_t c = m.u8(quest + i);
                    m.put8(0x7D3455 + i, c);
                    if (c == 0) break;
                }
                name = 0x7D3450;
            }
            if (port.call(0x4F10D0, {name, 0}) != 0) return kWait;
        } else {  // 3
            if (port.call(0x4F10D0, {L(48), 0}) != 0) return kWait;
            // As race_area_banks.cpp answers it, the call that makes the requests returns 0, so a
            // machine starting from 0 costs at least one waiting frame.
            if (port.call(0x46C4D0) == 0) return kWait;
        }
        if (port.call(0x4F0430, {L(52), 0}) != 0) return kWait;  // 4
        port.call(0x4F0D10, {0});  // 5
        if (port.course_value_44dc50(m.u32(record + 4)) == 28) {  // 6
            port.call(0x42DEB0, {60, 9});
            port.call(0x429920, {60, 9});
        }
        if (mode() == 5) {  // 7
            // Both calls below work on this one word, so it must stay mapped across them. The
            // early return unmaps it as well.
            ScratchWord scratch(m);
            if (port.call(0x46C380, {kScratch}) != 0) return kWait;
            port.call(0x4F03A0, {kScratch, 0});
        }
        return set(15);  // 8
    }

    u32 banks(u32 state) {
        // Shared by states 22 to 25; state 24 needs nothing more. When the tests pass, the machine
        // returns to its idle state 20.
        if (port.call(0x427700, {0x206}) != 0) return kWait;
        switch (state) {
        case 22:
            if (port.call(0x427700, {m.u32(kPreset) == 1 ? 0x8443u : 0x841Au}) != 0) return kWait;
            break;
        case 23:
            if (port.call(0x46C250) != 0) return kWait;
            break;
        case 25:
            if (port.call(0x427700, {0x879D}) != 0) return kWait;
            break;
        default:
            break;
        }
        return set(20);
    }
};

}  // namespace

// The key matters only when the frame starts in state 0; a change that begins in state 21 reads
// its own.
void race_area_control_44e590(PcRaceContext& context, u32 key) { Machine(context, key).frame(); }

void race_area_control_44f7c0(PcRaceContext& context, u32 key) {
    // Control comes first so that the course objects test the area's state word as this frame has
    // left it.
    race_area_control_44e590(context, key);
    race_area_stage_44cf00(context);
    race_area_objects_44f190(context);
}

}  // namespace velora::platform
