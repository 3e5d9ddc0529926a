// The crypto start-up's entries of the game's crypto library over the host
// library.
#include "lan/lan_crypt_keys.h"

#include <tomcrypt.h>
#include <tommath.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "lan/lan_crypt.h"
#include "lan/lan_local.h"

namespace velora::platform::lan {

using u32 = std::uint32_t;

// A host generator for one guest state. guest is that state's address, and 0 marks a free place;
// age is the value of age_ at its last start, so the smallest age is the oldest.
struct CryptKeys::Yarrow {
    u32 guest = 0;
    u32 age = 0;
    prng_state state{};
};

namespace {

using lan_local::kNameRoom;
constexpr u32 kGroupEntries = 16;
constexpr u32 kRadixRoom = 2048;
constexpr u32 kLongestKey = 512;
constexpr u32 kDigitBits = 28;

// Unlike crypt_guest_name, this throws when no zero byte lies within room, so a name or a radix
// text is never used cut short.
std::string guest_text(const PcRaceMemory& m, u32 text, u32 room) {
    std::string s;
    for (u32 i = 0; i < room; ++i) {
        const char c = static_cast<char>(m.u8(text + i));
        if (c == 0) return s;
        s.push_back(c);
    }
    throw std::runtime_error("crypto: a text without its end");
}

// Looks for a match before a free slot, so repeated registration takes one slot. With by_id only
// the byte at offset 4 decides, and the name word must be set, since the ID byte of a free slot
// means nothing; the other bytes may then differ, and the slot keeps its old contents.
u32 register_in(PcRaceMemory& m, u32 table, u32 size, u32 descriptor, bool by_id) {
    for (u32 slot = 0; slot < kCryptSlots; ++slot) {
        const u32 at = table + slot * size;
        if (by_id) {
            if (m.u32(at) != 0 && m.u8(at + 4) == m.u8(descriptor + 4)) return slot;
            continue;
        }
        bool same = true;
        for (u32 i = 0; i < size && same; ++i) same = m.u8(at + i) == m.u8(descriptor + i);
        if (same) return slot;
    }
    for (u32 slot = 0; slot < kCryptSlots; ++slot) {
        const u32 at = table + slot * size;
        if (m.u32(at) != 0) continue;
        for (u32 i = 0; i < size; ++i) m.put8(at + i, m.u8(descriptor + i));
        return slot;
    }
    return 0xFFFFFFFFu;
}

u32 find_in(const PcRaceMemory& m, u32 table, u32 size, u32 name) {
    const std::string wanted = guest_text(m, name, kNameRoom);
    for (u32 slot = 0; slot < kCryptSlots; ++slot) {
        const u32 text = m.u32(table + slot * size);
        if (text != 0 && guest_text(m, text, kNameRoom) == wanted) return slot;
    }
    return 0xFFFFFFFFu;
}

// Host bytes that held secrets: wiped before their storage goes.
struct Wiped {
    std::vector<unsigned char> bytes;
    explicit Wiped(std::size_t n) : bytes(n) {}
    ~Wiped() {
        if (!bytes.empty()) zeromem(bytes.data(), bytes.size());
    }
};

struct Numbers {
    mp_int g, p, x, y;
    bool ready = false;
    // mp_init_multi sets up all four numbers or none: on failure it clears those it had begun, so
    // the destructor may clear only when ready is set.
    Numbers() { ready = mp_init_multi(&g, &p, &x, &y, nullptr) == MP_OKAY; }
    ~Numbers() {
        if (ready) mp_clear_multi(&g, &p, &x, &y, nullptr);
    }
};

}  // namespace

CryptKeys::CryptKeys(PcRaceMemory& memory, GuestHeap& heap) : memory_(memory), heap_(heap) {}

// Defined here, where Yarrow is a complete type, because the unique_ptr members need that to
// delete it. Each generator is wiped before its storage is released.
CryptKeys::~CryptKeys() {
    for (auto& y : yarrows_)
        if (y) drop(*y);
}

void CryptKeys::drop(Yarrow& y) {
    zeromem(&y.state, sizeof y.state);
    y.guest = 0;
    y.age = 0;
}

// State 0 is refused because 0 is also the mark of a free place, which would otherwise match.
CryptKeys::Yarrow* CryptKeys::yarrow_of(u32 state) const {
    for (const auto& y : yarrows_)
        if (y && y->guest == state && state != 0) return y.get();
    return nullptr;
}

bool CryptKeys::has_yarrow(u32 state) const { return yarrow_of(state) != nullptr; }

// The array must hold as many words as the chosen entry takes, up to four; dh_make_key_570ea0 gets
// its groups from the default, kGroupTable. result is left untouched when the address is unknown.
bool CryptKeys::call(u32 address, const u32* a, u32& result) {
    switch (address) {
    case 0x570EA0: result = dh_make_key_570ea0(a[0], a[1], a[2], a[3]); return true;
    case 0x5720E0: result = error_to_string_5720e0(a[0]); return true;
    case 0x572100: result = find_prng_572100(a[0]); return true;
    case 0x572180: result = yarrow_start_572180(a[0]); return true;
    case 0x5721F0: result = yarrow_add_entropy_5721f0(a[0], a[1], a[2]); return true;
    case 0x5722D0: result = yarrow_ready_5722d0(a[0]); return true;
    case 0x572570: result = register_prng_572570(a[0]); return true;
    case 0x572800: result = find_cipher_572800(a[0]); return true;
    case 0x5729F0: result = register_cipher_5729f0(a[0]); return true;
    default: return false;
    }
}

u32 CryptKeys::register_prng_572570(u32 d) { return register_in(memory_, kPrngTable, kPrngDescriptorSize, d, false); }
u32 CryptKeys::register_cipher_5729f0(u32 d) {
    return register_in(memory_, kCipherTable, kCipherDescriptorSize, d, true);
}
u32 CryptKeys::find_prng_572100(u32 name) { return find_in(memory_, kPrngTable, kPrngDescriptorSize, name); }
u32 CryptKeys::find_cipher_572800(u32 name) { return find_in(memory_, kCipherTable, kCipherDescriptorSize, name); }

u32 CryptKeys::yarrow_start_572180(u32 state) {
    if (state == 0) return kCryptInvalidArg;
    // Both descriptors are placed in the guest tables before a host generator is touched, so a
    // full table leaves a running generator of this state as it was.
    if (register_cipher_5729f0(kYarrowCipher) == 0xFFFFFFFFu) return kCryptInvalidCipher;
    if (crypt_register_hash_5361c0(memory_, kYarrowHash) == 0xFFFFFFFFu) return kCryptInvalidHash;
    Yarrow* y = yarrow_of(state);
    if (y == nullptr) {
        // A free place, else the oldest one's.
        std::unique_ptr<Yarrow>* place = nullptr;
        for (auto& slot : yarrows_)
            if (!slot || slot->guest == 0) {
                place = &slot;
                break;
            }
        // All four places are in use: the one started longest ago gives way, and later calls for
        // its guest state find no generator until it is started again. Adding entropy or reading
        // does not renew the age.
        if (place == nullptr)
            place = &*std::min_element(yarrows_.begin(), yarrows_.end(),
                                       [](const auto& l, const auto& r) { return l->age < r->age; });
        if (!*place) *place = std::make_unique<Yarrow>();
        y = place->get();
    }
    // Wiped before the start and given its guest address only after success, so a failed start
    // leaves a free place and no generator for the state, even if it had one before.
    drop(*y);
    const int err = yarrow_start(&y->state);
    if (err != CRYPT_OK) return static_cast<u32>(err);
    y->guest = state;
    y->age = ++age_;
    return kCryptOk;
}

u32 CryptKeys::yarrow_add_entropy_5721f0(u32 input, u32 length, u32 state) {
    Yarrow* y = yarrow_of(state);
    // The library's own checks refuse no buffer and no bytes, by aborting
    // the process in the host's build: answered here as they answer where
    // they return.
    if (y == nullptr || input == 0 || length == 0) return kCryptInvalidArg;
    Wiped copy(length);
    const std::uint8_t* bytes = memory_.at(input, length, false);
    std::copy(bytes, bytes + length, copy.bytes.begin());
    return static_cast<u32>(yarrow_add_entropy(copy.bytes.data(), length, &y->state));
}

u32 CryptKeys::yarrow_ready_5722d0(u32 state) {
    Yarrow* y = yarrow_of(state);
    if (y == nullptr) return kCryptInvalidArg;
    return static_cast<u32>(yarrow_ready(&y->state));
}

u32 CryptKeys::error_to_string_5720e0(u32 error) {
    constexpr u32 kRoom = 128;
    // The block is taken on the first call and kept; if the heap refuses, text_ stays 0 and the
    // next call asks again.
    if (text_ == 0) text_ = heap_.alloc(kRoom);
    if (text_ == 0) return 0;
    const std::string text = error_to_string(static_cast<int>(error));
    // At most 127 characters are copied, which leaves the last of the 128 bytes for the zero.
    const u32 n = std::min<u32>(static_cast<u32>(text.size()), kRoom - 1);
    for (u32 i = 0; i < n; ++i) memory_.put8(text_ + i, static_cast<std::uint8_t>(text[i]));
    memory_.put8(text_ + n, 0);
    return text_;
}

namespace {

// A big integer as the game's copy lays it out: its digits, and the block
// of the network heap that will hold them.
struct GuestNumber {
    std::vector<u32> digits;
    u32 block = 0;
    ~GuestNumber() {
        if (!digits.empty()) zeromem(digits.data(), digits.size() * sizeof(u32));
    }
};

// Repacks v from big-endian bytes into 28-bit digits, lowest first. For 0x12345678 there are 4
// bytes, so bits is 32 and used is (32 + 27) / 28 = 2; the digits come out as 0x2345678 and 0x1. A
// value of zero gives no digits but still takes a block of one word.
bool take_number(GuestHeap& heap, const mp_int& v, GuestNumber& out) {
    const std::size_t bytes = mp_ubin_size(&v);
    Wiped big(std::max<std::size_t>(bytes, 1));
    size_t written = 0;
    if (bytes != 0 && mp_to_ubin(&v, big.bytes.data(), big.bytes.size(), &written) != MP_OKAY) return false;
    const u32 bits = static_cast<u32>(written * 8);
    const u32 used = (bits + kDigitBits - 1) / kDigitBits;
    out.digits.assign(used, 0);
    for (u32 d = 0; d < used; ++d)
        for (u32 b = 0; b < kDigitBits; ++b) {
            const u32 bit = d * kDigitBits + b;
            if (bit >= bits) break;
            // The lowest byte is the last one: bit 28 of a 4-byte number is bit 4 of big.bytes[0].
            const unsigned char byte = big.bytes[written - 1 - bit / 8];
            out.digits[d] |= static_cast<u32>((byte >> (bit % 8)) & 1) << b;
        }
    out.block = heap.alloc(4 * std::max<u32>(used, 1));
    return out.block != 0;
}

// The digits of x are a secret of the guest's own key record; the host
// copies are wiped.
void put_number(PcRaceMemory& m, u32 at, const GuestNumber& v) {
    const auto used = static_cast<u32>(v.digits.size());
    for (u32 d = 0; d < used; ++d) m.put32(v.block + 4 * d, v.digits[d]);
    m.put32(at, used);
    m.put32(at + 4, std::max<u32>(used, 1));
    m.put32(at + 8, 0);
    m.put32(at + 12, v.block);
}

}  // namespace

u32 CryptKeys::dh_make_key_570ea0(u32 state, u32 prng, u32 size, u32 key, u32 groups) {
    if (prng >= kCryptSlots || memory_.u32(kPrngTable + prng * kPrngDescriptorSize) == 0) return kCryptInvalidPrng;
    u32 index = kGroupEntries;
    for (u32 i = 0; i < kGroupEntries; ++i) {
        const u32 group_size = memory_.u32(groups + 16 * i);
        if (group_size == 0) break;
        // The first group large enough wins, not the closest, so the order of the table matters:
        // with sizes 96, 128 and 160, a size of 100 picks index 1.
        if (group_size >= size) {
            index = i;
            break;
        }
    }
    if (index == kGroupEntries || size == 0 || size > kLongestKey) return kCryptInvalidKeysize;
    Yarrow* y = yarrow_of(state);
    if (y == nullptr) return kCryptErrorReadPrng;
    Wiped random(size);
    // x has exactly size bytes, not the group's size. yarrow_read answers how many bytes it gave,
    // and fewer than asked, as from a generator not yet made ready, ends the call.
    if (yarrow_read(random.bytes.data(), size, &y->state) != size) return kCryptErrorReadPrng;
    Numbers n;
    if (!n.ready) return kCryptMem;
    const u32 entry = groups + 16 * index;
    const std::string base = guest_text(memory_, memory_.u32(entry + 8), kRadixRoom);
    const std::string prime = guest_text(memory_, memory_.u32(entry + 12), kRadixRoom);
    if (mp_read_radix(&n.g, base.c_str(), 64) != MP_OKAY || mp_read_radix(&n.p, prime.c_str(), 64) != MP_OKAY ||
        mp_from_ubin(&n.x, random.bytes.data(), random.bytes.size()) != MP_OKAY ||
        mp_exptmod(&n.g, &n.x, &n.p, &n.y) != MP_OKAY)
        return kCryptMem;
    // Both numbers' blocks are taken before the record is written: a heap
    // that cannot hold them both keeps neither, and the record is left as
    // it was, with no digits of x in guest memory.
    GuestNumber private_x, public_y;
    const bool taken = take_number(heap_, n.x, private_x) && take_number(heap_, n.y, public_y);
    if (!taken) {
        // y is only refused for want of its block; x's may have been given.
        if (private_x.block != 0) heap_.free(private_x.block);
        return kCryptMem;
    }
    memory_.put32(key, index);
    memory_.put32(key + 4, 0);  // the library numbers a private pair 0
    // A number record is 16 bytes, so x fills key + 8 to key + 23 and y starts at key + 24, where
    // dh_export_5710a0 reads it.
    put_number(memory_, key + 8, private_x);
    put_number(memory_, key + 24, public_y);
    return kCryptOk;
}

}  // namespace velora::platform::lan
