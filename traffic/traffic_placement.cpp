// Turning a chosen slot, course position and lane into a running car: the
// car work filled, its speed, velocity, parameter family, branch side and
// lights.
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

// A model record is 68 bytes. Its first word leads through a pointer cell to the model's shape,
// and the words at 12, 16 and 20 are copied into each car of that model.
constexpr u32 kModels = 0x650500, kModelBytes = 68;
// Each entry is two bytes, the family first and then the signed model it serves.
constexpr u32 kFamilies = 0x5B3C34, kFamilyEntries = 1025;
constexpr u32 kToUnits = 0x6282C0, kToRadians = 0x628254;
constexpr u32 kSpeedToWord = 0x5A460C;
constexpr u32 kRecordSpeedScale = 0x5B43A4, kCapFactor = 0x6282A0, kMovingPlayer = 0x5B443C;
constexpr u32 kLightThresholds = 0x64DEEC, kLeastIntensity = 0x62813C;
constexpr u32 kAheadCooldown = 0x800D98, kBehindCooldown = 0x80A5A0;
constexpr u32 kLaneCounters = 0x803718, kClassCursor = 0x800D9C, kModelCounters = 0x804450;
constexpr u32 kPlayerIndex = 0x800D50;

// The angle word of a radian angle: 0 outside the 32-bit range.
std::uint16_t angle_word(float radians, float to_units) {
    const float units = radians * to_units;
    // The fraction is cut and only the low 16 bits are kept, so angles wrap round: 65537.9 units
    // give 1, and -1.5 units give 65535.
    return static_cast<std::uint16_t>(static_cast<u32>(driving::truncate_or(units, 0)));
}

// The integer speed word: the x87 product through 64 bits, 0 outside.
u32 speed_word(float speed, float factor) { return driving::pc_ftol2_582194((X87(speed) * X87(factor)).value); }

// Borrows n bytes of the module's scratch for one block and gives them back by restoring the old
// mark. Nested blocks must therefore end in reverse order, as locals do, and `at` must not be used
// after its object is gone.
class Scratch {
public:
    Scratch(T& t, u32 n) : t_(t), saved_(t.scratch) { at = t.reserve(n); }
    ~Scratch() { t_.scratch = saved_; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    u32 at = 0;

private:
    T& t_;
    u32 saved_;
};

// One matrix pushed for the life of a block, popped on every exit.
class Frame {
public:
    explicit Frame(driving::PcMatrixStack& s) : s_(s) { driving::pc_matrix_push(s); }
    ~Frame() { driving::pc_matrix_pop(s_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    driving::PcMatrixStack& s_;
};

// n counts bytes and is taken in steps of four, so 12 copies three words; a size that is not a
// multiple of four would be rounded up.
void copy_words(PcRaceMemory& m, u32 dst, u32 src, u32 n) {
    for (u32 i = 0; i < n; i += 4) m.put32(dst + i, m.u32(src + i));
}

void set_bit(PcRaceMemory& m, u32 at, u32 bit, bool on) {
    const u32 w = m.u32(at);
    m.put32(at, on ? (w | (1u << bit)) : (w & ~(1u << bit)));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Fills the car work for both open_car and open_traffic. position and angles are the places of
// three floats each, with the angles in radians, and pos is a 16-byte course probe. The speed
// written here is a first value that both callers replace afterwards.
u32 T::set_work_46e830(u32 c, u32 slot, std::int8_t model, std::uint8_t variant, u32 position, u32 angles, float speed,
                       u32 pos, std::uint16_t index, u32 clear) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    Scratch block(*this, 16);
    call(0x4874F0, {c, clear});
    const u32 record = kModels + kModelBytes * static_cast<u32>(static_cast<std::int32_t>(model));
    m.put32(c, slot);
    m.put8(c + 17, static_cast<std::uint8_t>(model));
    m.put8(c + 18, variant);
    m.put32(c + 796, m.u32(record + 12));
    m.put32(c + 800, m.u32(record + 16));
    m.put32(c + 804, m.u32(record + 20));
    copy_words(m, c + 20, position, 12);
    m.put32(c + 2836, 0);
    m.put16(c + 2896, 0);
    m.put32(c + 3164, 2);
    const float to_units = image_f32(kToUnits);
    // The radian angles become 16-bit words in the order x, y, z. The y word is also copied to
    // +352, while +354 starts at 0; racer_47a7c0 later requires the scaled +354 to be small before
    // it follows a car.
    m.put16(c + 44, angle_word(m.f32(angles), to_units));
    m.put16(c + 46, angle_word(m.f32(angles + 4), to_units));
    m.put16(c + 48, angle_word(m.f32(angles + 8), to_units));
    m.put16(c + 352, m.u16(c + 46));
    m.put16(c + 354, 0);
    m.putf(c + 452, speed);
    // The speed is held twice, as a float at +452 and as an integer word at +500. Whoever changes
    // one must change the other and then renew the velocity at +32, as both callers do.
    m.put32(c + 500, speed_word(speed, image_f32(kSpeedToWord)));
    velocity_46d060(angles, c + 32, speed);
    settle_46e4b0(c);

    const u32 shape = m.u32(m.u32(record));
    if (m.u32(shape + 4) != 0) {
        Frame frame(context->matrices);
        driving::PcMatrixStack& s = context->matrices;
        // Builds the car's frame from its position and stored angle words, then steps 12 along its
        // own z axis. With all angles 0, a car at (10, 0, 5) gives the point (10, 0, 17). The
        // angles are read back as signed words, so the point matches the rounded angles and not
        // the radians passed in.
        driving::pc_matrix_identity(s);
        driving::pc_matrix_translate_vector(s, vec(c + 20));
        const X87 k(image_f32(kToRadians));
        const auto radians = [&](u32 at) { return (X87(static_cast<float>(m.i16(at))) * k).stored(); };
        driving::pc_matrix_rotate_y(s, radians(c + 46));
        driving::pc_matrix_rotate_x(s, radians(c + 44));
        driving::pc_matrix_rotate_z(s, radians(c + 48));
        driving::pc_matrix_translate_vector(s, CourseProbe{0.0f, 0.0f, 12.0f});
        const CourseProbe ahead = driving::pc_matrix_translation(s);
        m.putf(c + 3184, ahead.x);
        m.putf(c + 3188, ahead.y);
        m.putf(c + 3192, ahead.z);
    }
    // The shape is tested again here so that the call runs after the block above has popped its
    // matrix.
    if (m.u32(shape + 4) != 0) call(0x43EB60, {256, c + 3184, 0, 0, 0});

    m.put16(c + 608, index);
    // The difference is kept modulo 65536: index 100 at position 40 gives 60, and index 10 at
    // position 12 gives 65534. open_car overwrites this field with an offset of its own.
    m.put16(c + 606, static_cast<std::uint16_t>(index - m.u16(pos + rec::probe::kPosition)));
    // The callers look up their speed record through this copy of the probe, so they can do so
    // only after this method has run.
    copy_words(m, c + rec::car::kProbe, pos, 16);
    m.put8(c + 3360, 0);
    const std::uint8_t lane = m.u8(pos + rec::probe::kLane);
    m.put8(c + 3361, lane);
    const u32 n = call(0x455C10, {});
    m.put8(c + 3528, static_cast<std::uint8_t>(n - 1));
    m.put8(c + 3529, static_cast<std::uint8_t>(n - 1));
    m.put32(c + 3532, 0);
    const u32 counter = m.u8(kModelCounters + static_cast<u32>(static_cast<std::int32_t>(model)));
    // Packs the id as three bits of model counter, four of lane, two of variant, five of model and
    // two of n - 1. Counter 9, lane 3, variant 1, model 2 and n 1 give 1 + 24 + 128 + 1024 = 1177.
    // Larger values wrap within their field, so ids can repeat.
    const u32 id = (counter & 7u) | (u32{lane} & 15u) << 3 | (u32{variant} & 3u) << 7 |
                   (static_cast<u32>(static_cast<std::uint8_t>(model)) & 31u) << 9 | ((n - 1) & 3u) << 14;
    m.put16(c + 3536, static_cast<std::uint16_t>(id));
    call(0x4F6E40, {c});
    return call(0x4A4010, {c});
}

// Opens a car for the racer record r, lays the racer's own values over the common car work and
// returns the car. The caller must have filled frame + 36 and the probe at frame + 92; frame + 80
// receives the velocity.
u32 T::open_car(u32 r, u32 player, u32 slot, u32 pos, u32 position, u32 angles, float speed, std::uint16_t index,
                bool ahead, u32 frame) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    m.put32(r + rec::racer::kSlot, slot);
    const u32 c = m.u32(rec::work_of_slot(slot));
    call(0x440180, {slot, 85});
    const std::int8_t model = static_cast<std::int8_t>(m.u8(r + 114));
    set_work_46e830(c, slot, model, m.u8(r + 115), position, angles, speed, pos, index, 0);
    // These words are the pace settings that racer_47a7c0 reads: +2936 scales the cruise speed and
    // +2940 to +2948 hold the amplitude, period and phase of its wave; +2952 and +2956 to +2964 do
    // the same for the bend limit. +2936 must be in place before the speed is worked out below.
    m.put32(c + 2936, m.u32(r));
    m.put32(c + 2952, m.u32(r + 4));
    copy_words(m, c + 2940, r + 8, 12);
    copy_words(m, c + 2956, r + 20, 12);
    m.put8(c + 3128, m.u8(r + 112));
    m.put32(c + 3024, m.u32(r + 32));
    m.put8(c + 3126, m.u8(r + 116));
    m.put8(c + 3127, m.u8(r + 116));
    m.put32(c + 3020, m.u32(r + 56));
    if (ahead) {
        m.put32(c + 3164, m.u32(c + 3164) & ~0x10u);
        m.put32(kAheadCooldown, (call(0x4B00D0, {}) & 0xFFu) != 0 ? 0u : 90u);
    } else {
        m.put32(kBehindCooldown, 90);
    }

    const u32 record = speed_rec_4f0030(c + rec::car::kProbe, 0);
    float v = image_f32(kRecordSpeedScale) * static_cast<float>(m.i16(record + 38));
    v = v * m.f32(c + 3008);
    v = v * m.f32(c + 2936);
    // A player at speed 1 or less sets no cap, so a car can open at its full record speed while
    // the player stands still.
    const float player_speed = m.f32(player + rec::car::kSpeed);
    // Only a car opened ahead is held to the player's pace.
    if (ahead && player_speed > 1.0f && v > player_speed) v = player_speed * image_f32(kCapFactor);
    m.putf(c + 452, v);
    m.put32(c + 500, speed_word(v, image_f32(kSpeedToWord)));

    if (m.u32(r + 96) != 0) {
        set_bit(m, c + 12, 8, true);
        m.put8(c + 3125, m.u8(r + 118));
    } else {
        set_bit(m, c + 12, 8, false);
        m.put8(c + 3125, 255);
    }
    velocity_46d060(angles, frame + 80, v);
    copy_words(m, c + 32, frame + 80, 12);

    const std::uint16_t own = static_cast<std::uint16_t>(m.u16(frame + 36) - m.u16(frame + 92 + rec::probe::kPosition));
    std::uint16_t offset = own;
    if (!ahead) {
        // For a car behind, a result that is not negative as a signed number is taken as the
        // offset. A negative one keeps the car's own offset, unless the wrap length is 0 or less,
        // in which case a second call supplies it.
        const u32 back = call(0x4A20F0, {m.u32(r + rec::racer::kWhole) & 0xFFFFu});
        if (static_cast<std::int32_t>(back) >= 0)
            offset = static_cast<std::uint16_t>(back);
        else if (m.i16(rec::kWrapLength) <= 0)
            offset = static_cast<std::uint16_t>(call(0x4A2120, {}));
    }
    m.put16(c + 606, offset);
    // Bit 5 of this word, together with kSpawned, makes side_470930 keep the racer's lane, so it
    // has to be set before that call.
    m.put32(c + 4, m.u32(c + 4) | 0xA0u);
    m.put32(c + 8, m.u32(c + 8) & ~5u);

    // The first entry with the model wins. A family is one byte, so the entry count 1025 can stand
    // for "not found" without clashing with a real family; negative entry models are passed over.
    u32 family = kFamilyEntries;
    for (u32 e = 0; e < kFamilyEntries; ++e) {
        const std::int8_t entry_model = static_cast<std::int8_t>(m.u8(kFamilies + 2 * e + 1));
        if (entry_model >= 0 && entry_model == model) {
            family = m.u8(kFamilies + 2 * e);
            break;
        }
    }
    if (family == kFamilyEntries) throw std::runtime_error("46C870: model without a family entry");
    call(0x5051D0, {c, family});
    call(0x487570, {c});
    side_470930(c);
    lights_46c6e0(c);

    const u32 course = m.u32(rec::kRivalRace);
    const std::uint8_t flags = course != 0 ? m.u8(course + 48) : 0;
    set_bit(m, c + 12, 17, (flags & 8u) != 0);
    set_bit(m, c + 8, 31, (flags & 16u) != 0);
    // Clears bits 18, 20, 21 and 25 and leaves the light bits and bit 17 just written as they are.
    m.put32(c + 12, m.u32(c + 12) & 0xFDCBFFFFu);
    return c;
}

void T::open_traffic(u32 player, u32 slot, u32 type, std::int8_t model, std::uint8_t variant, u32 section, u32 pos,
                     u32 position, u32 angles, u32 speed_at, std::int16_t index_offset, u32 velocity) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    call(0x440110, {slot, type});
    const u32 c = m.u32(rec::work_of_slot(slot));
    if (image_f32(kMovingPlayer) > m.f32(player + rec::car::kSpeed)) m.putf(speed_at, 0.0f);
    // The offset is signed and the sum wraps at 16 bits: a player at 100 with an offset of -30
    // gives 70.
    const std::uint16_t index =
        static_cast<std::uint16_t>(m.u16(player + rec::car::kPosition) + static_cast<std::uint16_t>(index_offset));
    set_work_46e830(c, slot, model, variant, position, angles, m.f32(speed_at), pos, index, 1);
    const u32 record = speed_rec_4f0030(c + rec::car::kProbe, section);
    const float v = image_f32(kRecordSpeedScale) * static_cast<float>(m.i16(record + 12));
    m.putf(c + 452, v);
    m.put32(c + 500, speed_word(v, image_f32(kSpeedToWord)));
    velocity_46d060(angles, velocity, v);
    copy_words(m, c + 32, velocity, 12);
    if (m.u32(c + rec::car::kCourseType) == 0) {
        const u32 at = kLaneCounters + 4 * m.u8(c + rec::car::kLane);
        m.put32(at, m.u32(at) + 1);
    }
    const u32 cursor = m.u32(kClassCursor);
    m.put32(kClassCursor, cursor >= 4 ? 0 : cursor + 1);
    const u32 counter = kModelCounters + static_cast<u32>(static_cast<std::int32_t>(model));
    // The counter is raised only after set_work_46e830 has put its old value into the car's id, so
    // the next car of this model gets a different counter part. The byte wraps from 255 to 0.
    m.put8(counter, static_cast<std::uint8_t>(m.u8(counter) + 1));
    m.put16(kPlayerIndex, m.u16(player + rec::car::kPosition));
}

// Decides the branch side from the sign of x and records it in bits 24 and 25 of the word at +4.
// On course type 0 only bit 25 stays set; branch 100 leaves both clear and branch 101 sets bit 24
// alone.
void T::side_470930(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 before = m.u32(c + 4);
    m.put32(c + 4, (before | 0x2000000u) & ~0x1000000u);
    if (m.u32(c + rec::car::kCourseType) == 0) return;
    float x = m.f32(c + rec::car::kX);
    if ((before & 0x20000u) != 0 || m.i16(c + rec::car::kPosition) > 7 || (m.u8(c + 640) & 0x80u) != 0) {
        Scratch block(*this, 16);
        const u32 fork = call(0x44BEC0, {});
        driving::pc_matrix_push_load(context->matrices, m.bytes(fork, 64));
        try {
            std::uint8_t cur[64] = {}, inv[64] = {};
            driving::pc_matrix_get(context->matrices, driving::Bytes(cur, 64));
            // Inverting the fork's matrix turns the car's position into the fork's own frame. If
            // the fork only shifts x by 50, a car at x = 42 comes out at -8 and so takes branch
            // 100.
            driving::pc_d3dx_matrix_inverse(driving::Bytes(inv, 64), nullptr, driving::Bytes(cur, 64));
            driving::pc_matrix_load(context->matrices, driving::Bytes(inv, 64));
            const CourseProbe p = driving::pc_matrix_point(context->matrices, vec(c + rec::car::kX));
            m.putf(block.at, p.x);
            m.putf(block.at + 4, p.y);
            m.putf(block.at + 8, p.z);
        } catch (...) {
            // The pushed matrix has to come off on this path too, or the shared stack would stay
            // one level too deep.
            driving::pc_matrix_pop(context->matrices);
            throw;
        }
        driving::pc_matrix_pop(context->matrices);
        x = m.f32(block.at);
    }
    const bool keep_rival = (m.u32(c + 4) & 0x20u) != 0 && m.u32(rec::kSpawned) != 0;
    const std::uint8_t lane = m.u8(c + rec::car::kLane);
    bool fits;
    std::uint8_t forced;
    if (x <= 0.0f) {
        m.put32(c + 4, m.u32(c + 4) & ~0x3000000u);
        m.put32(c + rec::car::kBranch, 100);
        // Branch 100 owns lanes 0 to 2 and 6 to 8, branch 101 lanes 3 to 5 and 9 to 11. Lane 7 is
        // kept at x = -3 but becomes lane 3 at x = 4; a lane above 11 fits neither side.
        fits = lane <= 2 || (lane >= 6 && lane <= 8);
        forced = 2;
    } else {
        m.put32(c + 4, (m.u32(c + 4) | 0x1000000u) & ~0x2000000u);
        m.put32(c + rec::car::kBranch, 101);
        fits = (lane >= 3 && lane <= 5) || (lane >= 9 && lane <= 11);
        forced = 3;
    }
    if (fits || keep_rival) return;
    m.put8(c + rec::car::kLane, forced);
    m.put32(c + 2824, 0);
    m.put32(c + 2816, 0);
    m.put32(c + 2820, 0);
}

void T::lights_46c6e0(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    Scratch block(*this, 32);
    const u32 t = m.u32(kLightThresholds);
    const float t0 = m.f32(t), t1 = m.f32(t + 4), t2 = m.f32(t + 8);
    const float least = image_f32(kLeastIntensity);
    const float v = m.f32(c + 3024);
    const auto clamp = [&](float x) { return x < least ? least : (x > 1.0f ? 1.0f : x); };
    bool on0 = v >= t0, on1 = false, on2 = false;
    const u32 count = (v >= t0 ? 1u : 0u) + (v >= t1 ? 1u : 0u) + (v >= t2 ? 1u : 0u);
    float i1 = 0.0f, i2 = 0.0f;
    if (v >= t1) {
        on1 = true;
        i1 = clamp((v - t1) / (t2 - t1));
    }
    if (v >= t2) {
        on2 = true;
        i1 = 1.0f;
        i2 = clamp((v - t2) / (1.0f - t2));
    }
    // A zero byte at +3126 keeps the first two lights on at half intensity or more even below
    // their thresholds; the level count is not raised with them.
    if (m.u8(c + 3126) == 0 && v < t2) {
        on0 = on1 = true;
        if (i1 < 0.5f) i1 = 0.5f;
    }
    m.putf(c + 3028, i1);
    m.putf(c + 3032, i2);
    // The old light bits are cleared first, so a light that has gone out does not linger; the
    // other bits of the word are kept.
    u32 w = m.u32(c + 12) & ~(0x200u | 0x400u | 0x3000u | 0x10000u);
    w |= (on1 ? 0x200u : 0u) | (on2 ? 0x400u : 0u) | (count & 3u) << 12 | (on0 ? 0x10000u : 0u);
    m.put32(c + 12, w);
}

}  // namespace velora::platform::traffic_module
