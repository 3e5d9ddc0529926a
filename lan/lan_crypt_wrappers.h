// The entries of the game's crypto library that the session layer calls:
// the public key export in the game's own 140-byte form, CBC mode over a
// registered cipher slot and HMAC over a registered hash slot. A guest
// state keeps the game's layout for the fields the callers read (the CBC
// state's cipher index, block length and IV; the HMAC state's hash index and
// its key-block word); key schedules and keyed hash states stay on the host,
// one per guest state address and at most four of each, wiped when finished,
// replaced or dropped. No key byte is written to guest memory or logged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "bridge/pc_race_memory.h"
#include "lan/lan_crypt_keys.h"

namespace velora::platform::lan {

// Error numbers of the game's copy beyond those of the key entries.
inline constexpr std::uint32_t kCryptBufferOverflow = 6, kCryptNotPrivate = 15;
// Guest layouts.
inline constexpr std::uint32_t kCbcIndex = 0, kCbcBlock = 4, kCbcIv = 8, kCbcIvRoom = 128, kCbcStateBytes = 4392;
inline constexpr std::uint32_t kHmacIndex = 0x110, kHmacKeyBlock = 0x228, kHmacStateBytes = 560;
inline constexpr std::uint32_t kExportBytes = 140, kKeyRecordBytes = 40;
// The states as the game's copy lays them out: index, block length, IV room
// and the union of key schedules; the keyed hash's state with its index and
// key-block word inside it.
static_assert(kCbcStateBytes == 4 + 4 + kCbcIvRoom + 4256);
static_assert(kHmacIndex + 4 <= kHmacStateBytes && kHmacKeyBlock + 4 <= kHmacStateBytes);

class CryptWrappers {
public:
    explicit CryptWrappers(PcRaceMemory& memory);
    ~CryptWrappers();
    CryptWrappers(const CryptWrappers&) = delete;
    CryptWrappers& operator=(const CryptWrappers&) = delete;

    // An entry at its x86 address with its stack words; false when the
    // address is none of them.
    bool call(std::uint32_t address, const std::uint32_t* args, std::uint32_t& result);

    // 0x5710A0: the key record's public value as 04 01 01 00, the type, the
    // group's size over 8, y's length (4 bytes, little-endian) and y
    // big-endian; *length receives the bytes written. Type 1 only: type 0
    // answers 15 without a private record and 16 with one, any other 16;
    // room below 6, below 10 or below 10 + y's length answers 6.
    std::uint32_t dh_export_5710a0(std::uint32_t out, std::uint32_t length, std::uint32_t type, std::uint32_t key,
                                   std::uint32_t groups = kGroupTable);
    // 0x572740: the slot's cipher keyed afresh for the guest state; 10 for a
    // slot without a cipher, the host's answer (3) for a key it refuses.
    std::uint32_t cbc_start_572740(std::uint32_t cipher, std::uint32_t iv, std::uint32_t key, std::uint32_t key_length,
                                   std::uint32_t rounds, std::uint32_t state);
    // 0x572600 and 0x572880: whole blocks through the guest state's cipher,
    // its IV carried in the guest state; 16 for a length that is not a
    // multiple of the block or a state that was not started.
    std::uint32_t cbc_encrypt_572600(std::uint32_t in, std::uint32_t out, std::uint32_t length, std::uint32_t state);
    std::uint32_t cbc_decrypt_572880(std::uint32_t in, std::uint32_t out, std::uint32_t length, std::uint32_t state);
    // 0x573CA0: 11 for a slot without a hash, 3 for an empty key.
    std::uint32_t hmac_init_573ca0(std::uint32_t state, std::uint32_t hash, std::uint32_t key,
                                   std::uint32_t key_length);
    // 0x573A90.
    std::uint32_t hmac_process_573a90(std::uint32_t state, std::uint32_t in, std::uint32_t length);
    // 0x573B00: min(digest, *length) bytes of the MAC; *length receives
    // their count and the host state is wiped.
    std::uint32_t hmac_done_573b00(std::uint32_t state, std::uint32_t out, std::uint32_t length);

    // Test seams: whether a host state stands for the guest state.
    bool holds_cbc(std::uint32_t state) const;
    bool holds_hmac(std::uint32_t state) const;

private:
    struct Cbc;
    struct Hmac;
    std::uint32_t cbc_pass(bool decrypt, std::uint32_t in, std::uint32_t out, std::uint32_t length,
                           std::uint32_t state);
    Hmac* hmac_of(std::uint32_t state, std::uint32_t& error);

    PcRaceMemory& memory_;
    std::array<std::unique_ptr<Cbc>, 4> cbcs_;
    std::array<std::unique_ptr<Hmac>, 4> hmacs_;
    std::uint32_t age_ = 0;
};

}  // namespace velora::platform::lan
