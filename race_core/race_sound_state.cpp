// The race sound's state, its two queues, the voices and balance sets, the
// engine preview, the crowd cheer and the course ambience.
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "bridge/x87.h"
#include "install/exe_image.h"
#include "race_core/race_core_local.h"
#include "race_core/race_sound_module.h"

namespace velora::platform {

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using driving::X87;
namespace VLR_UNITY_ID {
using race_core_local::player_object;
using namespace race_sound;

// Turns race state into sound commands held in two ring queues, then hands a limited number per
// frame to the services. Start-up has to run first: it picks a balance set, fills the channel
// copies with 0x7FFF, resets both queues and queues the opening voice settings. The frame routine
// then refreshes the active balance, lets the ambience and cheer code queue changes, and drains
// both queues last. Channel commands go through one setter that scales volumes by the active
// balance and drops repeats. PC addresses are resolved to host views whose reads are
// bounds-checked and throw outside the view.
RaceSoundTables Tables{};
// These three objects must stay below Tables: statics in one source file are constructed in
// declaration order, and they are given pointers into it.
const ExeCopy copy_sound(Tables.sound.data(), 0x623EA4, sizeof Tables.sound);
const ExeCopy copy_engine(Tables.engine.data(), 0x624038, sizeof Tables.engine);
const ExeCopy copy_balance(Tables.balance.data(), 0x624238, sizeof Tables.balance);

constexpr u32 kChannelCount = 17;

// A channel record is six words, hence the 24-byte stride. Channel 2, parameter 5 lies 48 + 20 =
// 68 bytes past kChannels. The word holds the value last accepted for the queue, which the setter
// compares against.
u32 channel_field(u32 channel, u32 parameter) { return kChannels + 24 * channel + 4 * parameter; }

// The seven words of a balance set into both the selected and the active set.
void choose_set(RaceSoundState& s, u32 first_word) {
    // Both copies are written because the frame routine reloads the active set from the selected
    // one in modes 13 and 16; a set written to the active copy alone would be lost there.
    const RaceSoundTables& t = race_sound_tables();
    for (u32 k = 0; k < 7; ++k) {
        s.put32(kSelectedSet + 4 * k, t.balance[first_word + k]);
        s.put32(kActiveSet + 4 * k, t.balance[first_word + k]);
    }
}

// Leaves the selected set alone, so a temporary balance can be undone by copying the selected set
// back.
void activate_set(RaceSoundState& s, u32 first_word) {
    const RaceSoundTables& t = race_sound_tables();
    for (u32 k = 0; k < 7; ++k) s.put32(kActiveSet + 4 * k, t.balance[first_word + k]);
}

// Gives the first word of a seven-word set. Modes other than 13 and 16 use word 0; in those two, a
// setting of 0, 1 or 2 gives 8, 15 or 22, and a larger setting falls back to 15.
u32 balance_word(const RaceSoundWorld& world, RaceSoundServices& services) {
    if (world.mode != 13 && world.mode != 16) return 0;
    const u32 v = services.pc_48b1c0();
    return 8 + 7 * (v <= 2 ? v : 1);
}

// Keeps the low 32 bits, so a negative result survives as two's complement: -1 becomes 0xFFFFFFFF
// and casts back to -1 as i32.
u32 to_u32(i64 v) { return static_cast<u32>(static_cast<std::uint64_t>(v)); }
u32 sound_int_of(X87 x) { return to_u32(race_sound_int(x.value)); }

bool kind_of(u32 k, std::initializer_list<u32> kinds) {
    for (u32 x : kinds)
        if (k == x) return true;
    return false;
}

u32 object_kind(const RaceSoundWorld& world, RaceSoundServices& services, u32 object) {
    // 108 bytes is exactly what the read below needs: the word at 0x68 ends at 0x6C, which is 108.
    if (world.resolve(object, 108) == nullptr)
        throw std::out_of_range("race sound: PC object not provided by the integrator");
    return services.pc_44dc50(race_sound_object(world, object).u32(0x68));
}

bool first_stage_test(RaceSoundServices& services) {
    // Both services are asked, as the game does, before either is tested.
    const u32 a = services.pc_48b310();
    if (a == 0) return false;
    return services.pc_48b350() != 0;
}

void cheer_set(RaceSoundState& s, u32 intensity, u32 level) {
    s.cheer_intensity = intensity;
    s.cheer_level = level;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// ---- views

u32 RaceSoundObj::u32(std::uint64_t offset) const {
    // Testing the offset first keeps the subtraction from wrapping, which offset + 4 <= left could
    // not promise for a huge offset.
    if (offset > left || left - offset < 4) throw std::out_of_range("race sound object field outside view");
    return driving::Bytes::load32(data + offset);
}

std::int16_t RaceSoundObj::i16(std::uint64_t offset) const {
    if (offset > left || left - offset < 2) throw std::out_of_range("race sound object field outside view");
    // Little-endian, with the sign restored by the cast: bytes FF FF combine to 65535 and come
    // back as -1.
    return static_cast<std::int16_t>(data[offset] | data[offset + 1] << 8);
}

u8 RaceSoundObj::u8(std::uint64_t offset) const {
    if (offset >= left) throw std::out_of_range("race sound object field outside view");
    return data[offset];
}

float RaceSoundObj::f32(std::uint64_t offset) const {
    const std::uint32_t bits = u32(offset);
    float f;
    // Copies the bit pattern instead of converting the number; memcpy also avoids the aliasing
    // trouble of a pointer cast.
    std::memcpy(&f, &bits, 4);
    return f;
}

u8 RaceSoundWorld::flag(u32 slot) const {
    if (event_flags == nullptr || slot >= kEventFlags) throw std::out_of_range("event flag 79FB48 outside view");
    return event_flags[slot];
}

// Finds a view holding the whole range of length bytes, not just its first byte, and returns null
// if none does. The pointer refers into the world object, so it must not outlive it.
const RaceSoundView* RaceSoundWorld::resolve(u32 address, std::uint64_t length) const {
    auto holds = [&](const RaceSoundView& v) {
        if (v.host == nullptr || address < v.address) return false;
        // The lower bound was checked above, so this unsigned subtraction cannot wrap. Comparing
        // the remaining length also avoids overflow in address + length.
        const std::uint64_t offset = address - v.address;
        return offset <= v.length && v.length - offset >= length;
    };
    for (const RaceSoundView& v : cars)
        if (holds(v)) return &v;
    if (holds(physical)) return &physical;
    if (holds(params)) return &params;
    return nullptr;
}

// Needs only the first byte to be inside a view and throws otherwise. The result carries the bytes
// left from there on, so later field reads are checked one by one. Where views overlap, the cars
// win, then physical, then params.
RaceSoundObj race_sound_object(const RaceSoundWorld& world, u32 address) {
    auto holds = [&](const RaceSoundView& v) {
        return v.host != nullptr && address >= v.address && address - v.address < v.length;
    };
    const RaceSoundView* found = nullptr;
    for (const RaceSoundView& v : world.cars)
        if (found == nullptr && holds(v)) found = &v;
    if (found == nullptr && holds(world.physical)) found = &world.physical;
    if (found == nullptr && holds(world.params)) found = &world.params;
    if (found == nullptr) throw std::out_of_range("race sound: PC object not provided by the integrator");
    const std::uint64_t offset = address - found->address;
    return RaceSoundObj{found->host + offset, found->length - offset};
}

u32 RaceSoundTables::word(u32 index) const {
    if (index >= kSoundWords) throw std::out_of_range("race sound table read outside 623EA4..624037");
    return sound[index];
}

RaceSoundTables& race_sound_tables() { using namespace VLR_UNITY_ID; return Tables; }

// Truncates toward zero, so -2.9 gives -2. The negated test also catches NaN, and such input
// yields 0 where the bare cast would be undefined.
i64 race_sound_int(double x) {
    // Both bounds are exact doubles: -2^63 fits, 2^63 does not.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
    return static_cast<i64>(x);
}

// Clamps to 0..127 after truncation. A value beyond the 64-bit range becomes 0 first, so a huge
// positive input gives 0 and not 127.
u32 race_sound_level(double x) {
    const i64 v = race_sound_int(x);
    return static_cast<u32>(v < 0 ? 0 : v > 127 ? 127 : v);
}

// ---- queues

// 0x427A20
u32 race_sound_volume_427a20(const RaceSoundState& s, u32 channel, i32 value) {
    using namespace VLR_UNITY_ID;
    // Word 5 serves the channels not listed below, among them 2 for the cheer and 15 for the
    // ambience.
    u32 word = 5;
    if (channel <= 1) word = 1;
    else if (channel == 3) word = 2;
    else if (channel >= 8 && channel <= 14) word = 3;
    else if (channel == 6) word = 4;
    // The product is truncated, then clamped: value 127 with a factor of 0.5 gives 63, and a
    // factor above 1 cannot push the level past 127.
    return race_sound_level((X87(value) * X87(s.f32(kActiveSet + 4 * word))).value);
}

// 0x4247B0
void race_sound_set_ics_4247b0(RaceSoundState& s, u32 channel, u32 parameter, u32 value) {
    using namespace VLR_UNITY_ID;
    const u32 write = s.u32(kIcsWrite);
    // Write equal to read means full. This returns before the channel copy is changed, so the same
    // request made later still counts as a change and can be queued.
    if (write == s.u32(kIcsRead)) return;
    // Scaling comes before the comparison, so a changed balance factor can queue a new volume even
    // when the caller passes the same value.
    if (parameter == 0) value = race_sound_volume_427a20(s, channel, static_cast<i32>(value));
    const u32 field = channel_field(channel, parameter);
    if (s.u32(field) == value) return;
    s.put32(field, value);
    const u32 entry = kIcsQueue + 12 * write;
    s.put32(entry, channel);
    s.put32(entry + 4, parameter);
    s.put32(entry + 8, value);
    s.put32(kIcsWrite, write == kIcsEntries - 1 ? 0 : write + 1);
}

// 0x424820
void race_sound_flush_ics_424820(RaceSoundState& s, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    const RaceSoundTables& t = race_sound_tables();
    // At most 16 commands leave per call; the rest wait. The 85 voice commands queued at start-up
    // would need six calls.
    for (int n = 0; n < 16; ++n) {
        u32 next = s.u32(kIcsRead) + 1;
        if (next == kIcsEntries) next = 0;
        // The read index names the last entry consumed, so the queue is empty when the slot after
        // it is the write slot. One slot therefore stays unused, which tells empty from full.
        if (next == s.u32(kIcsWrite)) return;
        const u32 entry = kIcsQueue + 12 * next;
        const u32 parameter = s.u32(entry + 4);
        if (parameter > 100) throw std::out_of_range("race sound table read outside 623EA4..624037");
        services.pc_42eff0(s.u32(entry), s.u32(entry + 8), t.word(parameter));
        // Advanced after the service call, so an exception from the call or the table check leaves
        // the entry queued.
        s.put32(kIcsRead, next);
    }
}

// 0x424880
void race_sound_init_se_queue_424880(RaceSoundState& s) {
    using namespace VLR_UNITY_ID;
    for (u32 k = 0; k < kSeEntries; ++k) s.put32(kSeSlots + 4 * k, 0xFFFFFFFF);
    s.put32(kSeWrite, 0);
    // Read sits one slot behind write on the ring, which is the empty state.
    s.put32(kSeRead, 31);
}

// 0x424940
void race_sound_set_se_424940(RaceSoundState& s, const RaceSoundWorld& world, u32 command) {
    using namespace VLR_UNITY_ID;
    // Accepts commands only while bit 1 of flag 383 is set and bits 0 and 4 are clear.
    if ((world.flag(383) & 0x13) != 2) return;
    // Drops a command that is still waiting. The scan covers all slots, not just the pending
    // range, so it relies on free slots holding 0xFFFFFFFF; that value itself can never be queued
    // while a slot is free.
    for (u32 k = 0; k < kSeEntries; ++k)
        if (s.u32(kSeSlots + 4 * k) == command) return;
    const u32 write = s.u32(kSeWrite);
    if (write == s.u32(kSeRead)) return;
    s.put32(kSeSlots + 4 * write, command);
    s.put32(kSeWrite, write == kSeEntries - 1 ? 0 : write + 1);
}

// 0x4249A0
void race_sound_flush_se_4249a0(RaceSoundState& s, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    for (int n = 0; n < 6; ++n) {
        u32 next = s.u32(kSeRead) + 1;
        if (next == kSeEntries) next = 0;
        if (next == s.u32(kSeWrite)) return;
        const u32 slot = kSeSlots + 4 * next;
        services.pc_42f0d0(s.u32(slot));
        // Marks the slot free; without this the duplicate scan would keep rejecting the command
        // after it had been sent.
        s.put32(slot, 0xFFFFFFFF);
        s.put32(kSeRead, next);
    }
}

// 0x424A00
void race_sound_init_car_424a00(RaceSoundState& s) {
    using namespace VLR_UNITY_ID;
    for (u32 a : {0x956168u, 0x95619Cu, 0x9561B4u, 0x9561CCu, 0x9561E4u}) s.put32(a, 0);
    // Clears just the first word of each 44-byte record; the other words keep their old contents.
    for (u32 k = 0; k < 8; ++k) s.put32(kNearRecords + 44 * k, 0);
    for (u32 a = 0x956378; a < 0x956378 + 96; a += 4) s.put32(a, 0);
    // The first word gets all ones while the three after it get zero, so this block must not be
    // folded into a plain zero fill.
    s.put32(kWall, 0xFFFFFFFF);
    for (u32 a = kWall + 4; a < kWall + 16; a += 4) s.put32(a, 0);
}

// 0x424B10
void race_sound_pause_clear_424b10(RaceSoundState& s, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    services.pc_427630();
    // Written straight into the copies, with nothing queued. After the pause a nonzero value for
    // parameter 2 differs from 0 and is sent again.
    for (u32 c = 0; c < kChannelCount; ++c) s.put32(channel_field(c, 2), 0);
}

// 0x427320
void race_sound_voices_427320(RaceSoundState& s) {
    using namespace VLR_UNITY_ID;
    const RaceSoundTables& t = race_sound_tables();
    race_sound_set_ics_4247b0(s, 0, 5, 512);
    race_sound_set_ics_4247b0(s, 1, 5, 513);
    // Channels 2 to 16 take table words 21 to 35; channels 0 and 1 have the fixed values above.
    for (u32 c = 2; c < kChannelCount; ++c) race_sound_set_ics_4247b0(s, c, 5, t.word(19 + c));
    // With the five parameters per channel this queues up to 17 * 5 = 85 commands in one go, so it
    // needs a nearly empty queue; commands that find it full are dropped.
    for (u32 c = 0; c < kChannelCount; ++c) {
        race_sound_set_ics_4247b0(s, c, 0, 0);
        race_sound_set_ics_4247b0(s, c, 2, 0);
        race_sound_set_ics_4247b0(s, c, 1, 0);
        race_sound_set_ics_4247b0(s, c, 4, 0);
    }
}

// 0x4279C0
void race_sound_balance_4279c0(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    choose_set(s, balance_word(world, services));
}

// 0x427B10
void race_sound_preview_427b10(RaceSoundState& s, std::int8_t option, bool on) {
    using namespace VLR_UNITY_ID;
    // Options -1, 0, 1 and 2 start at words 1, 8, 15 and 22.
    if (option < -1 || option > 2) throw std::out_of_range("427B10 option outside 624238 table");
    // Must precede the volume commands below, which are scaled by the active set. The selected set
    // is untouched.
    activate_set(s, static_cast<u32>(8 + 7 * option));
    race_sound_set_ics_4247b0(s, 0, 2, on ? 115 : 0);
    race_sound_set_ics_4247b0(s, 1, 2, on ? 115 : 0);
    race_sound_set_ics_4247b0(s, 0, 0, on ? 19 : 0);
    race_sound_set_ics_4247b0(s, 1, 0, 0);
}

// ---- start, frame, stop

// 0x424650
void race_sound_init_424650(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    if (world.audio_ready == 0) return;
    race_sound_balance_4279c0(s, world, services);
    // Must run before the voices are queued: a copy left over from an earlier race could equal the
    // new value, and the setter would then skip the command.
    for (u32 c = 0; c < kChannelCount; ++c)
        for (u32 p = 0; p < 6; ++p) s.put32(channel_field(c, p), 0x7FFF);
    s.put32(kIcsWrite, 0);
    s.put32(kActive, 1);
    // With write at 0, reading from 87 leaves slots 0 to 86 free, enough for the 85 voice
    // commands.
    s.put32(kIcsRead, 87);
    s.put32(kIcsRead + 4, 0xFFFFFFFF);
    s.put32(kFadeFrames, 70);
    s.put32(kSeRead, 31);
    s.put32(kSeRead + 4, 0);
    s.put32(kCarFrames, 0);
    s.putf(kFadeFactor, 0.09f);
    for (u32 k = 0; k < kSeEntries; ++k) s.put32(kSeSlots + 4 * k, 0xFFFFFFFF);
    s.put32(kSeWrite, 0);
    s.put32(0x95610C, 0);
    race_sound_init_car_424a00(s);
    services.pc_427630();
    race_sound_voices_427320(s);
    cheer_set(s, 0, 0);
    // Re-arms the once-per-race cheer latches; the loop includes kOnce24 and clears every word
    // between the two addresses.
    for (u32 a = kOnce13; a <= kOnce24; a += 4) s.put32(a, 0);
}

// 0x424700
void race_sound_control_424700(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    if (world.audio_ready == 0) return;
    // Refreshed before anything is queued, because volumes are scaled at queueing time. This also
    // replaces a balance left active by the preview.
    if (world.mode == 13 || world.mode == 16) {
        for (u32 k = 0; k < 7; ++k) s.put32(kActiveSet + 4 * k, s.u32(kSelectedSet + 4 * k));
    } else {
        activate_set(s, 0);
    }
    if (services.pc_43f9c0() != 0) {
        // kActive makes the clear run once on entering the pause rather than on each paused frame.
        if (s.u32(kActive) != 0) {
            race_sound_pause_clear_424b10(s, services);
            s.put32(kActive, 0);
        }
    } else {
        if (world.mode == 16) {
            race_sound_car_425100(s, world, services);
            race_sound_environment_427110(s, world, services);
        }
        race_sound_cheer_424f80(s, world, services);
        s.put32(kActive, 1);
    }
    // Drained after the producers so that new commands can leave in the same frame. Both queues
    // also keep draining while paused.
    race_sound_flush_ics_424820(s, services);
    race_sound_flush_se_4249a0(s, services);
}

// 0x424790
void race_sound_destroy_424790(RaceSoundState& s, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    activate_set(s, 0);
    services.pc_427630();
}

// ---- course-object kinds

// 0x424B50
bool race_sound_stage_424b50(const RaceSoundWorld& world, RaceSoundServices& services, u32 object) {
    using namespace VLR_UNITY_ID;
    // Checked up front so that an unknown object throws even when the stage test below would
    // already answer true.
    if (world.resolve(object, 108) == nullptr)
        throw std::out_of_range("race sound: PC object not provided by the integrator");
    if (first_stage_test(services)) return true;
    const u32 k = object_kind(world, services, object);
    return k == 12 || k == 25;
}

// 0x424B90
bool race_sound_stage_424b90(const RaceSoundWorld& world, RaceSoundServices& services, u32 object) {
    using namespace VLR_UNITY_ID;
    if (world.resolve(object, 108) == nullptr)
        throw std::out_of_range("race sound: PC object not provided by the integrator");
    if (first_stage_test(services)) return true;
    const u32 k = object_kind(world, services, object);
    // Accepts the kinds of the 424B50 test plus 28 and 29.
    return kind_of(k, {12, 25, 28, 29});
}

// 0x424BF0
bool race_sound_stage_424bf0(const RaceSoundWorld& world, RaceSoundServices& services, u32 object) {
    using namespace VLR_UNITY_ID;
    return kind_of(object_kind(world, services, object), {0, 15, 60, 61});
}

// 0x424C60
bool race_sound_stage_424c60(const RaceSoundWorld& world, RaceSoundServices& services, u32 object) {
    using namespace VLR_UNITY_ID;
    return kind_of(object_kind(world, services, object), {30, 45});
}

// ---- cheer and ambience

// 0x424C80
void race_sound_cheer_targets_424c80(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    // Returning here leaves the previous cheer values in force; it does not silence them.
    if ((world.flag(8) & 3) != 2 || world.mode < 13 || world.mode > 24) return;
    const RaceSoundObj o = player_object(world);
    const u32 p = world.cars[8].address;
    const u32 id = o.u32(0x68);
    const u32 r = services.pc_44dc50(id);
    const u32 side = o.u32(0x5C);
    const i32 e = o.i16(0x64);
    // The level is 80 even when the computed intensity is 0, so channel 2 keeps a volume. That
    // differs from cheer_set(s, 0, 0), which brings both down to 0.
    auto set_i = [&](X87 f) { cheer_set(s, sound_int_of(f), 80); };
    switch (world.mode) {
    case 13:
        if (kind_of(r, {0, 15, 60, 61})) {
            // The latch raises the cheer once; later calls with a matching kind leave it as it
            // stands. Other kinds set it to 0 on every call.
            if (s.u32(kOnce13) == 0) {
                s.put32(kOnce13, 1);
                cheer_set(s, 127, 80);
            }
        } else {
            cheer_set(s, 0, 0);
        }
        return;
    case 19:
        if (s.u32(kOnce19) != 0) return;
        s.put32(kOnce19, 1);
        if (race_sound_stage_424b50(world, services, p)) cheer_set(s, 0, 0);
        else cheer_set(s, 127, 80);
        return;
    case 24:
        if (s.u32(kOnce24) != 0) return;
        s.put32(kOnce24, 1);
        if (race_sound_stage_424b90(world, services, p)) cheer_set(s, 0, 0);
        else cheer_set(s, 63, 80);
        return;
    case 16: break;
    default: return;
    }
    if (services.pc_44c940(id) != 0) {
        if (services.pc_44b7b0(0) == 0 || side != 0) {
            if (r == 45 || r == 30) {
                if (side != 0) {
                    // Grows as e falls below 5: e = 3 gives 2 * 0.2 * 127 = 50.8, stored as 50. A
                    // negative e goes past 127 and is clamped later, when the cheer is queued.
                    set_i(e <= 4 ? X87(5 - e) * X87(0.2f) * X87(127) : X87(0));
                } else {
                    // The ramp starts 10 below the service's value, taken as a signed 16-bit
                    // number. For 100, b is 90, and e = 95 gives 5 * 0.1 * 127 = 63.5, stored as
                    // 63.
                    const i32 b = static_cast<std::int16_t>(services.pc_44dd60(id, 0)) - 10;
                    set_i(b < e ? X87(e - b) * X87(0.1f) * X87(127) : X87(0));
                }
            } else {
                cheer_set(s, 0, 0);
            }
        } else if (race_sound_stage_424b50(world, services, p)) {
            cheer_set(s, 0, 0);
        } else {
            // Same ramp over a span of 50: for a service value of 200, b is 150, and e = 175 gives
            // 63.
            const i32 b = static_cast<std::int16_t>(services.pc_44dd60(id, 0)) - 50;
            set_i(b < e ? X87(e - b) * X87(0.02f) * X87(127) : X87(0));
        }
        return;
    }
    if (!race_sound_stage_424bf0(world, services, p)) {
        cheer_set(s, 0, 0);
    } else if (side == 0 && e <= 79) {
        // Truncated here and again after the fade, so the order affects the result: e = 40 gives
        // 63.5, kept as 63.
        X87 f(static_cast<i32>(sound_int_of(X87(80 - e) * X87(1.5875f))));
        const u32 t = services.pc_450570();
        // Fades over t = 1201..1499, with a factor of (1500 - t) / 300. At t = 1350 an f of 63
        // becomes 31.5, then 31. Outside that range f is unchanged.
        if (t >= 1201 && t <= 1499) f = X87(static_cast<i32>(sound_int_of(X87(1500 - static_cast<i32>(t)) * X87(0.0033333334f) * f)));
        set_i(f);
    } else if (services.pc_44b800() != 0 && side == 1) {
        // Here the ramp spans 20: for a service value of 100, b is 80, and e = 90 gives 63.
        const i32 b = static_cast<std::int16_t>(services.pc_44dd90(id, 1)) - 20;
        set_i(b < e ? X87(e - b) * X87(0.05f) * X87(127) : X87(0));
    } else {
        set_i(X87(0));
    }
}

// 0x424F80
void race_sound_cheer_424f80(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    race_sound_cheer_targets_424c80(s, world, services);
    const u32 old = s.cheer_frames++;
    // The cheer targets are refreshed on every call, but the wave advances and commands are queued
    // on every second one.
    if ((old & 1) == 0) return;
    // The step is about 2 * pi / 180, so a full swing takes 180 updates, or 360 calls.
    s.cheer_phase = (X87(s.cheer_phase) + X87(0.034906559f)).stored();
    const float pi = std::bit_cast<float>(0x40490FD8u);
    // Half a turn away from the level wave, so one rises as the other falls. With intensity 127
    // and level 80, a sine peak gives 119 here and 90 below; a trough gives 135, clamped to 127,
    // and 70. A zero target skips the wave and stays 0.
    const u32 c = s.cheer_intensity != 0
                      ? race_sound_level((X87(driving::x87_sin(X87(s.cheer_phase) + X87(pi))) * X87(8) +
                                          X87(s.cheer_intensity))
                                             .value)
                      : 0;
    const u32 v = s.cheer_level != 0
                      ? race_sound_level(
                            (X87(driving::x87_sin(X87(s.cheer_phase))) * X87(10) + X87(s.cheer_level)).value)
                      : 0;
    race_sound_set_ics_4247b0(s, 2, 2, c);
    race_sound_set_ics_4247b0(s, 2, 0, v);
}

// 0x427110
void race_sound_environment_427110(RaceSoundState& s, const RaceSoundWorld& world, RaceSoundServices& services) {
    using namespace VLR_UNITY_ID;
    if ((world.flag(8) & 3) != 2) return;
    const RaceSoundObj o = player_object(world);
    const u32 k = services.pc_44dc50(o.u32(0x68));
    const i32 e = o.i16(0x64);
    const u32 side = o.u32(0x5C);
    // Stays 0 when k is 22 and e lies outside 150..229, so the commands below still go out with a
    // zero parameter 2.
    X87 m(0);
    u32 id = 0;
    if (k == 17 && side == 0) {
        id = 13;
        if (e <= 286) m = X87(30);
        else if (e <= 486) m = X87(e - 287) * X87(0.005f) * X87(70) + X87(30);
        else {
            // Restarts at 70 when e is 487 and falls to zero about 200 later; e = 587 gives 35.
            // The clamp keeps larger e from going negative.
            m = (X87(1) - X87(e - 487) * X87(0.005f)) * X87(70);
            if (m < X87(0)) m = X87(0);
        }
    } else if (k == 22 && side == 0) {
        id = 12;
        // Rises over 40 steps and falls over the next 40: e = 170 and e = 210 both give 63.5, sent
        // as 63.
        if (e >= 150 && e <= 189) m = X87(e - 150) * X87(0.025f) * X87(127);
        else if (e >= 190 && e <= 229) {
            m = (X87(1) - X87(e - 190) * X87(0.025f)) * X87(127);
            if (m < X87(0)) m = X87(0);
        }
    } else {
        // Queues nothing, so channel 15 keeps its last settings.
        return;
    }
    // Sent on every matching frame; the setter drops values that have not changed, so a steady
    // ambience does not fill the queue.
    race_sound_set_ics_4247b0(s, 15, 2, sound_int_of(m));
    race_sound_set_ics_4247b0(s, 15, 5, id);
    race_sound_set_ics_4247b0(s, 15, 0, 127);
}

// The kind is tested first, so any kind other than 1 gives 2 whatever the connections are. For
// kind 1, a zero connection gives 0, as do states 0 and 7; other states give 1.
u32 comm_trans_control_45a280(const CommTransWorld& w) {
    if (w.kind != 1) return 2;
    if (w.connection_a == 0 || w.connection_b == 0) return 0;
    return w.state != 0 && w.state != 7 ? 1 : 0;
}

}  // namespace velora::platform
