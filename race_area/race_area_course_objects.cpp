// The course-object step: the race statistics, then the ending object set
// that the ending choice names once the player's course kind word is set.
// The set's resource, sound bank and object files load over as many frames
// as they need; its objects open as event slots 348 onwards once the player
// passes the set's threshold and are placed every frame beside the player
// in the stage's frame; the set goes in the frame after the course kind
// word clears. The loops run on guest counts: each read goes through the
// map, so a bad count ends at the first unmapped word or refused call.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "race_area/race_area_local.h"
#include "race_area/race_area_port.h"
#include "race_area/race_area_stage.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using race_area::Port;

using race_area_local::kObjectState;
// Signed: a negative index means no ending has been chosen yet.
constexpr u32 kIndex = 0x7D3068;
using race_area_local::kLatch;
constexpr u32 kLocal = 0x7D3490;
// Address of the open set's 36-byte record, or 0 for none. kPending holds the same kind of address
// while the set loads, and open() moves it across.
constexpr u32 kCurrentSet = 0x7D349C;
constexpr u32 kCounter = 0x7D34A0;
constexpr u32 kPending = 0x7D34A4;
constexpr u32 kStage = 0x7D3190;
constexpr u32 kSets = 0x6369C0;
// Object i of a set uses slot 348 + i, in opening, placing and releasing alike.
constexpr u32 kFirstSlot = 348;

bool open_or_running(const PcRaceMemory& m, u32 slot) { return (m.u8(0x79FB48 + slot) & 3) != 0; }

// Takes a set through states 1 (choose), 2 (request), 14 (load), 15 (open) and 20, where common()
// places it. Each of the first states calls the next directly, so a set whose files are ready can
// open within one frame.
class Objects {
public:
    explicit Objects(PcRaceContext& context) : m(context.memory), port(&context, &context.memory), c(context) {}

    void frame() {
        // Modes 2 and 5 skip the statistics as well as the objects.
        if (const u32 mode = m.u32(0x780258); mode == 2 || mode == 5) return;  // 1
        race_area_stats_44ede0(c);  // 2
        w = m.u32(0x799D18);
        switch (m.u32(kObjectState)) {  // 3
        case 1: return choose();
        case 2: return request();
        case 14: return load();
        case 15: return open();
        default: return common();
        }
    }

private:
    PcRaceMemory& m;
    Port port;
    PcRaceContext& c;
    u32 w = 0;

    void choose() {
        // Asks only while the index is negative: a choice already stored by common() is kept, and
        // a failed one is tried again each frame.
        if (m.i32(kIndex) < 0) m.put32(kIndex, static_cast<u32>(race_area_ending_44d410(c)));  // 1
        const std::int32_t index = m.i32(kIndex);
        if (index < 0) {  // 2
            // Without an ending the attempts stop once the signed 16-bit word at offset 100
            // reaches 60.
            if (m.i16(w + 100) >= 60) m.put32(kObjectState, 20);
            return;
        }
        // Records are 36 bytes each, so index 2 lies 72 bytes into the table.
        m.put32(kPending, kSets + 36u * static_cast<u32>(index));  // 3
        m.put32(kObjectState, 2);
        m.put32(kCounter, 0);
        request();
    }

    void request() {
        // Holds the request while the area's state word is below 7 or exactly 20, the stage
        // machine's idle state; state 2 is kept and tested again next frame.
        if (const u32 area = m.u32(0x7D2E80); area < 7 || area == 20) return;
        // The old set must go first, as both sets use the same slots from 348 on.
        if (m.u32(kCurrentSet) != 0) {  // 1
            release(m.u32(kCurrentSet));
            m.put32(kCurrentSet, 0);
        }
        m.put32(kObjectState, 14);  // 2
        // Read twice: kPending holds the record's address, and the record's first word is the
        // resource number.
        port.call(0x448AD0, {m.u32(m.u32(kPending)), 2});
    }

    void load() {
        const u32 p = m.u32(kPending);
        // This test waits on 0 while the three below wait on nonzero. Each waiting frame starts
        // again from here.
        if (port.call(0x448960, {m.u32(p)}) == 0) return;  // 1
        if (port.call(0x427700, {m.u16(p + 18)}) != 0) return;  // 2
        if (port.call(0x4F10D0, {m.u32(p + 4), 2}) != 0) return;  // 3
        if (port.call(0x4F0430, {m.u32(p + 8), 2}) != 0) return;  // 4
        m.put32(kObjectState, 15);  // 5
        open();
    }

    void open() {
        const u32 p = m.u32(kPending);
        // A strict comparison of signed 16-bit words: with a threshold of 10 the set opens at 11,
        // not at 10.
        if (m.i16(w + 100) <= m.i16(p + 16)) return;  // 1
        // A set with an object file is opened by one call; a set without one opens its slots from
        // its own table of 64-byte entries.
        if (m.u32(p + 4) != 0) {  // 2
            port.call(0x4F0D10, {2});
        } else {  // 3
            const u32 tag = port.call(0x4F0910, {2});
            for (u32 i = 0; i < m.u32(p + 12); ++i) {
                const u32 entry = m.u32(p + 32) + 64 * i;
                port.call(0x4F0CB0, {kFirstSlot + i, 77, entry});
                // Offset 48 is the placed flag, and the next three words hold the position.
                // Clearing them makes place() start from the player's position.
                for (const u32 o : {48u, 52u, 56u, 60u}) m.put32(entry + o, 0);
            }
            port.call(0x4F0910, {tag});
        }
        m.put32(kObjectState, 20);  // 4
        m.put32(kCurrentSet, m.u32(kPending));
        m.put32(kPending, 0);
    }

    void release(u32 set) {
        // Works from the last slot down: a count of 3 visits 350, 349 and 348, and a count of 0
        // visits none. kCurrentSet is left for the caller to clear.
        for (u32 n = m.u32(set + 12); n >= 1; --n)  // 1
            if (open_or_running(m, kFirstSlot - 1 + n)) port.call(0x4401D0, {kFirstSlot - 1 + n});
        port.call(0x4F0600, {2});  // 2
        port.call(0x4F11B0, {2});
        port.call(0x448990, {m.u32(set)});
    }

    void common() {
        const u32 kind = m.u32(w + 92);
        if (m.u32(w + 388) != 0 && kind == 0) {  // 1
            if (const u32 set = m.u32(kCurrentSet); set != 0) {
                release(set);
                // Reads the closing callback through kCurrentSet, so the word must not be cleared
                // until after this line.
                if (m.u32(0x78026C) == 16) port.event_callback(m.u32(m.u32(kCurrentSet) + 28), false, 0);
                port.call(0x4278C0, {0x300});
                m.put32(kCurrentSet, 0);
                m.put32(kCounter, 0);
                m.put32(kIndex, 0);
            }
            return;
        }
        // Catches the frame in which the kind word turns nonzero; the latch, once set, blocks any
        // further choice here.
        if (m.u32(w + 388) == 0 && kind != 0 && m.u8(kLatch) == 0) {  // 2
            if (port.both_none(m.u32(0x7D3188))) {
                m.put8(kLatch, 1);
            } else {
                m.put32(kIndex, static_cast<u32>(race_area_ending_44d410(c)));
                m.put32(kObjectState, 1);
            }
        }
        // An open set is still placed in the frame that chooses its successor, because request()
        // releases it only later.
        const u32 set = m.u32(kCurrentSet);  // 3
        if (set == 0) return;
        const u32 branch = port.call(0x451350, {race_area_value_44c940(m, m.u32(w + 104))});  // 4
        // Branch 2 places nothing and leaves the counter as it is. It returns before the matrix
        // push, so no pop is owed.
        if (branch == 2) return;
        std::array<float, 16> side{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // 5
        // Branch 1 mirrors the objects across x.
        side[0] = branch == 1 ? -1.0f : 1.0f;
        std::array<std::uint8_t, 64> side_bytes{};
        std::memcpy(side_bytes.data(), side.data(), 64);
        const float scale = m.f32(w + 3516);  // 6
        const driving::CourseProbe v{m.f32(w + 32) * scale, m.f32(w + 36) * scale, m.f32(w + 40) * scale};
        // With the stage matrix loaded, the inverse calls turn the player's position and scaled
        // motion into the stage's own frame.
        port.push_load(kStage);  // 7
        const driving::CourseProbe local =
            driving::pc_matrix_inverse_point(c.matrices, {m.f32(w + 20), m.f32(w + 24), m.f32(w + 28)});
        m.putf(kLocal, local.x);
        m.putf(kLocal + 4, local.y);
        m.putf(kLocal + 8, local.z);
        const driving::CourseProbe moved = driving::pc_matrix_inverse_vector(c.matrices, v);
        for (u32 i = 0; i < m.u32(set + 12); ++i) {  // 8
            if (!open_or_running(m, kFirstSlot + i)) continue;
            place(set, i, side, side_bytes, moved);
        }
        driving::pc_matrix_pop(c.matrices);  // 9
        if (m.u32(0x78026C) == 16) port.event_callback(m.u32(set + 24), true, m.u32(kCounter));
        // Raised after the callback, which therefore receives 0 for a set's first placed frame.
        m.put32(kCounter, m.u32(kCounter) + 1);
    }

    void place(u32 set, u32 i, const std::array<float, 16>& side, std::array<std::uint8_t, 64>& side_bytes,
               const driving::CourseProbe& moved) {
        // Reloaded for each object; otherwise the previous object's translation and mirroring
        // would carry over.
        port.load(kStage);  // 1
        const u32 e = m.u32(set + 32) + 64 * i;
        const u32 o = m.u32(0x799B38 + 60 * (kFirstSlot + i));
        const u32 flags = m.u32(e + 40);
        if (m.u32(e + 48) != 0) {  // 2
            const float step = m.f32(set + 20);
            // With flag 4, an object whose x motion is smaller than the set's step moves by the
            // step instead. A step of 0.5 takes x from 10 to 9.5, or to 10.5 when mirrored.
            if (step > std::fabs(moved.x) && (flags & 4) != 0) {
                const float product = step * side[0];
                m.putf(e + 52, m.f32(e + 52) - product);
            } else {
                m.putf(e + 52, m.f32(e + 52) + moved.x);
            }
        } else {  // 3
            // The first placement copies the player's local position as raw words.
            for (const u32 k : {0u, 4u, 8u}) m.put32(e + 52 + k, m.u32(kLocal + k));
        }
        // Flag 1 lets the object follow the stored x, and flag 2 applies the shared z offset; y
        // stays at 0.
        driving::pc_matrix_translate_vector(c.matrices, {(flags & 1) != 0 ? m.f32(e + 52) : 0.0f, 0.0f,  // 4
                                                         (flags & 2) != 0 ? m.f32(0x636BC0) : 0.0f});
        if (side[0] == -1.0f) m.put16(o + 144, 1);  // 5
        // Flag bit 3 becomes a plain 0 or 1.
        m.put32(o + 140, (flags >> 3) & 1);
        driving::pc_matrix_multiply_current(c.matrices,  // 6
                                            driving::Bytes(side_bytes.data(), 64));
        port.get(o + 160);
        m.put32(o + 136, 1);
        // Done once per opening: the entry's offset is subtracted from the object's value a single
        // time, and the flag set here also switches later frames to the motion branch above.
        if (m.u32(e + 48) == 0) {  // 7
            m.putf(o + 116, m.f32(o + 116) - m.f32(e + 44));
            m.put32(e + 48, 1);
        }
    }
};

}  // namespace

void race_area_objects_44f190(PcRaceContext& context) { Objects(context).frame(); }

}  // namespace velora::platform
