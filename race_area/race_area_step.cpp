// The stage step: lane 1 (its collision, its two object files, its road
// tables and the stage's resources) follows the current stage record one
// stage ahead without stopping the race. Each frame runs one sub-state; a
// load that is not finished leaves the sub-state as it is, so the same
// calls come again next frame.
#include <cstdint>

#include "bridge/pc_matrix_stack.h"
#include "race_area/race_area_local.h"
#include "race_area/race_area_port.h"
#include "race_area/race_area_stage.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using race_area::Port;

// The word that the area init sets to 20.
constexpr u32 kSub = 0x7D2E88;
using race_area_local::kLatch;
constexpr u32 kRoadFlag = 0x7D2E84;
using race_area_local::kNone;

// An instance lives for one frame; what must last until the next is kept in guest memory. The
// sub-states run 20, 1, 3, 4, 7, 11, 8, 14, 15, 18, 19 and back to 20, with a shortcut from 4 to
// 20.
class Step {
public:
    explicit Step(PcRaceContext& context) : m(context.memory), port(&context, &context.memory), c(context) {}

    void frame() {
        // Pushes an allocator state that the call at the end of the frame pops, so the handlers
        // may return early but the pair stays matched.
        port.call(0x440D10, {1});  // 1
        if (m.u32(0x7D2E80) == 20) {  // 2
            record = m.u32(0x7D3188);
            run(m.u32(kSub));  // 3
        }
        port.call(0x440D30);  // 4
    }

private:
    PcRaceMemory& m;
    Port port;
    PcRaceContext& c;
    u32 record = 0;

    u32 load(u32 offset) const { return m.u32(m.u32(record + 24) + offset); }
    u32 layout() const { return m.u32(record + 20); }
    bool last() { return port.both_none(record); }
    void sub(u32 state) { m.put32(kSub, state); }

    // Whether the stage ahead gets the substitute resource and collision name. The calls are made
    // in order and stop at the first that decides.
    bool substitute() {
        if (const u32 mode = m.u32(0x780258); mode == 3 || mode == 4) return true;
        if (port.byte_call(0x4957F0) || port.byte_call(0x48B310) || port.byte_call(0x495490)) return true;
        if (m.u32(0x7F94C0) == 0 || m.u32(0x7F95A8) == 0) return false;
        return port.call(0x46C500) != 0;
    }

    void run(u32 state) {
        switch (state) {
        case 1:
            // These words, and 0x7D2E60 in state 3, still hold the old resources here; place() and
            // state 18 overwrite them later, so this has to come first.
            for (const u32 word : {0x7D3170u, 0x7D31D8u, 0x7D2E78u}) port.call(0x448990, {m.u32(word)});
            return sub(3);
        case 3:
            port.call(0x448990, {m.u32(0x7D2E60)});
            return sub(4);
        case 4: return release();
        case 7: return place();
        case 11:
            // On 0 the sub-state stays 11 and the question is asked again next frame.
            if (port.call(0x448980) == 0) return;
            sub(8);
            m.put32(0x7D3064, 0);
            return;
        case 8: return collision();
        case 14: return objects();
        case 15:
            if (const u32 copy = m.u32(record + 104); copy != 0) port.call(0x4EFD20, {copy, 1});
            return sub(18);
        case 18:
            // The same row lookup as in the area init, now for the current record.
            m.put32(0x7D3170, m.u32(0x5D4FD8 + 16 * port.kind(m.u32(record + 36))));
            m.put32(0x7D31D8, m.u32(0x5D4FD8 + 16 * port.kind_b()));
            port.call(0x448AD0, {m.u32(0x7D3170), 2});
            port.call(0x448AD0, {m.u32(0x7D31D8), 2});
            return sub(19);
        case 19:
            if (port.call(0x448980) == 0) return;
            port.stage_tables_44ca00();
            return sub(20);
        default: return idle();  // 20 and every value without a branch
        }
    }

    void idle() {
        // Nothing moves until this call returns non-zero; then the sequence starts at sub-state 1.
        if (port.call(0x450300) == 0) return;
        port.call(0x450310);
        m.put32(0x7D33AC, race_area_value_44c940(m, m.u32(record + 4)));
        sub(1);
        if (m.u32(0x7F94C0) != 0) {
            const bool first_only = m.u32(record + 36) != kNone && m.u32(record + 40) == kNone;
            port.call(0x46C360, {first_only ? 1u : 0u});
        }
    }

    void release() {
        port.call(0x43DE50, {1});  // 1
        port.call(0x4F11B0, {1});
        port.call(0x4F0600, {1});
        // The latch is read before it may be set below, so the two conditions stay separate.
        const bool latch_was = m.u8(kLatch) != 0;  // 2
        const bool is_last = last();
        if (!latch_was && is_last) m.put8(kLatch, 1);
        if (latch_was || is_last) port.call(0x46FC30, {1});  // 3
        // A load value of 547 ends the sequence here: nothing is placed or loaded and the step
        // goes idle.
        sub(load(4) == 547 ? 20 : 7);  // 4
    }

    void place() {
        const u32 l = layout();
        port.push_load(0x7D2DA0);  // 1
        port.translate_at(l + 128);  // 2
        // Rotations do not commute, so the order Y, X, Z after the translation fixes the result.
        driving::pc_matrix_rotate_y(c.matrices, m.f32(l + 144));
        driving::pc_matrix_rotate_x(c.matrices, m.f32(l + 140));
        driving::pc_matrix_rotate_z(c.matrices, m.f32(l + 148));
        // The position and angles are taken from the matrix before the pop discards it.
        port.get(0x7D3190);  // 3
        port.angles(0x7D3178, 0x7D3190);
        driving::pc_matrix_pop(c.matrices);
        // The last stage uses its own resource at +4 even when the substitute applies.
        const u32 r = substitute() && !last() ? load(16) : load(4);  // 4
        m.put32(0x7D2E78, r);  // 5
        m.put32(0x7D31E0, 103);
        m.put32(0x7D3174, load(0));
        m.put32(0x7D2E60, load(96));
        // Sub-state 11 waits after these two requests.
        port.call(0x448AD0, {r, 2});  // 6
        port.call(0x448AD0, {m.u32(0x7D2E60), 2});
        sub(11);
    }

    void collision() {
        u32 name = load(12);  // 1
        // On the last stage the latch closes and the record's own name stays. A repeat next frame
        // then skips this block and asks for the same name.
        if (substitute() && m.u8(kLatch) == 0) {
            if (last())
                m.put8(kLatch, 1);
            else
                name = 0x5A42F4;
        }
        if (port.call(0x43DBA0, {name, 1}) != 0) return;  // 2
        const bool latch_was = m.u8(kLatch) != 0;  // 3
        // Set before objects() runs, so an unfinished object load resumes at 14 and does not
        // repeat the collision load.
        sub(14);
        if (!latch_was && last()) m.put8(kLatch, 1);
        objects();  // 4
    }

    void objects() {
        // A non-zero answer leaves the sub-state at 14. The next frame starts again from this call
        // with the same arguments.
        if (port.call(0x4F10D0, {load(48), 1}) != 0) return;  // 1
        if (port.call(0x4F0430, {load(52), 1}) != 0) return;  // 2
        if (last()) {  // 3
            if (port.call(0x45AEE0) == 0) return;
            if (port.call(0x46FE50, {1, 10}) != 0) return;
        } else if (m.u32(kRoadFlag) == 0) {  // 4
            if (port.call(0x46FE50, {1, 0}) != 0) return;
            m.put32(kRoadFlag, 1);
        }
        port.call(0x4F0D10, {1});  // 5
        sub(15);
    }
};

}  // namespace

void race_area_stage_44cf00(PcRaceContext& context) { Step(context).frame(); }

}  // namespace velora::platform
