// The LAN race-communication block (CommRace) as the race end reads and
// writes it: 8,192 bytes the game sees at guest 0x7DE418, one 108-byte entry
// per player from its start. Its counts come from the peers.
#pragma once

#include <cstdint>
#include <span>

namespace velora::platform {

inline constexpr std::uint32_t kCommRaceGuest = 0x7DE418;
inline constexpr std::uint32_t kCommRaceBytes = 8192;
inline constexpr std::uint32_t kCommRaceEntryBytes = 108;

using CommRaceBlock = std::span<std::uint8_t, kCommRaceBytes>;

// The block's byte at a guest address; EndUnported "CommRace block" at that
// address outside the block.
std::uint8_t& comm_race_byte(CommRaceBlock block, std::uint32_t guest);

// The start-up unpack's work on the block: finds the entry holding the
// local session id `own` (-1 when none), writes the local index, numbers the
// other players and each entry's own index. The search stops at the last
// entry whose session word lies in the block and the numbering at the last
// whose index word does, whatever counts the peers sent. `car_slot` gets
// (the guest address of a car pointer, the car's number): the local car's
// (0x799D18) first, then the others'.
std::int32_t comm_race_unpack(CommRaceBlock block, std::uint32_t own,
                              void (*car_slot)(void* user, std::uint32_t pointer, std::uint32_t number), void* user);

}  // namespace velora::platform
