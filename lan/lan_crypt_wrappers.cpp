// The session layer's crypto entries over the host library.
#include "lan/lan_crypt_wrappers.h"

#include <tomcrypt.h>
#include <tommath.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lan/lan_crypt.h"

namespace velora::platform::lan {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// The host side of one guest CBC record: the key schedule lives here, and the guest record holds
// only the cipher slot, block size and IV. guest is the record's address, 0 for a free place; slot
// is the guest cipher slot it was started with, checked again on each pass.
struct CryptWrappers::Cbc {
    u32 guest = 0;
    u32 age = 0;
    u32 slot = 0;
    symmetric_CBC state{};
};

// The keyed hash of RFC 2104 over the host hash: the padded key stays in
// this record, which is wiped, rather than in a block the host library
// would free unwiped.
struct CryptWrappers::Hmac {
    u32 guest = 0;
    u32 age = 0;
    u32 slot = 0;
    // The part that wrap_place_for and wrap_wipe zero as a whole, so hash state and key go
    // together. key is filled up with zeros to the hash's block size and kept until the end,
    // because both the inner and the outer pass need it.
    struct Keyed {
        int hash = -1;
        hash_state inner;
        unsigned char key[MAXBLOCKSIZE];
    } state{};
};

namespace {

constexpr u32 kExportGroups = 16;
// A y of more digits than any group of the table holds is no key record.
constexpr u32 kExportDigits = 160;
constexpr u32 kExportDigitMask = 0x0FFFFFFF;
constexpr u32 kLongestSecret = 1024;

// Host bytes that held secrets: wiped before their storage goes.
struct WrapSecret {
    std::vector<unsigned char> bytes;
    explicit WrapSecret(std::size_t n) : bytes(n) {}
    ~WrapSecret() {
        if (!bytes.empty()) zeromem(bytes.data(), bytes.size());
    }
};

// A guest range within one mapping, its end computed in 64 bits.
bool wrap_in_range(const PcRaceMemory& m, u32 address, u64 length, bool write) {
    // An empty range passes at any address, 0 included, so memory must not be touched for a length
    // of 0; wrap_read and wrap_write return early for that.
    if (length == 0) return true;
    // At 0xFFFFFFF0 a length of 0x20 ends at 0x100000010, which 32 bits would wrap to 0x10; a
    // range that ends exactly at 2^32 is still let through to the mapping check.
    if (address == 0 || u64{address} + length > (u64{1} << 32)) return false;
    try {
        (void)m.at(address, static_cast<std::size_t>(length), write);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void wrap_read(const PcRaceMemory& m, u32 address, unsigned char* out, u32 length) {
    if (length == 0) return;
    const std::uint8_t* p = m.at(address, length, false);
    std::copy(p, p + length, out);
}

void wrap_write(PcRaceMemory& m, u32 address, const unsigned char* in, u32 length) {
    if (length == 0) return;
    std::uint8_t* p = m.at(address, length, true);
    std::copy(in, in + length, p);
}

// The host's cipher of that name, among the ciphers a descriptor of the
// game's table may name.
int wrap_host_cipher(const std::string& name) {
    // Runs once, before the first find_cipher; one refused descriptor makes every look-up answer
    // -1.
    static const bool registered = [] {
        for (const ltc_cipher_descriptor* d : {&des3_desc, &des_desc, &blowfish_desc, &aes_desc, &twofish_desc,
                                               &cast5_desc, &xtea_desc, &rc5_desc, &rc6_desc, &safer_k64_desc})
            if (register_cipher(d) == -1) return false;
        return true;
    }();
    if (!registered) return -1;
    return find_cipher(name.c_str());
}

// The host cipher of a guest slot: -1 when the slot is empty or names no
// cipher the host has.
int wrap_slot_cipher(const PcRaceMemory& m, u32 slot) {
    if (slot >= kCryptSlots) return -1;
    const u32 name = m.u32(kCipherTable + slot * kCipherDescriptorSize);
    if (name == 0) return -1;
    return wrap_host_cipher(crypt_guest_name(m, name));
}

int wrap_slot_hash(const PcRaceMemory& m, u32 slot) {
    if (slot >= kHashSlots) return -1;
    const u32 name = m.u32(kHashTable + slot * kHashDescriptorSize);
    if (name == 0) return -1;
    return crypt_host_hash(crypt_guest_name(m, name));
}

// A place among `places` for the guest state: its own, else a free one,
// else the oldest one's. The state found there is wiped.
template <class T>
T& wrap_place_for(std::array<std::unique_ptr<T>, 4>& places, u32 guest) {
    std::unique_ptr<T>* chosen = nullptr;
    // The state's own place is looked for first, or one guest state could come to hold two.
    for (auto& p : places)
        if (p && p->guest == guest) chosen = &p;
    if (chosen == nullptr)
        for (auto& p : places)
            if (!p || p->guest == 0) {
                chosen = &p;
                break;
            }
    // With all four taken, the smallest age goes. Only a start renews an age, so a record in
    // steady use can be the one evicted, and its later calls are then refused.
    if (chosen == nullptr)
        chosen = &*std::min_element(places.begin(), places.end(),
                                    [](const auto& l, const auto& r) { return l->age < r->age; });
    if (!*chosen) *chosen = std::make_unique<T>();
    // guest stays 0 until the caller fills it in, so a place whose start fails is not found by
    // wrap_find and counts as free.
    zeromem(&(*chosen)->state, sizeof(*chosen)->state);
    (*chosen)->guest = 0;
    return **chosen;
}

template <class T>
T* wrap_find(const std::array<std::unique_ptr<T>, 4>& places, u32 guest) {
    for (const auto& p : places)
        if (p && guest != 0 && p->guest == guest) return p.get();
    return nullptr;
}

template <class T>
void wrap_wipe(T& t) {
    zeromem(&t.state, sizeof t.state);
    t.guest = 0;
    t.age = 0;
}

}  // namespace

CryptWrappers::CryptWrappers(PcRaceMemory& memory) : memory_(memory) {}

CryptWrappers::~CryptWrappers() {
    for (auto& c : cbcs_)
        if (c) wrap_wipe(*c);
    for (auto& h : hmacs_)
        if (h) wrap_wipe(*h);
}

bool CryptWrappers::call(u32 address, const u32* a, u32& result) {
    switch (address) {
    case 0x5710A0:
        result = dh_export_5710a0(a[0], a[1], a[2], a[3]);
        return true;
    case 0x572600:
        result = cbc_encrypt_572600(a[0], a[1], a[2], a[3]);
        return true;
    case 0x572740:
        result = cbc_start_572740(a[0], a[1], a[2], a[3], a[4], a[5]);
        return true;
    case 0x572880:
        result = cbc_decrypt_572880(a[0], a[1], a[2], a[3]);
        return true;
    case 0x573A90:
        result = hmac_process_573a90(a[0], a[1], a[2]);
        return true;
    case 0x573B00:
        result = hmac_done_573b00(a[0], a[1], a[2]);
        return true;
    case 0x573CA0:
        result = hmac_init_573ca0(a[0], a[1], a[2], a[3]);
        return true;
    default:
        return false;
    }
}

bool CryptWrappers::holds_cbc(u32 state) const {
    return wrap_find(cbcs_, state) != nullptr;
}
bool CryptWrappers::holds_hmac(u32 state) const {
    return wrap_find(hmacs_, state) != nullptr;
}

// ---- Public key export ------------------------------------------------------------

u32 CryptWrappers::dh_export_5710a0(u32 out, u32 length, u32 type, u32 key, u32 groups) {
    if (!wrap_in_range(memory_, length, 4, true) || !wrap_in_range(memory_, key, kKeyRecordBytes, false))
        return kCryptInvalidArg;
    const u32 room = memory_.u32(length);
    if (room < 6) return kCryptBufferOverflow;
    // Type 0 asks for the private key, which is never exported: a record of another type answers
    // kCryptNotPrivate and a private one kCryptInvalidArg.
    if (type == 0) return memory_.u32(key + 4) != 0 ? kCryptNotPrivate : kCryptInvalidArg;
    if (type != 1) return kCryptInvalidArg;
    const u32 group = memory_.u32(key);
    if (group >= kExportGroups) return kCryptInvalidArg;
    if (!wrap_in_range(memory_, out, room, true)) return kCryptInvalidArg;
    const auto size = static_cast<std::int32_t>(memory_.u32(groups + 16 * group));
    // y from its 28-bit digits, most significant first.
    const u32 used = memory_.u32(key + 24), digits = memory_.u32(key + 36);
    // The limit of 160 digits of 28 bits holds y to 560 bytes and the loop below to 160 steps,
    // whatever the guest record says.
    if (used > kExportDigits || !wrap_in_range(memory_, digits, u64{used} * 4, false)) return kCryptInvalidArg;
    mp_int y;
    if (mp_init(&y) != MP_OKAY) return kCryptMem;
    std::vector<unsigned char> big;
    bool made = true;
    // Shifts y up by one digit and adds the next: digits 5 and 1 in memory give 1, then 1 * 2^28 +
    // 5 = 268435461. The mask drops the top four bits of a word, so that each addend fits one
    // 28-bit digit.
    for (u32 d = used; d-- > 0 && made;)
        made = mp_mul_2d(&y, 28, &y) == MP_OKAY &&
               mp_add_d(&y, memory_.u32(digits + 4 * d) & kExportDigitMask, &y) == MP_OKAY;
    if (made) {
        big.resize(mp_ubin_size(&y));
        size_t written = 0;
        made = big.empty() || mp_to_ubin(&y, big.data(), big.size(), &written) == MP_OKAY;
    }
    mp_clear(&y);
    if (!made) return kCryptMem;
    // These two bytes fit the room of at least 6 checked above and are written before the full
    // size is known to fit, so an overflow answer leaves them changed and the length word as it
    // was. A group size of 128 gives the second byte 16.
    memory_.put8(out + 4, 1);
    memory_.put8(out + 5, static_cast<std::uint8_t>(size / 8));
    if (room < 10 || 10 + u64{big.size()} > room) return kCryptBufferOverflow;
    memory_.put32(out + 6, static_cast<u32>(big.size()));
    wrap_write(memory_, out + 10, big.data(), static_cast<u32>(big.size()));
    // out moves here, so this loop has to stay after the writes at fixed distances from it. The
    // finished export is 10 bytes of header and then y, big-endian: 128 bytes of y make a length
    // word of 138.
    for (const std::uint8_t b : {0x04, 0x01, 0x01, 0x00}) memory_.put8(out++, b);
    memory_.put32(length, 10 + static_cast<u32>(big.size()));
    return kCryptOk;
}

// ---- CBC ----------------------------------------------------------------------------

u32 CryptWrappers::cbc_start_572740(u32 cipher, u32 iv, u32 key, u32 key_length, u32 rounds, u32 state) {
    const int host = wrap_slot_cipher(memory_, cipher);
    if (host < 0) return kCryptInvalidCipher;
    if (!wrap_in_range(memory_, state, kCbcIv + kCbcIvRoom, true)) return kCryptInvalidArg;
    // The length is taken as signed, as the host call takes an int; 0 and values from 0x80000000
    // up are refused.
    const auto keys = static_cast<std::int32_t>(key_length);
    if (keys <= 0 || static_cast<u32>(keys) > kLongestSecret) return kCryptInvalidKeysize;
    const u32 block = static_cast<u32>(cipher_descriptor[host].block_length);
    if (block == 0 || block > kCbcIvRoom) return kCryptInvalidArg;
    if (!wrap_in_range(memory_, key, key_length, false) || !wrap_in_range(memory_, iv, block, false))
        return kCryptInvalidArg;
    WrapSecret bytes(key_length);
    wrap_read(memory_, key, bytes.bytes.data(), key_length);
    unsigned char start[kCbcIvRoom] = {};
    wrap_read(memory_, iv, start, block);
    // Started in a local state, so that a key or round count the host refuses leaves an older
    // state of this guest record in use, and no other record is evicted for it.
    symmetric_CBC fresh{};
    const int err = cbc_start(host, start, bytes.bytes.data(), keys, static_cast<int>(rounds), &fresh);
    if (err != CRYPT_OK) {
        zeromem(&fresh, sizeof fresh);
        return static_cast<u32>(err);
    }
    Cbc& c = wrap_place_for(cbcs_, state);
    c.state = fresh;
    zeromem(&fresh, sizeof fresh);
    c.guest = state;
    c.slot = cipher;
    c.age = ++age_;
    // Only the fields the callers read: the schedule stays here.
    memory_.put32(state + kCbcIndex, cipher);
    memory_.put32(state + kCbcBlock, block);
    wrap_write(memory_, state + kCbcIv, start, block);
    return kCryptOk;
}

// Serves both directions. The guest record is the master for the IV: it is loaded into the host
// state before the pass and stored back after, so a guest that changes the IV between calls is
// obeyed, and two calls of 16 bytes chain like one of 32.
u32 CryptWrappers::cbc_pass(bool decrypt, u32 in, u32 out, u32 length, u32 state) {
    if (!wrap_in_range(memory_, state, kCbcIv + kCbcIvRoom, true)) return kCryptInvalidArg;
    const u32 slot = memory_.u32(state + kCbcIndex);
    const int host = wrap_slot_cipher(memory_, slot);
    if (host < 0) return kCryptInvalidCipher;
    Cbc* c = wrap_find(cbcs_, state);
    const u32 block = memory_.u32(state + kCbcBlock);
    // The guest can overwrite its record, so slot and block size must still agree with the host
    // state and cipher. The length must be whole blocks: 20 bytes with a block of 8 leaves 4 and
    // is refused.
    if (c == nullptr || c->slot != slot || block == 0 || block > kCbcIvRoom || block % 4 != 0 ||
        block != static_cast<u32>(cipher_descriptor[host].block_length) || length % block != 0)
        return kCryptInvalidArg;
    if (!wrap_in_range(memory_, in, length, false) || !wrap_in_range(memory_, out, length, true))
        return kCryptInvalidArg;
    if (length == 0) return kCryptOk;
    unsigned char iv[kCbcIvRoom] = {};
    wrap_read(memory_, state + kCbcIv, iv, block);
    if (const int err = cbc_setiv(iv, block, &c->state); err != CRYPT_OK) return static_cast<u32>(err);
    // Source and result are separate host copies, so in and out may overlap, and out is written
    // only once the whole pass has succeeded.
    WrapSecret source(length), result(length);
    wrap_read(memory_, in, source.bytes.data(), length);
    const int err = decrypt ? cbc_decrypt(source.bytes.data(), result.bytes.data(), length, &c->state)
                            : cbc_encrypt(source.bytes.data(), result.bytes.data(), length, &c->state);
    if (err != CRYPT_OK) return static_cast<u32>(err);
    unsigned long iv_length = block;
    if (cbc_getiv(iv, &iv_length, &c->state) != CRYPT_OK) return kCryptInvalidArg;
    wrap_write(memory_, out, result.bytes.data(), length);
    wrap_write(memory_, state + kCbcIv, iv, block);
    return kCryptOk;
}

u32 CryptWrappers::cbc_encrypt_572600(u32 in, u32 out, u32 length, u32 state) {
    return cbc_pass(false, in, out, length, state);
}
u32 CryptWrappers::cbc_decrypt_572880(u32 in, u32 out, u32 length, u32 state) {
    return cbc_pass(true, in, out, length, state);
}

// ---- HMAC ---------------------------------------------------------------------------

u32 CryptWrappers::hmac_init_573ca0(u32 state, u32 hash, u32 key, u32 key_length) {
    const int host = wrap_slot_hash(memory_, hash);
    if (host < 0) return kCryptInvalidHash;
    if (key_length == 0 || key_length > kLongestSecret) return kCryptInvalidKeysize;
    if (!wrap_in_range(memory_, state, kHmacStateBytes, true) || !wrap_in_range(memory_, key, key_length, false))
        return kCryptInvalidArg;
    WrapSecret bytes(key_length);
    wrap_read(memory_, key, bytes.bytes.data(), key_length);
    const ltc_hash_descriptor& d = hash_descriptor[host];
    if (d.blocksize > MAXBLOCKSIZE || d.hashsize > MAXBLOCKSIZE) return kCryptInvalidHash;
    // From here the older state of this guest record is gone, and a failure below wipes the place
    // instead of restoring it.
    Hmac& h = wrap_place_for(hmacs_, state);
    unsigned long key_size = MAXBLOCKSIZE;
    // A key longer than a block is hashed first, any other is copied; the rest of key is already
    // zero from wrap_place_for, which is the padding RFC 2104 asks for. With SHA-1 and its 64-byte
    // block, a 100-byte key becomes 20 digest bytes and 44 zeros.
    int err =
        key_length > d.blocksize ? hash_memory(host, bytes.bytes.data(), key_length, h.state.key, &key_size) : CRYPT_OK;
    if (err == CRYPT_OK && key_length <= d.blocksize) std::copy_n(bytes.bytes.data(), key_length, h.state.key);
    WrapSecret pad(d.blocksize);
    for (unsigned long i = 0; i < d.blocksize; ++i) pad.bytes[i] = h.state.key[i] ^ 0x36;
    if (err == CRYPT_OK) err = d.init(&h.state.inner);
    if (err == CRYPT_OK) err = d.process(&h.state.inner, pad.bytes.data(), d.blocksize);
    if (err != CRYPT_OK) {
        wrap_wipe(h);
        return static_cast<u32>(err);
    }
    h.state.hash = host;
    h.guest = state;
    h.slot = hash;
    h.age = ++age_;
    // The key block lives on the host: the guest's word for it holds 0.
    memory_.put32(state + kHmacIndex, hash);
    memory_.put32(state + kHmacKeyBlock, 0);
    return kCryptOk;
}

// Finds the host state of a guest HMAC record, or sets error and returns null; error is untouched
// on success. The slot in guest memory must name a known hash and be the one hmac_init_573ca0 was
// given.
CryptWrappers::Hmac* CryptWrappers::hmac_of(u32 state, u32& error) {
    if (!wrap_in_range(memory_, state, kHmacStateBytes, true)) {
        error = kCryptInvalidArg;
        return nullptr;
    }
    const u32 slot = memory_.u32(state + kHmacIndex);
    if (wrap_slot_hash(memory_, slot) < 0) {
        error = kCryptInvalidHash;
        return nullptr;
    }
    Hmac* h = wrap_find(hmacs_, state);
    if (h == nullptr || h->slot != slot) {
        error = kCryptInvalidArg;
        return nullptr;
    }
    return h;
}

u32 CryptWrappers::hmac_process_573a90(u32 state, u32 in, u32 length) {
    u32 error = kCryptOk;
    Hmac* h = hmac_of(state, error);
    if (h == nullptr) return error;
    if (!wrap_in_range(memory_, in, length, false)) return kCryptInvalidArg;
    if (length == 0) return kCryptOk;
    WrapSecret data(length);
    wrap_read(memory_, in, data.bytes.data(), length);
    // Uses the host hash chosen at the start, not the one the slot's name gives now.
    return static_cast<u32>(hash_descriptor[h->state.hash].process(&h->state.inner, data.bytes.data(), length));
}

u32 CryptWrappers::hmac_done_573b00(u32 state, u32 out, u32 length) {
    u32 error = kCryptOk;
    Hmac* h = hmac_of(state, error);
    if (h == nullptr) return error;
    if (!wrap_in_range(memory_, length, 4, true)) return kCryptInvalidArg;
    const ltc_hash_descriptor& d = hash_descriptor[h->state.hash];
    // The room caps the digest: with a 20-byte hash, a word of 12 gives the first 12 bytes and a
    // word of 64 gives 20, and the word is set to that count.
    const u32 count = std::min(static_cast<u32>(d.hashsize), memory_.u32(length));
    // Checked before the hash is finished, so a refused out leaves the state fit for another try.
    if (!wrap_in_range(memory_, out, count, true)) return kCryptInvalidArg;
    WrapSecret inner(MAXBLOCKSIZE), digest(MAXBLOCKSIZE), pad(d.blocksize);
    // The outer hash runs over the key XOR 0x5C and then the inner digest. pad must be built
    // before wrap_wipe clears the key.
    for (unsigned long i = 0; i < d.blocksize; ++i) pad.bytes[i] = h->state.key[i] ^ 0x5C;
    hash_state outer;
    int err = d.done(&h->state.inner, inner.bytes.data());
    if (err == CRYPT_OK) err = d.init(&outer);
    if (err == CRYPT_OK) err = d.process(&outer, pad.bytes.data(), d.blocksize);
    if (err == CRYPT_OK) err = d.process(&outer, inner.bytes.data(), d.hashsize);
    if (err == CRYPT_OK) err = d.done(&outer, digest.bytes.data());
    zeromem(&outer, sizeof outer);
    // The state ends here whether or not the hash succeeded: further calls for this record need a
    // new hmac_init_573ca0.
    wrap_wipe(*h);
    if (err != CRYPT_OK) return static_cast<u32>(err);
    wrap_write(memory_, out, digest.bytes.data(), count);
    memory_.put32(length, count);
    return kCryptOk;
}

}  // namespace velora::platform::lan
