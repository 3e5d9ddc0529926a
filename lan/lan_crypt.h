// The hash entries of the game's crypto library that network code calls,
// answered over the guest's descriptor table at 0x85DEF8 (32 slots of 100
// bytes, a slot free while its name word is 0). A registered slot hashes
// with the host library's hash of the slot's name; no guest routine runs.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/pc_race_memory.h"

namespace velora::platform::lan {

inline constexpr std::uint32_t kHashTable = 0x85DEF8;
inline constexpr std::uint32_t kHashSlots = 32;
inline constexpr std::uint32_t kHashDescriptorSize = 100;

// 0x5361C0: the slot of an identical descriptor, else the lowest free slot
// it is copied into, else 0xFFFFFFFF.
std::uint32_t crypt_register_hash_5361c0(PcRaceMemory& memory, std::uint32_t descriptor);
// 0x536140: the slot whose name equals the text, else 0xFFFFFFFF.
std::uint32_t crypt_find_hash_536140(PcRaceMemory& memory, std::uint32_t name);
// 0x536040: the digest of `length` bytes into `out`; the word at `room`
// gives the room and receives the digest's size. The library's error codes:
// an unregistered slot or one whose name the host has no hash for, or a
// room below the digest's size (the word then receives the size).
std::uint32_t crypt_hash_memory_536040(PcRaceMemory& memory, std::uint32_t slot, std::uint32_t input,
                                       std::uint32_t length, std::uint32_t out, std::uint32_t room);

// The host library's index of the hash of that name, -1 when it has none.
int crypt_host_hash(const std::string& name);
// A name text of the guest, at most the names' room.
std::string crypt_guest_name(const PcRaceMemory& memory, std::uint32_t text);

}  // namespace velora::platform::lan
