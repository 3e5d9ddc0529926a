// The race area's displays: they draw nothing themselves but record, for
// each render routine the game would call, a draw entry (routine, words,
// current matrix) that the area runtime executes afterwards. The course of
// a frame is the stage scenery with its per-position mesh lists, the area,
// fork and backdrop models, and the stage road with its branch pieces; the
// car reflections get the same surroundings at reduced detail. Geometry
// table addresses are guest arithmetic (32 bits, wrapping) and every read
// goes through the map: a crafted geometry file meets an unmapped address,
// never a host read.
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

using race_area_local::kNone;
// These addresses are recorded, not called: the draw-list executor switches on the same numbers
// later. A kObject entry carries six words, and their order must match what the executor unpacks:
// id, mode, mesh list address, then three more handed on to the object renderer.
constexpr u32 kPass = 0x4044E0, kImmediateOff = 0x4052B0, kFlush = 0x4052C0, kObject = 0x405360;
constexpr u32 kPassRecord = 0x4044F0, kPassDefaults = 0x404540, kOverride = 0x4056D0;
using race_area_local::kLatch;

// A model object with the unlisted words 0 and no animation frame.
void object(Port& port, u32 id, u32 mode = 0, u32 list = 0) { port.draw(kObject, {id, mode, list, 0, kNone, 0}); }

// True when either word is zero; only when both are set is the service asked, and then just the
// answer 1 passes.
bool network_passes(const PcRaceMemory& m, Port& port) {
    return m.u32(0x7F94C0) == 0 || m.u32(0x7F95A8) == 0 || port.call(0x46C500) == 1;
}

bool no_successor(const PcRaceMemory& m, Port& port, u32 record) {
    return port.kind(m.u32(record + 36)) == 66 && port.kind(m.u32(record + 40)) == 66;
}

}  // namespace

// The pop below is skipped when a helper throws on an unmapped read; native_race_area_display then
// brings the stack back to its saved depth and drops the partial list. The closing pass word 7
// stays in force after the list, since the executor stores it as the renderer's detail threshold.
void race_area_display_44f120(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    const u32 layout = m.u32(m.u32(0x7D3188) + 20);  // 1
    const u32 w = m.u32(0x799D18);
    driving::pc_matrix_push(context.matrices);  // 2
    port.draw(kPass, {6});
    // The order also matters for the shared kLatch byte: with w + 92 zero the geometry runs first,
    // and if it sets the latch, the stage routine already skips its latched models in the same
    // frame.
    if (m.u32(w + 92) != 0) {  // 3
        race_area_stage_draw_44e290(context, w, layout);
        race_area_geometry_44de10(context, w, layout);
    } else {
        race_area_geometry_44de10(context, w, layout);
        race_area_stage_draw_44e290(context, w, layout);
    }
    port.draw(kPass, {7});  // 4
    driving::pc_matrix_pop(context.matrices);
}

void race_area_geometry_44de10(PcRaceContext& context, u32 w, u32 l) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    port.draw(kImmediateOff, {});  // 1
    const float s = m.f32(0x7D3184);
    // Too early a state or a height below a tenth records just the flush, so entries queued before
    // this point are still sent out.
    if (m.u32(0x7D2E80) < 12 || s < 0.1f) {  // 2
        port.draw(kFlush, {});
        return;
    }
    port.load(0x7D2DA0);  // 3
    // Only the second diagonal element differs from identity, so s = 0.5 halves the y axis and
    // leaves x and z alone. The scale stays on the current matrix for the models recorded below,
    // and nothing here undoes it.
    if (s < 1.0f) {
        std::uint8_t scale[64] = {};
        const float unit[16] = {1, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(scale, unit, 64);
        driving::pc_matrix_multiply_current(context.matrices, driving::Bytes(scale, 64));
    }
    const u32 ids = m.u32(l + 8);
    const u32 slot = m.u32(0x7D306C);
    // Without a mesh table the objects are drawn whole, from an id list that ends at kNone. There
    // is no count, so a list lacking its terminator runs on until a read is refused.
    if (slot == 0) {  // 4
        for (u32 at = ids;; at += 4) {
            const u32 id = m.u32(at);
            if (id == kNone) break;
            object(port, id, 1);
        }
        port.draw(kFlush, {});
        return;
    }
    const u32 g = m.u32(slot);
    // The position comes from the service when it answers 1 and the low half of its value is not
    // 0xFFFF. Otherwise w + 92 decides between the 0x43D470 answer (or 0) and the halfword at w +
    // 100. The mask keeps p in 0 to 65535 before it indexes the tables.
    u32 p = 0;  // 5
    bool external = false;
    if (port.call(0x4872E0) == 1) {
        p = port.call(0x487320);
        external = (p & 0xFFFF) != 0xFFFF;
    }
    if (!external) {
        if (m.u32(w + 92) != 0)
            p = m.u32(0x7D3064) == 0 ? port.call(0x43D470, {0}) : 0;
        else
            p = m.u16(w + 100);
    }
    p &= 0xFFFF;
    // A nonzero first word means one table of list offsets relative to g, and that word is itself
    // the entry for position 0. With p = 3 the word at g + 12 is read; if it holds 0x200, the mesh
    // list starts at g + 0x200.
    if (m.u32(g) != 0) {  // 6
        object(port, m.u32(ids), 0, g + m.u32(g + 4 * p));
    } else {
        const u32 n = port.call(0x448810, {m.u32(l + 4)});
        const u32 bank = m.u32(l + 4);
        const u32 f = port.call(0x40ECB0);
        for (u32 i = 0; i < n; ++i) {
            // With a zero first word, each object has its own table, found through the offsets
            // from g + 8. For i = 2 the offset is at g + 16; if o is 0x100 and p is 3, the word at
            // g + 0x10C is read, and a value of 0x40 puts the list at g + 0x140.
            const u32 o = m.u32(g + 8 + 4 * i);
            // The frame word runs from 1 to 40 and wraps: f = 39 gives 40, f = 40 gives 1.
            port.draw(kObject, {(bank << 16) | i, 0, g + o + m.u32(g + o + 4 * p), m.u32(l + 112), f % 40 + 1, 0});
        }
    }
    const u32 layout = m.u32(l);
    if (const u32 area = m.u32(0x5D4DC8 + 4 * layout); area != kNone) object(port, area);  // 7
    const u32 record = m.u32(0x7D3188);
    if (const u32 fork = m.u32(0x5D5408 + 20 * layout);  // 8
        fork != kNone && m.u32(w + 92) == 0 && m.u8(kLatch) == 0) {
        // Once both_none holds, the latch is set instead of recording the fork, and later passes
        // skip this block for as long as the byte stays set.
        if (port.both_none(record)) {
            m.put8(kLatch, 1);
        } else if (network_passes(m, port) && m.u32(0x7D2E88) == 20 && m.i16(w + 100) > m.i16(l + 94)) {
            port.draw(kObject, {fork, 0, 0, 0x63687C, 1, 0});
        }
    }
    const u32 property = m.u32(record + 8);  // 9
    u32 late = 0x1EF0001, middle = 0x1EF0002, early = 0x1EF0003;
    bool backdrop = true;
    if (layout == 0) {
        late = 0x580002, middle = 0x580003, early = 0x580004;
    } else if (layout == 15) {
        late = 0xFE0001, middle = 0xFE0002, early = 0xFE0003;
    } else if (property != 0) {
        backdrop = false;
    }
    if (backdrop) {
        u32 model = early;
        // With the word at 3 the early model stays. Otherwise v up to 60 keeps early, 61 to 120
        // takes middle, 121 to 180 takes late, and from 181 on there is none; the second test must
        // follow the first because it overrides it.
        if (m.u32(0x78026C) != 3) {
            const int v = static_cast<std::int16_t>(port.call(0x49B2D0));
            if (v >= 61) model = middle;
            if (v >= 121) model = v < 181 ? late : kNone;
        }
        if (layout == 0 || layout == 15) {  // 10
            object(port, model);
        } else {
            // The shift along z applies to these two models alone, hence the push and pop. Object
            // 0x1EF0004 is recorded even when the time-dependent model is kNone.
            driving::pc_matrix_push(context.matrices);
            driving::pc_matrix_translate_vector(context.matrices, {0.0f, 0.0f, -25.0f});
            object(port, 0x1EF0004, 1);
            if (model != kNone) object(port, model);
            driving::pc_matrix_pop(context.matrices);
        }
    }
    if (layout == 11 && port.call(0x44FF10) != 0) object(port, 0x630001);  // 11
    if (layout == 28 && port.call(0x43F960) == 0) {  // 12
        if (port.call(0x46C500) != 0 || (port.byte_call(0x48B310) && port.byte_call(0x48B350))) {
            // A value of 2 allows two draws in the flag2 branch below, which takes one off each
            // time: 2, then 1, then 0 stops it.
            m.put32(0x636BB8, 2);
        } else if (no_successor(m, port, record)) {
            const bool flag2 = port.call(0x44FF10) != 0;
            if (!flag2 && m.u32(w + 92) == 0 && m.i16(w + 100) >= 400) {
                object(port, 0x1010002);
            } else if (flag2 && m.u32(0x636BB8) != 0) {
                object(port, 0x1010002);
                m.put32(0x636BB8, m.u32(0x636BB8) - 1);
            }
        }
    }
    port.draw(kFlush, {});  // 13
}

void race_area_stage_draw_44e290(PcRaceContext& context, u32 w, u32 l) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    const u32 mode = m.u32(0x780258);  // 1
    const u32 property = race_area_value_44c940(m, m.u32(w + 104));
    if (m.u32(0x7D2E88) != 20) return;  // 2
    const bool e = m.u32(w + 92) != 0;  // 3
    int p = m.i16(w + 100);
    bool before = false, after = true;  // 4
    u32 offset = 0;
    if (!e) {
        if (port.call(0x4872E0) == 1) p = static_cast<std::int16_t>(port.call(0x487320));
        // The halfwords at l + 92 and l + 94 bound a stretch where nothing is drawn. With 100 and
        // 300, p = 99 is before, 100 to 300 returns, and 301 is after.
        if (m.i16(l + 92) > p) {
            before = true, offset = kNone, after = false;
        } else if (m.i16(l + 94) < p) {
            before = false, offset = 0, after = true;
        } else {
            return;
        }
    }
    // The sum is unsigned and wraps, so an all-ones kNone asks about property - 1. The answer b
    // picks the branch piece: 0 or 1 below, and other values draw none.
    const u32 b = port.call(0x451350, {property + offset});  // 5
    port.load(0x7D3190);  // 6
    port.draw(kImmediateOff, {});
    const u32 record = m.u32(0x7D3188);
    if (e || m.u8(kLatch) == 0) {  // 7
        if (!e && port.both_none(record)) {
            m.put8(kLatch, 1);
        } else if (after && network_passes(m, port)) {
            port.draw(kObject, {0x670000, 0, 0, 0x6368B0, 1, 0});
        }
    }
    const u32 bank = m.u32(0x7D2E78) << 16;  // 8
    // With e set the ranges overlap on purpose of the tests: the base piece goes up to 227 and the
    // branch starts at 29, so 29 to 227 records both.
    if ((e && p < 228) || (!e && offset == 0)) object(port, bank);
    if (before || (e && p > 28)) {  // 9
        if (m.u32(0x7F94C0) != 0 && m.u32(0x7F95A8) != 0 && port.call(0x46C500) != 0) {
            object(port, bank + 2);
            object(port, bank + 1);
        } else if (b == 0) {
            object(port, bank + 1);
        } else if (b == 1) {
            object(port, bank + 2);
        }
    }
    if (mode == 3 || mode == 4 || port.byte_call(0x4957F0) || port.byte_call(0x48B310) ||  // 10
        port.byte_call(0x495490)) {
        // The latch is read afresh because the block above may have set it in this same call.
        if (e || m.u8(kLatch) == 0) {
            if (!e && port.both_none(record)) {
                m.put8(kLatch, 1);
            } else if (b == 1) {
                object(port, 0x57004C);
            } else if (b == 0) {
                object(port, 0x570018);
            }
        }
    }
    port.draw(kFlush, {});  // 11
}

void race_env_model_44cd30(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    const u32 l = m.u32(m.u32(0x7D3188) + 20);  // 1
    const u32 w = m.u32(0x799D18);
    driving::pc_matrix_push(context.matrices);
    port.draw(kPass, {6});
    if (m.u32(w + 92) != 0) {  // 2
        const u32 r2 = m.u32(0x7D2E60);
        if (m.u32(0x7D2E88) == 20 && r2 != 547) {
            const u32 b = port.call(0x451350, {race_area_value_44c940(m, m.u32(w + 104))});
            const int p = m.i16(w + 100);
            port.load(0x7D3190);
            bool branch = true;
            // Up to 28 only the base piece is recorded, 29 to 147 records base and branch, and
            // from 148 on the branch alone.
            if (p <= 147) {
                object(port, r2 << 16);
                branch = p >= 29;
            }
            if (branch) {
                if (b == 0) object(port, (r2 << 16) + 1);
                if (b == 1) object(port, (r2 << 16) + 2);
            }
        }
    } else if (m.u32(0x7D2E80) >= 14 && m.u32(0x7D3070) != 0) {  // 3
        const u32 g = m.u32(m.u32(0x7D3070));
        const u32 p = m.u16(w + 100);
        port.load(0x7D2DA0);
        const u32 bank = m.u32(l + 96);
        // The same two table shapes as in race_area_geometry_44de10, but the bank comes from l +
        // 96 and the objects get no animation frame.
        if (m.u32(g) != 0) {
            object(port, bank << 16, 0, g + m.u32(g + 4 * p));
        } else {
            const u32 n = port.call(0x448810, {bank});
            for (u32 i = 0; i < n; ++i) {
                const u32 o = m.u32(g + 8 + 4 * i);
                object(port, (bank << 16) | i, 0, g + o + m.u32(g + 4 * p + o));
            }
        }
        if (const u32 model = m.u32(0x5D4ED0 + 4 * m.u32(l)); model != kNone) object(port, model);
    }
    port.draw(kPass, {7});  // 4
    driving::pc_matrix_pop(context.matrices);
}

void race_env_sky_451c20(PcRaceContext& context, u32 s) {
    PcRaceMemory& m = context.memory;
    Port port(&context, &m);
    constexpr float kVisible = 1.1920929e-7f;  // 2^-23
    port.push_load(0x95DBA0);  // 1
    if (m.f32(s + 64) > kVisible && m.u32(s + 12) != kNone) {  // 2
        port.load_rotation(s + 80);
        port.draw(kPassRecord, {0, 0, 0, 8, 15});
        port.draw(kPassRecord, {1, 0, 0, 8, 15});
        port.draw(kObject, {m.u32(s + 12), 1, 0, 0, kNone, 0});
    }
    if (const float x = m.f32(s + 208); x > kVisible && m.u32(s + 156) != kNone) {  // 3
        port.load_rotation(s + 224);
        // A second layer that is not fully at 1.0 sets t in both pass records. The override entry
        // then carries the raw bits of the same float, read again as a word.
        const u32 t = x < 1.0f ? 1 : 0;
        port.draw(kPassRecord, {0, t, 0, 8, 15});
        port.draw(kPassRecord, {1, t, 0, 8, 15});
        port.draw(kOverride, {m.u32(s + 156), m.u32(s + 208), 0, kNone});
    }
    // Pass records change renderer globals that outlast the entry, so the defaults are recorded
    // even when neither layer was drawn.
    port.draw(kPassDefaults, {});  // 4
    driving::pc_matrix_pop(context.matrices);
}

}  // namespace velora::platform
