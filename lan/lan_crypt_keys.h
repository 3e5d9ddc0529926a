// The entries of the game's crypto library that the network library's
// crypto start-up calls, answered over the guest's descriptor tables with
// the host library: PRNG and cipher registration and look-up, Yarrow
// started, fed and made ready, error texts, and the Diffie-Hellman key pair
// in the game's group table. Guest tables keep the game's layout (PRNG
// slots of 40 bytes at 0x85EBD0, cipher slots of 76 bytes at 0x85F0D0, 32
// each, a slot free while its name word is 0); no guest routine of a
// descriptor ever runs. Host copies of random bytes and generator states
// are wiped when dropped; nothing here logs key material.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"

namespace velora::platform::lan {

inline constexpr std::uint32_t kPrngTable = 0x85EBD0, kPrngDescriptorSize = 40;
inline constexpr std::uint32_t kCipherTable = 0x85F0D0, kCipherDescriptorSize = 76;
inline constexpr std::uint32_t kCryptSlots = 32;
inline constexpr std::uint32_t kGroupTable = 0x60D668;
inline constexpr std::uint32_t kYarrowCipher = 0x616AD8, kYarrowHash = 0x616980;
// The error numbers of the game's copy that these entries answer.
inline constexpr std::uint32_t kCryptOk = 0, kCryptInvalidKeysize = 3, kCryptErrorReadPrng = 9,
                               kCryptInvalidCipher = 10, kCryptInvalidHash = 11, kCryptInvalidPrng = 12,
                               kCryptMem = 13, kCryptInvalidArg = 16;

class CryptKeys {
public:
    CryptKeys(PcRaceMemory& memory, GuestHeap& heap);
    ~CryptKeys();
    CryptKeys(const CryptKeys&) = delete;
    CryptKeys& operator=(const CryptKeys&) = delete;

    // An entry at its x86 address with its stack words; false when the
    // address is none of them.
    bool call(std::uint32_t address, const std::uint32_t* args, std::uint32_t& result);

    // 0x572570 and 0x5729F0: an identical slot (a cipher: one with the same
    // ID byte), else the first free one the descriptor is copied into, else
    // 0xFFFFFFFF.
    std::uint32_t register_prng_572570(std::uint32_t descriptor);
    std::uint32_t register_cipher_5729f0(std::uint32_t descriptor);
    // 0x572100 and 0x572800: the slot whose name equals the text, else
    // 0xFFFFFFFF.
    std::uint32_t find_prng_572100(std::uint32_t name);
    std::uint32_t find_cipher_572800(std::uint32_t name);
    // 0x572180: registers the generator's cipher and hash descriptors and
    // starts a host Yarrow for the guest state (one a state, at most four,
    // the oldest wiped to make room).
    std::uint32_t yarrow_start_572180(std::uint32_t state);
    // 0x5721F0: the guest bytes added to the state's Yarrow.
    std::uint32_t yarrow_add_entropy_5721f0(std::uint32_t input, std::uint32_t length, std::uint32_t state);
    // 0x5722D0.
    std::uint32_t yarrow_ready_5722d0(std::uint32_t state);
    // 0x5720E0: a guest copy of the host library's text of the error, held
    // by this module and rewritten by the next call.
    std::uint32_t error_to_string_5720e0(std::uint32_t error);
    // 0x570EA0: a private key in the first group of the table (at most 16
    // entries read) of at least `size` bytes, else 3; x from the state's
    // Yarrow, else 9; y = g^x mod p. The record: group index, type 0 (a
    // private key), then x and y as big integers {used, allocated, sign,
    // digit block} of 28-bit digits in blocks of the network heap.
    std::uint32_t dh_make_key_570ea0(std::uint32_t state, std::uint32_t prng, std::uint32_t size, std::uint32_t key,
                                     std::uint32_t groups = kGroupTable);

    // Test seam: whether a host Yarrow stands for the guest state.
    bool has_yarrow(std::uint32_t state) const;

private:
    struct Yarrow;
    Yarrow* yarrow_of(std::uint32_t state) const;
    void drop(Yarrow& y);

    PcRaceMemory& memory_;
    GuestHeap& heap_;
    std::array<std::unique_ptr<Yarrow>, 4> yarrows_;
    std::uint32_t age_ = 0;
    std::uint32_t text_ = 0;  // the guest block of error_to_string
};

}  // namespace velora::platform::lan
