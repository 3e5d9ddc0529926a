// The sounds of the player's car and of the cars around it in a race:
// engine, road, skid, wall scrape, the two nearest engines with their
// Doppler shift, and the whoosh of a car being passed.
#include <array>
#include <cmath>
#include <stdexcept>

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "race_core/race_core_local.h"
#include "race_core/race_sound_module.h"

namespace velora::platform {

namespace {

using race_core_local::player_object;

using u32 = std::uint32_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using driving::X87;
using namespace race_sound;

// Offsets in the player's car-sound record.
constexpr u32 kPos = 0x00, kVel = 0x0C, kPanVector = 0x18, kEngine = 0x1C, kDrive = 0x20, kDrivePrev = 0x24;
constexpr u32 kDrive2 = 0x28, kSpeed = 0x30, kValueL = 0x34, kWallSide = 0x38, kWallContact = 0x3C;
constexpr u32 kGear = 0x40, kTopGear = 0x44, kByte13 = 0x48, kValueE = 0x4C, kPhysBit = 0x50;
constexpr u32 kWheels = 0x54, kEventFlag = 0xC8, kEventIndex = 0xCC;
constexpr u32 wheel(u32 w, u32 field) { return kWheels + 24 * w + field; }
// Wheel fields: surface flags, previous flags, i16, value A, value B, f32.
constexpr u32 kSurface = 0, kSurfacePrev = 4, kWheelI16 = 8, kValueA = 12, kValueB = 16, kWheelF = 20;
// A near-car record.
constexpr u32 kNearCar = 0, kNearPos = 4, kNearVel = 16, kNearDist = 28, kNearDrive = 32, kNearEngine = 36;

// Throws unless the slot has host bytes and a non-zero length, so callers can wrap the result in a
// RaceSoundObj without checking it again.
const RaceSoundView& car_view(const RaceSoundWorld& world, u32 slot) {
    const RaceSoundView& v = world.cars[slot];
    if (v.host == nullptr || v.length == 0) throw std::out_of_range("race sound: car event work not provided");
    return v;
}

// Goes through 64 bits, so a negative value keeps its two's complement pattern in the low 32 bits:
// -62 becomes 0xFFFFFFC2.
u32 int_of(X87 x) { return static_cast<u32>(static_cast<std::uint64_t>(race_sound_int(x.value))); }
// The limits are applied to the 64-bit integer before it is narrowed, so a value too large for 32
// bits ends at a limit and does not wrap.
i32 clamp_int(X87 x, i32 lo, i32 hi) {
    const i64 v = race_sound_int(x.value);
    return static_cast<i32>(v < lo ? lo : v > hi ? hi : v);
}
X87 f(const RaceSoundState& s, u32 address) { return X87(s.f32(address)); }

// The index of the first engine-table entry above `speed`, within
// lower..127; 127 when none is above.
u32 engine_index(float speed, u32 lower) {
    const RaceSoundTables& t = race_sound_tables();
    // The comparison is strict, so a speed equal to an entry moves on to the next one. The scan
    // starts at entry 0, not at `lower`: with lower = 2 and entry 0 already above the speed, the
    // answer is raised from 0 to 2. A NaN speed compares false against every entry and ends as
    // 127.
    for (u32 i = 0; i < 128; ++i) {
        if (t.engine[i] > speed) return i < lower ? lower : i > 127 ? 127 : i;
    }
    return 127;
}

driving::PcVec3 vec(const RaceSoundState& s, u32 address) {
    return {s.f32(address), s.f32(address + 4), s.f32(address + 8)};
}
driving::PcVec3 vec(const RaceSoundObj& o, u32 offset) { return {o.f32(offset), o.f32(offset + 4), o.f32(offset + 8)}; }
driving::PcVec3 minus(const driving::PcVec3& a, const driving::PcVec3& b) {
    return {(X87(a[0]) - X87(b[0])).stored(), (X87(a[1]) - X87(b[1])).stored(), (X87(a[2]) - X87(b[2])).stored()};
}
bool has_nan(const driving::PcVec3& v) { return std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]); }

// The road strength k, from 0 to 1: speed times (1 + 0.8 times the summed magnitudes of value A),
// times 0.04. With all four values zero, speed 10 gives 0.4 and the cap is reached near 25; a sum
// of 1 lifts the first case to 0.72.
X87 road_k(const RaceSoundState& s, u32 r) {
    // The wheels are added from 3 down to 0. Floating-point addition is not associative, so
    // another order could change the last bits of the result.
    const X87 sum = ((X87(std::fabs(s.f32(r + wheel(3, kValueA)))) + X87(std::fabs(s.f32(r + wheel(2, kValueA))))) +
                     X87(std::fabs(s.f32(r + wheel(1, kValueA))))) +
                    X87(std::fabs(s.f32(r + wheel(0, kValueA))));
    const X87 a = (sum * X87(0.8f) + X87(1)) * f(s, r + kSpeed);
    const X87 k = X87(std::fabs(a.value)) * X87(0.04f);
    return k > X87(1) ? X87(1) : k;
}

// Drives one road channel from one wheel. The table rows are triples of mask, sound id and gain
// starting at word 37, so row 2 sits at words 43, 44 and 45. The first row sharing a bit with the
// surface flags wins, which makes row order a priority; with no match the channel's parameters 0
// and 2 go to zero.
void road_channel(RaceSoundState& s, u32 r, u32 channel, u32 w, X87 k, i32 pan) {
    const RaceSoundTables& t = race_sound_tables();
    const u32 flags = s.u32(r + wheel(w, kSurface));
    for (u32 e = 0; e < 10; ++e) {
        const u32 mask = t.word(37 + 3 * e);
        if ((mask & flags) == 0) continue;
        const u32 id = t.word(38 + 3 * e);
        const float gain = std::bit_cast<float>(t.word(39 + 3 * e));
        // Channel 5 remembers its last id in entry 0 and any other channel in entry 1. When the id
        // changes, parameters 0 and 2 are zeroed before the new id is written to parameter 5, so
        // the new sound does not start on the old one's values.
        u32& last = s.road_ids[channel == 5 ? 0 : 1];
        if (id != last) {
            last = id;
            race_sound_set_ics_4247b0(s, channel, 0, 0);
            race_sound_set_ics_4247b0(s, channel, 2, 0);
        }
        race_sound_set_ics_4247b0(s, channel, 5, id);
        // With a full fade factor and a table gain of 1 this is about 98.4 before the conversion
        // to an integer.
        race_sound_set_ics_4247b0(s, channel, 0,
                                  int_of(X87(0.8944272f) * f(s, kFadeFactor) * X87(gain) * X87(110)));
        race_sound_set_ics_4247b0(s, channel, 2, int_of(k * X87(120)));
        race_sound_set_ics_4247b0(s, channel, 1, static_cast<u32>(pan));
        return;
    }
    race_sound_set_ics_4247b0(s, channel, 0, 0);
    race_sound_set_ics_4247b0(s, channel, 2, 0);
}

}  // namespace

// 0x425100
void race_sound_car_425100(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    if ((world.flag(8) & 3) != 2) return;
    player_object(world);
    const u32 player = world.cars[8].address;
    // The fade-in: for as long as frames remain, the factor rises by 0.004 a call, so 250 calls
    // add 1.0. Only the frame count ends the climb. The factor scales the engine, road and skid
    // volumes.
    if (s.u32(kFadeFrames) != 0) {
        s.putf(kFadeFactor, (f(s, kFadeFactor) + X87(0.004f)).stored());
        s.put32(kFadeFrames, s.u32(kFadeFrames) - 1);
    }
    // Has to come before the channel routines, since they read the car record this call refreshes.
    race_sound_car_param_4256f0(s, world, kCarRecord, player);
    const u32 p = s.u32(kCarFrames);
    s.put32(kCarFrames, p + 1);
    // Sampled before the switch. With no wall sound held, the wall routine runs on every call, so
    // a new contact is heard at once. With one held, it runs only in phase 2, which slows its fade
    // to one step in four calls: from full intensity, some twenty steps or about 80 calls.
    const bool wall_idle = s.i32(kWall) < 0;
    // The channel work is spread over four calls: road and skid on the even phases, engine and
    // neighbouring cars on the odd ones.
    switch (p & 3) {
    case 0:
        race_sound_road_425a40(s, kCarRecord, 5, 4);
        race_sound_skid_4260e0(s, kCarRecord, 3);
        if (wall_idle) race_sound_wall_4264c0(s, kCarRecord, 6);
        break;
    case 1:
    case 3:
        race_sound_engine_4252e0(s, kCarRecord, 0, 1);
        if (wall_idle) race_sound_wall_4264c0(s, kCarRecord, 6);
        // Must precede the enemy call below, which reads the near-car record chosen and refreshed
        // here. Both records are refreshed in each odd phase, but phase 1 sounds the first on
        // channel 10 and phase 3 the second, 44 bytes further on, on channel 11.
        race_sound_near_cars_4267c0(s, world, kCarRecord, player, 0);
        race_sound_enemy_426b10(s, world, (p & 3) == 1 ? 10 : 11, kCarRecord,
                                (p & 3) == 1 ? kNearRecords : kNearRecords + 44, 20.0f, 1.0f);
        break;
    default:
        race_sound_road_425a40(s, kCarRecord, 5, 4);
        race_sound_skid_4260e0(s, kCarRecord, 3);
        race_sound_wall_4264c0(s, kCarRecord, 6);
        break;
    }
    race_sound_passing_426f50(s, world, services, player, kCarRecord);
    // An event index of 1 to 6 selects table words 86 to 91. Zero means that no event sound is
    // due.
    const u32 e = s.u32(kCarRecord + kEventIndex);
    if (e >= 1 && e <= 6) race_sound_set_se_424940(s, world, race_sound_tables().word(85 + e));
}

// 0x4256F0
void race_sound_car_param_4256f0(RaceSoundState& s, const RaceSoundWorld& world, u32 r, u32 work) {
    const RaceSoundObj o = race_sound_object(world, work);
    const RaceSoundObj phys = race_sound_object(world, 0x82E7F0);
    // The current drive value and surface flags are saved as the previous ones before they are
    // overwritten below; moving this copy further down would make old and new equal.
    s.put32(r + kDrivePrev, s.u32(r + kDrive));
    for (u32 w = 0; w < 4; ++w) s.put32(r + wheel(w, kSurfacePrev), s.u32(r + wheel(w, kSurface)));
    for (u32 k = 0; k < 3; ++k) {
        s.put32(r + kPos + 4 * k, o.u32(0x14 + 4 * k));
        // The player's velocity is scaled by 60, while the near-car records use 60.2. The two
        // factors are separate constants in the arithmetic.
        s.putf(r + kVel + 4 * k, (X87(o.f32(0x20 + 4 * k)) * X87(60)).stored());
    }
    // Stores a guest address, not the vector itself. The enemy routine resolves it later and reads
    // three floats there for its pan.
    s.put32(r + kPanVector, work + 0x70);
    s.putf(r + kEngine, static_cast<float>(static_cast<double>(o.u32(0x48))));
    // Scales by 1/256, so a raw value of 256 gives 1.0. The engine mix needs this result within 0
    // to 1.
    s.putf(r + kDrive, (X87(o.i32(0x34)) * X87(0.00390625f)).stored());
    s.putf(r + kDrive2, (X87(o.i32(0x38)) * X87(0.00390625f)).stored());
    s.putf(r + kSpeed, (X87(o.f32(0x1C4)) * X87(60)).stored());
    // Either of the two floats being positive forces the value to zero, which removes its share of
    // the engine volume.
    s.putf(r + kValueL, o.f32(0x2C8) > 0.0f || o.f32(0x2F8) > 0.0f ? 0.0f : o.f32(0x1CC));
    s.put32(r + kWallSide, o.u8(0x281));
    s.put32(r + kWallContact, o.u32(0x2A8));
    s.put32(r + kGear, o.u32(0x208));
    // Two steps: the word at 0x2B4 is a guest address, and the top gear is read 0x10A0 bytes
    // beyond it.
    s.put32(r + kTopGear, race_sound_object(world, o.u32(0x2B4) + 0x10A0).u32(0));
    s.put32(r + kByte13, o.u8(0x13));
    s.putf(r + kValueE, o.f32(0xE68));
    s.put32(r + kPhysBit, (phys.u32(0x244) >> 4) & 1);
    for (u32 w = 0; w < 4; ++w) {
        // The wheel blocks lie 0xF4 bytes apart: wheel 0 starts at 0x330 and wheel 3 at 0x60C.
        const u32 block = 0x330 + 0xF4 * w;
        s.put32(r + wheel(w, kSurface), o.u32(0x24C + 4 * w));
        s.put32(r + wheel(w, kWheelI16), static_cast<u32>(static_cast<i32>(phys.i16(block + 0x16))));
        s.putf(r + wheel(w, kValueA), phys.f32(block + 0x08));
        s.putf(r + wheel(w, kValueB), phys.f32(block + 0x0C));
        s.putf(r + wheel(w, kWheelF), phys.f32(block + 0x00));
    }
    // A positive counter replaces both values of wheels 2 and 3, so this must follow the loop that
    // loads them. The new value B is wheel 2's B less the counter times 0.0166, and A is 1 minus
    // that. With a counter of 30 and B = 1.0, B becomes about 0.502 and A about 0.498. The result
    // is computed once, before the loop overwrites wheel 2, so both wheels get the same pair.
    const i32 t = o.i32(0xD9C);
    if (t >= 1) {
        const X87 g = f(s, r + wheel(2, kValueB)) - X87(static_cast<u32>(t)) * X87(0.016611295f);
        for (u32 w = 2; w < 4; ++w) {
            s.putf(r + wheel(w, kValueB), g.stored());
            s.putf(r + wheel(w, kValueA), (X87(1) - X87(g.stored())).stored());
        }
    }
    // Bit 1 of the event word must be set for either result to be non-zero; bits 2 to 6 hold the
    // kind. Flag and index are decided separately. For example, event 0x16 has kind 5: with a
    // second word of 45 it gives index 4, while the flag stays 0 because kind 5 is in the exempt
    // list. The flag mutes the skid sound; the index picks an event sound.
    u32 flag = 0, index = 0;
    const u32 event = o.u32(0x2F0);
    if ((event & 2) != 0) {
        const u32 k = (event >> 2) & 31;
        const u32 c = o.u32(0x2F4);
        switch (k) {
        case 2: case 5: case 12: case 13: case 15: case 17: case 18: case 19: break;
        default: flag = 1;
        }
        if (k == 1 && c == 112) index = 1;
        else if (k == 2 && c == 1) index = 3;
        else if (k == 3 && c == 41) index = 6;
        else if (k == 5 && c == 45) index = 4;
        else if (k == 7 && c == 47) index = 5;
    }
    s.put32(r + kEventFlag, flag);
    s.put32(r + kEventIndex, index);
}

// 0x4252E0
void race_sound_engine_4252e0(RaceSoundState& s, u32 r, u32 a_channel, u32 b_channel) {
    const float engine = s.f32(r + kEngine);
    const u32 x = engine_index(engine, 2);
    race_sound_set_ics_4247b0(s, a_channel, 2, x);
    race_sound_set_ics_4247b0(s, b_channel, 2, x);
    // Turns the engine index into a volume weight of (80 + 0.4x) / 127. Index 2 gives 0.636, which
    // stands for w but is raised to 0.8 for t; from index 118 the value passes 1 and both weights
    // stay at 1.
    const X87 sv = (X87(x) * X87(0.4f) + X87(80)) * X87(0.007874016f);
    X87 w(1), t(1);
    if (!(sv > X87(1))) {
        w = sv < X87(0.4f) ? X87(0.4f) : sv;
        t = sv < X87(0.8f) ? X87(0.8f) : sv;
    }
    const u32 gear = s.u32(r + kGear);
    const u32 top = s.u32(r + kTopGear);
    X87 a = f(s, r + kDrive);
    // Near the top of the engine range in top gear, at speed, the drive value is replaced by 1,
    // which leaves the second channel at zero volume. This must come before the powers, as both
    // use a.
    if (s.f32(r + kSpeed) > 10.0f && engine > 8400.0f && gear == top) a = X87(1);
    bool domain = false;
    // The drive value splits the engine between two channels: a to the power 0.3 for the first, (1
    // - a) to the power 0.25 for the second. At a = 0.5 these are about 0.81 and 0.84, so the
    // middle of the range is not quieter than the ends. A domain error reported by either power
    // throws.
    const double p = race_sound_pow_5826d0(a.value, 0.30000001192092896, domain);
    if (domain) throw std::domain_error("425535 _CIpow domain (car sound +0x20 outside [0,1])");
    const X87 c = X87(p) * w;
    const double q = race_sound_pow_5826d0((X87(1) - a).value, 0.25, domain);
    if (domain) throw std::domain_error("425552 _CIpow domain (1 - car sound +0x20 outside [0,1])");
    const X87 h = X87(q) * t;
    const X87 l = f(s, r + kValueL);
    // A negative value acts through its square root and a positive one through its square: -0.25
    // gives 0.5, while 0.5 gives 0.25. The gain then rises by 0.06 of that, and by 1.43 times as
    // much in gears below 2.
    const X87 i = l < X87(0) ? driving::x87_sqrt(-l) : l * l;
    X87 k = i * X87(0.06f);
    if (gear < 2) k = k * X87(1.43f);
    X87 o = k + X87(1);
    const X87 e = f(s, r + kValueE);
    // The doubling takes precedence; the value E gain applies only when the doubling does not.
    if (s.u32(r + kByte13) == 1 && engine > 8500.0f && gear < top) o = o + o;
    else if (e > X87(0)) o = o * (e + X87(1));
    const X87 fo = o * f(s, kFadeFactor);
    const auto volume = [&](X87 v) {
        // The upper limit of 127 is applied in 64 bits, before narrowing. With all factors at 1
        // the value is 51.5 ahead of the conversion.
        const i64 n = race_sound_int((v * fo * X87(51.5f)).value);
        return static_cast<u32>(static_cast<std::uint64_t>(n < 127 ? n : 127));
    };
    race_sound_set_ics_4247b0(s, a_channel, 0, volume(c));
    race_sound_set_ics_4247b0(s, b_channel, 0, volume(h));
}

// 0x425A40
void race_sound_road_425a40(RaceSoundState& s, u32 r, u32 a_channel, u32 b_channel) {
    const X87 k = road_k(s, r);
    // Wheels 0 and 1 share one strength but are panned apart. The pair relies on exactly one of
    // the channels being 5: otherwise both would use the same remembered id and keep resetting
    // each other.
    road_channel(s, r, a_channel, 0, k, -36);
    road_channel(s, r, b_channel, 1, k, 36);
}

// 0x4260E0
void race_sound_skid_4260e0(RaceSoundState& s, u32 r, u32 channel) {
    auto silence = [&] {
        race_sound_set_ics_4247b0(s, channel, 0, 0);
        race_sound_set_ics_4247b0(s, channel, 2, 0);
    };
    // Slow driving or a raised event flag mutes the channel before any wheel is looked at.
    if (s.f32(r + kSpeed) < 0.2f || s.u32(r + kEventFlag) != 0) return silence();
    std::array<X87, 4> g{};
    X87 q(0);
    for (u32 w = 0; w < 4; ++w) {
        const X87 a = f(s, r + wheel(w, kValueA));
        const X87 b = f(s, r + wheel(w, kValueB));
        // The slip of one wheel: the shortfall of value B from 1 plus a share of value A, counted
        // only while B is below 0.999. With A = 0.2 and B = 0.7 it is 0.3 + 0.12 = 0.42. A
        // negative A counts through its square root instead.
        const X87 e = a < X87(0) ? driving::x87_sqrt(-a) : a * X87(0.6f);
        g[w] = b < X87(0.999f) ? (X87(1) - b) + e : X87(0);
        // Counts the wheels on the selected surfaces in steps of 0.1, whatever their slip. This
        // count sets the volume (one wheel gives about 126.5 at full fade factor), while the
        // largest slip sets parameter 2.
        if ((s.u32(r + wheel(w, kSurface)) & 0xF00402u) != 0) q = q + X87(0.1f);
    }
    X87 k = g[0];
    for (u32 w = 1; w < 4; ++w)
        if (g[w] > k) k = g[w];
    if (k > X87(1)) k = X87(1);
    const X87 u = g[0] + (g[1] + (g[2] + g[3]));
    // The balance between wheels 1 and 3 and wheels 0 and 2, from -1 to 1. If wheels 1 and 3 hold
    // 0.3 of a total of 0.4, it is 0.5 and the pan value 31. The test on a tiny total also
    // prevents a division by zero.
    const X87 n = u < X87(0.001f) ? X87(0) : X87(2) * ((g[1] + g[3]) / u) - X87(1);
    if (!(q > X87(0.01f))) return silence();
    race_sound_set_ics_4247b0(s, channel, 0,
                              int_of(driving::x87_sqrt(q + X87(0.6f)) * f(s, kFadeFactor) * X87(151.2f)));
    race_sound_set_ics_4247b0(s, channel, 2, int_of(k * X87(126)));
    race_sound_set_ics_4247b0(s, channel, 1, int_of(n * X87(62)));
}

// 0x4264C0
void race_sound_wall_4264c0(RaceSoundState& s, u32 r, u32 channel) {
    // The wall state is four consecutive words that persist between calls: id, gain, pan and
    // intensity. A negative id means that no wall sound is held.
    const u32 kId = kWall, kGain = kWall + 4, kPan = kWall + 8, kIntensity = kWall + 12;
    // The fade step comes before the contact test, so a contact in the same call still ends at
    // full intensity. Dropping below zero releases the id.
    X87 intensity = f(s, kIntensity) - X87(0.05f);
    if (intensity < X87(0)) {
        intensity = X87(0);
        s.put32(kId, 0xFFFFFFFF);
    }
    s.putf(kIntensity, intensity.stored());
    const u32 contact = s.u32(r + kWallContact);
    if (contact != 0 && s.f32(r + kSpeed) > 0.27f) {
        const RaceSoundTables& t = race_sound_tables();
        // Six rows of mask, id and gain start at word 67. The first row that shares a bit with the
        // contact word wins, so row order is a priority here too.
        for (u32 e = 0; e < 6; ++e) {
            if ((t.word(67 + 3 * e) & contact) == 0) continue;
            s.putf(kIntensity, 1.0f);
            float pan = 0.0f;
            switch (s.u32(r + kWallSide)) {
            case 0: pan = -0.4f; break;
            case 1: pan = -0.6f; break;
            case 2: pan = 0.6f; break;
            case 3: pan = 0.4f; break;
            default: break;
            }
            s.putf(kPan, pan);
            s.put32(kId, t.word(68 + 3 * e));
            // Gains are copied as raw float bits. A set physics bit replaces the table's gain with
            // 1.0.
            s.put32(kGain, s.u32(r + kPhysBit) != 0 ? std::bit_cast<u32>(1.0f) : t.word(69 + 3 * e));
            break;
        }
    }
    const i32 id = s.i32(kId);
    if (id < 0) {
        race_sound_set_ics_4247b0(s, channel, 2, 0);
        return;
    }
    race_sound_set_ics_4247b0(s, channel, 5, static_cast<u32>(id));
    race_sound_set_ics_4247b0(s, channel, 0, int_of(f(s, kGain) * X87(127)));
    race_sound_set_ics_4247b0(s, channel, 2, int_of(f(s, kIntensity) * X87(127)));
    race_sound_set_ics_4247b0(s, channel, 1, int_of(f(s, kPan) * X87(63)));
}

// 0x4267C0
void race_sound_near_cars_4267c0(RaceSoundState& s, const RaceSoundWorld& world, u32, u32 player_work, u32 group) {
    // `used` marks a candidate already tied to a record, so that one car cannot fill both.
    struct Candidate {
        u32 car = 0;
        float distance = 0.0f;
        bool used = false;
    };
    std::array<Candidate, 4> best{};
    u32 held = 0;
    const u32 player_number = race_sound_object(world, player_work).u32(0x00);
    for (u32 slot = 9; slot < 32; ++slot) {
        if ((world.flag(slot) & 3) != 2) continue;
        const RaceSoundView& v = car_view(world, slot);
        const RaceSoundObj o{v.host, v.length};
        o.u32(800 - 4);  // the view holds the fields read
        // Only cars of the requested group with bit 0 of byte 4 set compete for a place.
        if (o.u32(0x31C) != group || (o.u8(0x04) & 1) == 0) continue;
        // The distance table has rows of 24 entries, one row per player number: player 1 and car 3
        // give entry 27. The index is formed in 64 bits, so a large number fails the range check
        // and does not wrap into it.
        const std::uint64_t index = static_cast<std::uint64_t>(player_number) * 24 + o.u32(0x00);
        if (world.distances == nullptr || index >= world.distance_count)
            throw std::out_of_range("race sound: distance table 802AF0 not provided");
        const float d = world.distances[index];
        // Insertion into a list sorted by rising distance; equal distances keep slot order. With 5
        // and 9 held, a 7 stops at position 1 and pushes the 9 to position 2. Once four are held,
        // the farthest drops off.
        u32 at = held;
        while (at > 0 && best[at - 1].distance > d) --at;
        if (at >= 4) continue;
        for (u32 k = (held < 4 ? held : 3); k > at; --k) best[k] = best[k - 1];
        best[at] = Candidate{v.address, d, false};
        if (held < 4) ++held;
    }
    const u32 usable = held < 2 ? held : 2;
    const u32 base = kNearRecords + 88 * group;
    // First pass: a record whose car is still among the two nearest keeps it, even if the two have
    // swapped rank, so a car stays on its own channel. With A and B recorded and C and A nearest,
    // record 0 keeps A and record 1 is emptied.
    for (u32 j = 0; j < 2; ++j) {
        const u32 rec = base + 44 * j;
        const u32 car = s.u32(rec + kNearCar);
        bool kept = false;
        for (u32 c = 0; c < usable && car != 0; ++c) {
            if (!best[c].used && best[c].car == car) {
                best[c].used = true;
                s.putf(rec + kNearDist, best[c].distance);
                kept = true;
                break;
            }
        }
        if (!kept) s.put32(rec + kNearCar, 0);
    }
    // Second pass: empty records take the candidates left over, so C goes to record 1 in that
    // example. It must follow the whole first pass, or a car already recorded further on could be
    // taken twice.
    for (u32 j = 0; j < 2; ++j) {
        const u32 rec = base + 44 * j;
        if (s.u32(rec + kNearCar) != 0) continue;
        for (u32 c = 0; c < usable; ++c) {
            if (best[c].used) continue;
            best[c].used = true;
            s.put32(rec + kNearCar, best[c].car);
            s.putf(rec + kNearDist, best[c].distance);
            break;
        }
    }
    for (u32 j = 0; j < 2; ++j) {
        const u32 rec = base + 44 * j;
        const u32 car = s.u32(rec + kNearCar);
        if (car == 0) continue;
        const RaceSoundObj o = race_sound_object(world, car);
        for (u32 k = 0; k < 3; ++k) {
            s.put32(rec + kNearPos + 4 * k, o.u32(0x14 + 4 * k));
            s.putf(rec + kNearVel + 4 * k, (X87(o.f32(0x20 + 4 * k)) * X87(60.2f)).stored());
        }
        // Near cars divide the raw drive value by 255, where the player's record divides by 256.
        s.putf(rec + kNearDrive, (X87(o.i32(0x34)) * X87(0.003921569f)).stored());
        s.putf(rec + kNearEngine, static_cast<float>(static_cast<double>(o.u32(0x48))));
    }
}

// 0x426B10
void race_sound_enemy_426b10(RaceSoundState& s, const RaceSoundWorld& world, u32 channel, u32 r, u32 n,
                             float range, float gain) {
    if (s.u32(n + kNearCar) == 0 || s.f32(n + kNearDist) > range) {
        race_sound_set_ics_4247b0(s, channel, 0, 0);
        race_sound_set_ics_4247b0(s, channel, 2, 0);
        return;
    }
    const driving::PcVec3 rp = vec(s, r + kPos), rv = vec(s, r + kVel);
    const driving::PcVec3 np = vec(s, n + kNearPos), nv = vec(s, n + kNearVel);
    // A NaN in any position or velocity leaves the channel at the values it had before.
    if (has_nan(rp) || has_nan(rv) || has_nan(np) || has_nan(nv)) return;
    const driving::PcVec3 d = driving::pc_d3dx_vec3_normalize(minus(np, rp));
    // Each car's speed along the line from the player to the near car, plus 340; the ratio of the
    // two is the pitch factor. With the player at rest and the near car pulling away at 20, it is
    // 340 / 360, about 0.944.
    const auto doppler = [&](const driving::PcVec3& v) {
        return ((X87(d[1]) * X87(v[1]) + X87(d[2]) * X87(v[2])) + X87(d[0]) * X87(v[0])) + X87(340);
    };
    const X87 k = doppler(rv) / doppler(nv);
    // The base-2 logarithm, with a ratio near zero answered as 0, since its logarithm has no
    // finite value at zero.
    const X87 l = std::fabs(k.value) < 1.0 / 8388608.0 ? X87(0) : X87(std::log(k.value) / std::log(2.0));
    const X87 e = l * X87(2.5f);
    // The pitch is split into whole twelfths and a remainder counted in 64ths of a twelfth (768 /
    // 12). The ratio of 0.944 gives e of about -0.206, or -2.47 twelfths. The fine part must use
    // the clamped coarse value, as it covers what that leaves over.
    const i32 coarse = clamp_int(e * X87(12), -64, 63);
    const i32 fine = clamp_int((e - X87(coarse) * X87(0.083333336f)) * X87(768), -64, 63);
    race_sound_set_ics_4247b0(s, channel, 3, static_cast<u32>(coarse));
    race_sound_set_ics_4247b0(s, channel, 4, static_cast<u32>(fine));
    const u32 x = engine_index(s.f32(n + kNearEngine), 1);
    race_sound_set_ics_4247b0(s, channel, 2, x);
    const RaceSoundObj m = race_sound_object(world, s.u32(r + kPanVector));
    const driving::PcVec3 mv = vec(m, 0);
    // The pan is the near car's direction projected on the vector whose address the car record
    // holds.
    const i32 pan = clamp_int(((X87(d[1]) * X87(mv[1]) + X87(d[2]) * X87(mv[2])) + X87(d[0]) * X87(mv[0])) * X87(64),
                              -64, 63);
    race_sound_set_ics_4247b0(s, channel, 1, static_cast<u32>(pan));
    // The distance share: at range 20, a car 10 away gives 0.55, and anything within about 1.8 is
    // limited to 1. It is squared below, so sound falls off faster than distance grows.
    X87 o = (X87(1) - f(s, n + kNearDist) / X87(range)) * X87(1.1f);
    if (o < X87(0)) o = X87(0);
    if (o > X87(1)) o = X87(1);
    X87 v = driving::x87_sqrt((f(s, n + kNearDrive) + X87(1)) * X87(0.5f)) *
            (o * o * (X87(x) * X87(0.0031496063f) + X87(0.6f))) * X87(gain);
    // Very faint results are cut to zero before scaling.
    if (v < X87(0.01f)) v = X87(0);
    if (v > X87(1)) v = X87(1);
    race_sound_set_ics_4247b0(s, channel, 0, int_of(v * X87(127)));
}

// 0x426F50
void race_sound_passing_426f50(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services,
                               u32 player_work, u32) {
    const RaceSoundObj p = race_sound_object(world, player_work);
    for (u32 slot = 9; slot < 32; ++slot) {
        // One word per slot, starting with slot 9, remembers that this car's passing sound has
        // been played.
        const u32 flag_at = kPassing + 4 * (slot - 9);
        const u32 state = world.flag(slot) & 3;
        if (state == 1) {
            s.put32(flag_at, 0);
            continue;
        }
        if (state != 2) continue;
        const RaceSoundView& v = car_view(world, slot);
        const RaceSoundObj o{v.host, v.length};
        if ((o.u8(0x04) & 0x41) != 0 || (o.u32(0x2F0) & 2) != 0) continue;
        if (services.pc_55a930() != 0) {
            const u32 w = o.u32(0xD14);
            if (w >= 1 && w <= 5) continue;
        }
        // The difference of two signed 16-bit positions, player minus other car. The remembered
        // flag is cleared only once the player is three or more behind, for example 100 against
        // 103, so two cars running level do not repeat the sound.
        const i32 ahead = static_cast<i32>(static_cast<std::int16_t>(p.i16(0x260))) - o.i16(0x260);
        if (ahead <= -3) {
            s.put32(flag_at, 0);
            continue;
        }
        if (s.u32(flag_at) != 0) continue;
        const driving::PcVec3 r = driving::pc_d3dx_vec3_normalize(minus(vec(o, 0x14), vec(p, 0x14)));
        const driving::PcVec3 pv = driving::pc_d3dx_vec3_normalize(vec(p, 0x20));
        const X87 dot = (X87(r[2]) * X87(pv[2]) + X87(r[0]) * X87(pv[0])) + X87(r[1]) * X87(pv[1]);
        // A positive product means the other car still lies ahead of the player's direction of
        // travel; the sound waits until it is level or behind.
        if (dot > X87(0)) continue;
        // The sign of the horizontal cross product tells on which side the other car lies and
        // picks one word of a pair; each group has its own pair, so group 1 uses 94 or 95. The
        // 64-bit index keeps a large group from wrapping past the check below.
        const X87 c = X87(r[2]) * X87(pv[0]) - X87(pv[2]) * X87(r[0]);
        const std::uint64_t group = o.u32(0x31C);
        const std::uint64_t word = (c > X87(0) ? 93 : 92) + 2 * group;
        if (word >= RaceSoundTables::kSoundWords)
            throw std::out_of_range("race sound table read outside 623EA4..624037");
        race_sound_set_se_424940(s, world, race_sound_tables().word(static_cast<u32>(word)));
        s.put32(flag_at, 1);
        // At most one passing sound starts per call. Later slots keep their flags and are examined
        // on the next call.
        return;
    }
}

}  // namespace velora::platform
