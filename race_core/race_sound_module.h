// The race sound: the game's race-sound module (0x424650..0x427B10) over a
// host mirror of its globals, the per-call view of the race it reads, and
// the services through which it reaches everything outside the module.
// Channel parameters and effect commands are queued in the mirror and sent
// on a later flush, so a burst is spread over frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bridge/x87_pow.h"
#include "runtime/race_records.h"

namespace velora::platform {

// The game routines outside the module that the race sound calls, in slot
// order. Arguments and results are the game's words.
class RaceSoundServices {
public:
    virtual ~RaceSoundServices() = default;
    virtual std::uint32_t pc_44dc50(std::uint32_t id) = 0;
    virtual std::uint32_t pc_44c940(std::uint32_t id) = 0;
    virtual std::uint32_t pc_44dd60(std::uint32_t id, std::uint32_t side) = 0;
    virtual std::uint32_t pc_44dd90(std::uint32_t id, std::uint32_t side) = 0;
    virtual std::uint32_t pc_44b7b0(std::uint32_t flag) = 0;
    virtual std::uint32_t pc_44b800() = 0;
    virtual std::uint32_t pc_450570() = 0;
    virtual std::uint32_t pc_48b310() = 0;
    virtual std::uint32_t pc_48b350() = 0;
    virtual std::uint32_t pc_48b1c0() = 0;
    virtual std::uint32_t pc_43f9c0() = 0;
    virtual std::uint32_t pc_55a930() = 0;
    virtual void pc_42eff0(std::uint32_t channel, std::uint32_t value, std::uint32_t command) = 0;
    virtual void pc_42f0d0(std::uint32_t command) = 0;
    virtual void pc_427630() = 0;
};

// One guest object the world lends: its guest address and its host bytes.
struct RaceSoundView {
    std::uint32_t address = 0;
    std::uint8_t* host = nullptr;
    std::uint64_t length = 0;
};

// The bytes of a view from one guest address on; a field read past them is
// refused.
struct RaceSoundObj {
    const std::uint8_t* data = nullptr;
    std::uint64_t left = 0;

    std::uint32_t u32(std::uint64_t offset) const;
    std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::int16_t i16(std::uint64_t offset) const;
    std::uint8_t u8(std::uint64_t offset) const;
    float f32(std::uint64_t offset) const;
};

struct RaceSoundWorld {
    static constexpr std::uint32_t kEventFlags = 384;
    std::uint8_t audio_ready = 0;
    std::uint32_t mode = 0;                     // the game mode word
    const std::uint8_t* event_flags = nullptr;  // 384 bytes, guest 0x79FB48
    std::array<RaceSoundView, 32> cars{};       // by event slot: 8 the player's, 9..31 the others
    RaceSoundView physical;                     // 2,304 bytes at guest 0x82E7F0
    RaceSoundView params;                       // the player's parameter block
    const float* distances = nullptr;           // guest 0x802AF0, by player x 24 + car
    std::uint32_t distance_count = 0;

    // Flag byte of an event slot; refused when the table is absent.
    std::uint8_t flag(std::uint32_t slot) const;
    // The view holding [address, address + length), searched in the order
    // of `object`; null when none does.
    const RaceSoundView* resolve(std::uint32_t address, std::uint64_t length) const;
};

// The view holding `address` (the slot views in order, then the physical
// work, then the parameter block), from that address on; refused when none.
RaceSoundObj race_sound_object(const RaceSoundWorld& world, std::uint32_t address);

// The executable's three tables (race sound, engine, balance), copied from
// the installed image; tests write them directly.
struct RaceSoundTables {
    static constexpr std::uint32_t kSoundWords = 101;  // 0x623EA4
    std::array<std::uint32_t, kSoundWords> sound{};
    std::array<float, 128> engine{};                   // 0x624038
    std::array<std::uint32_t, 29> balance{};           // 0x624238

    // Word `index` of the race sound table, refused past its end.
    std::uint32_t word(std::uint32_t index) const;
};
RaceSoundTables& race_sound_tables();

// The conversions of the module: 0 for NaN and outside the signed 64-bit
// range, else truncated toward zero; the level is clamped to 0..127.
std::int64_t race_sound_int(double x);
std::uint32_t race_sound_level(double x);

// Guest addresses of the mirror's fields.
namespace race_sound {
inline constexpr std::uint32_t kChannels = 0x955AE0;      // 17 x 6 u32
inline constexpr std::uint32_t kIcsWrite = 0x955C78;
inline constexpr std::uint32_t kActive = 0x955C7C;
inline constexpr std::uint32_t kFadeFrames = 0x955C9C;
inline constexpr std::uint32_t kIcsQueue = 0x955CA0;      // 88 x {channel, parameter, value}
inline constexpr std::uint32_t kSeRead = 0x9560C0;
inline constexpr std::uint32_t kCarFrames = 0x9560C8;
inline constexpr std::uint32_t kFadeFactor = 0x9560CC;
inline constexpr std::uint32_t kSelectedSet = 0x9560D0;
inline constexpr std::uint32_t kActiveSet = 0x9560F0;
inline constexpr std::uint32_t kOnce13 = 0x956114;
inline constexpr std::uint32_t kOnce19 = 0x95611C;
inline constexpr std::uint32_t kOnce24 = 0x956120;
inline constexpr std::uint32_t kSeWrite = 0x956124;
inline constexpr std::uint32_t kIcsRead = 0x956140;
inline constexpr std::uint32_t kCarRecord = 0x956148;     // the player's, 208 bytes
inline constexpr std::uint32_t kNearRecords = 0x956218;   // 4 groups x 2 x 44 bytes
inline constexpr std::uint32_t kPassing = 0x95637C;       // by event slot 9..31
inline constexpr std::uint32_t kWall = 0x9563D8;          // id, gain, pan, intensity
inline constexpr std::uint32_t kSeSlots = 0x9563E8;       // 32 commands
inline constexpr std::uint32_t kIcsEntries = 88;
inline constexpr std::uint32_t kSeEntries = 32;
}  // namespace race_sound

// The module's routines (8.103).
void race_sound_init_424650(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_control_424700(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_destroy_424790(RaceSoundState& state, RaceSoundServices& services);
void race_sound_set_ics_4247b0(RaceSoundState& state, std::uint32_t channel, std::uint32_t parameter,
                               std::uint32_t value);
void race_sound_flush_ics_424820(RaceSoundState& state, RaceSoundServices& services);
void race_sound_init_se_queue_424880(RaceSoundState& state);
void race_sound_set_se_424940(RaceSoundState& state, const RaceSoundWorld& world, std::uint32_t command);
void race_sound_flush_se_4249a0(RaceSoundState& state, RaceSoundServices& services);
void race_sound_init_car_424a00(RaceSoundState& state);
void race_sound_pause_clear_424b10(RaceSoundState& state, RaceSoundServices& services);
bool race_sound_stage_424b50(const RaceSoundWorld& world, RaceSoundServices& services, std::uint32_t object);
bool race_sound_stage_424b90(const RaceSoundWorld& world, RaceSoundServices& services, std::uint32_t object);
bool race_sound_stage_424bf0(const RaceSoundWorld& world, RaceSoundServices& services, std::uint32_t object);
bool race_sound_stage_424c60(const RaceSoundWorld& world, RaceSoundServices& services, std::uint32_t object);
void race_sound_cheer_targets_424c80(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_cheer_424f80(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_environment_427110(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_voices_427320(RaceSoundState& state);
std::uint32_t race_sound_volume_427a20(const RaceSoundState& state, std::uint32_t channel, std::int32_t value);
void race_sound_balance_4279c0(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_preview_427b10(RaceSoundState& state, std::int8_t option, bool on);

// The car sounds (8.104).
void race_sound_car_425100(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services);
void race_sound_car_param_4256f0(RaceSoundState& state, const RaceSoundWorld& world, std::uint32_t record,
                                 std::uint32_t work);
void race_sound_engine_4252e0(RaceSoundState& state, std::uint32_t record, std::uint32_t channel_a,
                              std::uint32_t channel_b);
void race_sound_road_425a40(RaceSoundState& state, std::uint32_t record, std::uint32_t channel_a,
                            std::uint32_t channel_b);
void race_sound_skid_4260e0(RaceSoundState& state, std::uint32_t record, std::uint32_t channel);
void race_sound_wall_4264c0(RaceSoundState& state, std::uint32_t record, std::uint32_t channel);
void race_sound_near_cars_4267c0(RaceSoundState& state, const RaceSoundWorld& world, std::uint32_t record,
                                 std::uint32_t player_work, std::uint32_t group);
void race_sound_enemy_426b10(RaceSoundState& state, const RaceSoundWorld& world, std::uint32_t channel,
                             std::uint32_t record, std::uint32_t near_record, float range, float gain);
void race_sound_passing_426f50(RaceSoundState& state, const RaceSoundWorld& world, RaceSoundServices& services,
                               std::uint32_t player_work, std::uint32_t record);
// The game's power (the runtime routine the bridge holds): sets `domain` for
// a base below 0, 0 with an exponent not above 0, or any infinite or NaN
// operand.
inline double race_sound_pow_5826d0(double base, double exponent, bool& domain) {
    return driving::x87_pow_5826d0(base, exponent, domain);
}

// The host side (7.107): the transfer routine's inputs and answer.
struct CommTransWorld {
    std::uint8_t kind = 0;
    std::uint32_t connection_a = 0;
    std::uint32_t connection_b = 0;
    std::uint32_t state = 0;
};
std::uint32_t comm_trans_control_45a280(const CommTransWorld& world);

}  // namespace velora::platform
