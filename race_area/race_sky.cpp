// The race's sky task: two sky sets (the current stage's and the one left
// behind), each up to three sky objects in two layers and a reflection
// object; at the changeover point of the course the set left behind fades
// out layer by layer while the new one fades in. The display records draw
// entries only, as the area's displays do.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "race/race_area_manager.h"
#include "race_area/race_area_local.h"
#include "race_area/race_area_stage.h"
#include "render/pc_vehicle_draw.h"

namespace velora::platform {

namespace {

using race_area_local::bits_float;

using u32 = std::uint32_t;

using race_area_local::kNone;
constexpr u32 kWord = PcRaceSkyState::kWordAddress;
constexpr u32 kLength = PcRaceSkyState::kBytesAddress;  // i16 changeover length, then three words
// The argument word of event slot 391 in the mirror: 0x799B30 + 60 * 391 + 8. It holds the guest
// address of the sky work, which rebuild maps under that same address.
constexpr u32 kWorkToken = 0x79F6DC;
using race_area_local::kSameLayout;
// Bytes per set: the fields up to +79, then a matrix of 64 bytes at +80. The second set starts at
// w + 144.
constexpr u32 kSet = 144;
constexpr u32 kSkyScratch = 0x7FFF0040;

u32 float_bits(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

class Sky {
public:
    explicit Sky(PcRaceContext& context) : m(context.memory), c(context) {}

    u32 call(u32 routine, std::initializer_list<u32> args = {}) {
        if (!c.service) throw std::logic_error("race sky: no service for PC call");
        PcRaceCall call;
        call.address = routine;
        for (u32 a : args) call.args[call.count++] = a;
        return c.service(call);
    }
    void copy16(u32 dst, u32 src) {
        for (u32 i = 0; i < 16; ++i) m.put32(dst + 4 * i, m.u32(src + 4 * i));
    }
    void draw(u32 routine, std::initializer_list<u32> words) {
        if (c.draws == nullptr) throw std::logic_error("race sky: display without draw list");
        PcVehicleDrawCall entry;
        // The entry takes its own copy of the current matrix, so later loads or a pop don't change
        // what was recorded. Words beyond the entry's capacity are dropped.
        entry.routine = routine;
        for (u32 a : words) {
            if (entry.count == entry.args.size()) break;
            entry.args[entry.count++] = a;
        }
        const driving::Bytes current = c.matrices.current();
        for (std::size_t i = 0; i < 16; ++i) entry.matrix[i] = current.f32(4 * i);
        c.draws->push_back(entry);
    }
    driving::Bytes view(u32 address) {
        const driving::Bytes bytes = m.bytes(address, 64);
        if (bytes.data == nullptr) throw std::invalid_argument("null byte view");
        return bytes;
    }
    // A layer is drawn when it is shown and stronger than 0.1.
    void layer(u32 set, bool b) {
        const u32 shown = b ? 60 : 56, strength = b ? 52 : 48;
        const float x = m.f32(set + strength);
        // Written as a negated comparison so that a NaN strength is skipped as well. Layer a has
        // the objects at +0 and +4, layer b the one at +8.
        if (m.u32(set + shown) == 0 || !(x > bits_float(0x3DCCCCCD))) return;
        static constexpr u32 kLayerA[] = {0, 4}, kLayerB[] = {8};
        const u32* const objects = b ? kLayerB : kLayerA;
        for (u32 i = 0; i < (b ? 1u : 2u); ++i)
            if (const u32 id = m.u32(set + objects[i]); id != kNone) race_sky_object_452080(c, id, x);
    }
    // One fade counter: the strength takes counter / divisor before the
    // counter drops; true when the counter has run out (the strength is 0).
    bool fade(u32 counter, u32 strength, float divisor) {
        // With divisor 20, a counter of 20 gives strength 1.0 and leaves 19. A counter of 1 gives
        // 0.05 for a moment, then the strength is set to 0 and the result is true.
        const int n = m.i16(counter);
        m.putf(strength, static_cast<float>(n) / divisor);
        m.put16(counter, static_cast<std::uint16_t>(n - 1));
        if (n - 1 > 0) return false;
        m.putf(strength, 0.0f);
        return true;
    }

    PcRaceMemory& m;
    PcRaceContext& c;
};

// Control's read of one set from the sky-id query through a scratch record
// that goes again whatever the query does.
void control_set(Sky& sky, u32 set, u32 which) {
    PcRaceMemory& m = sky.m;
    std::array<std::uint8_t, 28> scratch{};
    // The entry count is taken before the scratch is mapped, so truncating to it removes just the
    // scratch. The scratch is a local array, and an entry left behind would point at dead stack
    // memory.
    const std::size_t count = m.count();
    std::array<u32, 4> ids{};
    float speed1 = 0, speed2 = 0;
    m.map(kSkyScratch, scratch.data(), scratch.size());
    try {
        race_area_sky_ids_44c420(sky.c, kSkyScratch, which);
        for (u32 i = 0; i < 4; ++i) ids[i] = m.u32(kSkyScratch + 4 + 4 * i);
        speed1 = m.f32(kSkyScratch + 20);
        speed2 = m.f32(kSkyScratch + 24);
    } catch (...) {
        m.truncate(count);
        throw;
    }
    m.truncate(count);
    // The set is written only after the query has succeeded, so a throw leaves it unchanged. The
    // values at +16 and +20 are running sums that grow by speed times k on each control.
    m.putf(set + 28, speed1);
    m.putf(set + 32, speed2);
    for (u32 i = 0; i < 4; ++i) m.put32(set + 4 * i, ids[i]);
    const float k = bits_float(0x3989421F);
    const float step1 = speed1 * k, step2 = speed2 * k;
    m.putf(set + 16, m.f32(set + 16) + step1);
    m.putf(set + 20, m.f32(set + 20) + step2);
}

}  // namespace

void race_sky_init_451a30(PcRaceContext& context, u32 w) {
    Sky sky(context);
    PcRaceMemory& m = context.memory;
    for (const std::array<u32, 3> a : {std::array<u32, 3>{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {1, 1, 0}})  // 1
        sky.call(0x407C30, {0, a[0], a[1], a[2]});
    sky.call(0x407E40, {0, 0, 0, 0, 0, 0});
    for (u32 k = 0; k < 2; ++k) {  // 2
        const u32 set = w + kSet * k;
        for (const u32 o : {0u, 4u, 8u}) m.put32(set + o, kNone);
        for (const u32 o : {16u, 20u, 24u}) m.putf(set + o, 0.0f);
        for (u32 i = 0; i < 3; ++i) m.put32(set + 28 + 4 * i, m.u32(kLength + 4 + 4 * i));
        for (const u32 o : {40u, 42u, 44u}) m.put16(set + o, 0);
        for (const u32 o : {48u, 52u, 64u}) m.putf(set + o, 1.0f);  // 3
        // At the start only the first set's layer a is shown; its layer b and the whole second set
        // stay hidden.
        m.put32(set + 56, k == 0 ? 1 : 0);
        m.put32(set + 60, 0);
    }
    // 2 is the idle state: race_sky_step_451e90 acts on 0 and 1 only, so no changeover runs until
    // a reset stores 0.
    m.put32(kWord, 2);  // 4
    sky.copy16(w + 80, 0x7D2DA0);  // 5
    sky.copy16(w + kSet + 80, 0x7D3130);
}

void race_sky_control_451b40(PcRaceContext& context, u32 w) {
    Sky sky(context);
    PcRaceMemory& m = context.memory;
    const char* const null_record = "451B40: 44C420 null course record leaves [esp+14]/[esp+18] unwritten";
    if (m.u32(0x7D3188) == 0) throw std::logic_error(null_record);  // 1
    control_set(sky, w, 0);  // 2, 3
    // Checked only now, so when this throws the first set has already been updated.
    if (m.u32(0x7D31DC) == 0) throw std::logic_error(null_record);  // 4
    control_set(sky, w + kSet, 1);  // 5
    // An object present in both sets at the same position is drawn by the first set only. First
    // ids 5, 6, 7, 8 and second ids 5, 9, 7, 3 leave the second set with none, 9, none, 3.
    for (u32 k = 0; k < 4; ++k)  // 6
        if (m.u32(w + kSet + 4 * k) == m.u32(w + 4 * k)) m.put32(w + kSet + 4 * k, kNone);
}

void race_sky_display_4521c0(PcRaceContext& context, u32 w) {
    Sky sky(context);
    // The view matrix has to be mapped, which rebuild does only when it has a renderer; the pop at
    // the end takes this level off again.
    driving::pc_matrix_push_load(context.matrices, sky.view(0x95DBA0));  // 1
    sky.draw(0xE4, {7, 0});  // 2
    driving::pc_matrix_load_rotation(context.matrices, sky.view(w + 80));  // 3
    sky.layer(w, false);
    sky.layer(w, true);
    driving::pc_matrix_load_rotation(context.matrices, sky.view(w + kSet + 80));
    // The second set goes in the reverse layer order, so the list runs a, b, b, a and both b
    // layers lie between the a layers.
    sky.layer(w + kSet, true);
    sky.layer(w + kSet, false);
    sky.draw(0xE4, {7, 1});  // 4
    driving::pc_matrix_pop(context.matrices);
}

void race_sky_object_452080(PcRaceContext& context, u32 o, float x) {
    Sky sky(context);
    constexpr u32 kPass = 0x4044F0, kObject = 0x4056D0;
    const u32 n = sky.call(0x406780, {o, 1});  // 1
    const float q = context.memory.f32(0x8A8C18) * 0.25f;
    // From strength 0.9 upwards the object counts as opaque. Then the service's answer n decides:
    // below 2 it is drawn once with q, otherwise a second time with x. Below 0.9 it is drawn once
    // with x.
    const bool opaque = x >= bits_float(0x3F666666);  // 2
    if (opaque && n < 2) {
        sky.draw(kPass, {0, 0, 0, 0, 15});
        sky.draw(kPass, {1, 0, 0, 0, 15});
        sky.draw(kObject, {o, float_bits(q), 0, kNone});
    } else if (opaque) {
        sky.draw(kPass, {0, 0, 0, 0, 15});
        sky.draw(kPass, {1, 1, 0, 0, 8});
        sky.draw(kObject, {o, float_bits(q), 0, kNone});
        sky.draw(kPass, {0, 0, 0, 0, 0});
        sky.draw(kPass, {1, 1, 0, 8, 7});
        sky.draw(kObject, {o, float_bits(x), 0, kNone});
    } else {
        sky.draw(kPass, {0, 1, 0, 8, 7});
        sky.draw(kPass, {1, 1, 0, 8, 7});
        sky.draw(kObject, {o, float_bits(x), 0, kNone});
    }
    sky.draw(0x404540, {});  // 3
}

void race_sky_reset_451dd0(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    if (m.u32(kSameLayout) != 0) return;  // 1
    // The count is narrowed to a signed byte before it is multiplied. For 2 steps t20 is 40 and
    // t60 is 120, and a third of t60 is t20 again, so each layer's fade in race_sky_step_451e90
    // starts at strength 1.0.
    const int s = static_cast<std::int8_t>(race_area_sky_steps_44c640(m));  // 2
    const auto t20 = static_cast<std::uint16_t>(s * 20), t60 = static_cast<std::uint16_t>(s * 60);
    const u32 w = m.u32(kWorkToken);
    const u32 second = w + kSet;
    m.put16(w + 40, 0);  // 3
    m.put16(w + 42, t20);
    m.put16(w + 44, 0);
    m.put16(second + 40, t20);  // 4
    m.put16(second + 42, t20);
    m.put16(second + 44, t60);
    // Until the changeover the second set, which takes over the first one's matrix below, shows
    // both layers and the first set shows none.
    for (const u32 set : {w, second}) {
        for (const u32 o : {48u, 52u, 64u}) m.putf(set + o, 1.0f);
        m.put32(set + 56, set == w ? 0 : 1);
        m.put32(set + 60, set == w ? 0 : 1);
    }
    m.put16(kLength, t60);  // 5
    Sky(context).copy16(second + 80, w + 80);
    // State 0 waits for the changeover point, 1 is the running fade. The counters and the length
    // must be in place by then, as the step reads them.
    m.put32(kWord, 0);
}

bool race_sky_step_451e90(PcRaceContext& context) {
    PcRaceMemory& m = context.memory;
    if (m.u32(kSameLayout) != 0) return false;  // 1
    const u32 word = m.u32(kWord);
    if (word != 0 && word != 1) return false;
    const u32 w = m.u32(kWorkToken);
    const u32 second = w + kSet;
    Sky sky(context);
    if (word == 0) {  // 2
        // Still before the changeover point: the function reports itself active and changes
        // nothing. 0x799D18 is the argument word of event slot 8, and the limit is the i16 at +100
        // of the block it points to.
        if (race_area_sky_time_44c610(m) > m.i16(m.u32(0x799D18) + 100)) return true;
        // The first set takes the current stage's matrix only now, when its layers are about to
        // appear. State 1 then keeps this from being repeated.
        sky.copy16(w + 80, 0x7D2DA0);
        m.put32(kWord, 1);
    }
    const int length = m.i16(kLength);  // 3
    const int third = length / 3;
    // One branch runs per step, so the fades follow one another: the second set's layer a, its
    // layer b, then the first set's layer b. With a length of 120 each takes 40 steps. The end of
    // each fade shows the layer that comes next.
    if (m.i16(second + 40) >= 1) {  // a
        if (sky.fade(second + 40, second + 48, static_cast<float>(third))) {
            m.put32(second + 56, 0);
            m.put32(second + 60, 1);
            m.put32(w + 60, 1);
        }
    } else if (m.i16(second + 42) >= 1) {  // b
        if (sky.fade(second + 42, second + 52, static_cast<float>(third))) {
            m.put32(second + 60, 0);
            m.put32(w + 60, 1);
            m.put32(w + 56, 1);
        }
    } else if (m.i16(w + 42) >= 1) {  // c
        if (sky.fade(w + 42, w + 52, static_cast<float>(third))) {
            m.put32(w + 60, 0);
            m.put32(w + 56, 1);
            // The last fade returns the task to idle with only the first set's layer a shown, and
            // the false return tells the caller that the changeover is over.
            m.put32(kWord, 2);
            return false;
        }
    }
    // This counter runs beside the three fades and is divided by the whole length, so the value at
    // +64 falls evenly over the changeover: 120/120, 119/120 and so on.
    sky.fade(second + 44, second + 64, static_cast<float>(length));  // 4
    return true;
}

}  // namespace velora::platform
