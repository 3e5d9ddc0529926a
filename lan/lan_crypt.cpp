// The crypto library's hash entries over the guest's descriptor table.
#include "lan/lan_crypt.h"

#include <tomcrypt.h>

#include <string>
#include <vector>

#include "lan/lan_local.h"

namespace velora::platform::lan {

namespace crypt_detail {

using u32 = std::uint32_t;

using lan_local::kNameRoom;

u32 slot_address(u32 slot) { return kHashTable + slot * kHashDescriptorSize; }

// The name text of a guest slot or descriptor, at most kNameRoom bytes.
std::string guest_name(const PcRaceMemory& memory, u32 text) {
    std::string name;
    // A text with no zero byte in its first kNameRoom bytes is cut there instead of failing, so
    // two longer texts that agree up to that point compare equal.
    for (u32 i = 0; i < kNameRoom; ++i) {
        const char c = static_cast<char>(memory.u8(text + i));
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

}  // namespace crypt_detail

// The host's hash of that name, among the hashes a descriptor of the game's
// table may name.
int crypt_host_hash(const std::string& name) {
    // Registration runs once, on the first call, and its outcome is kept: if one descriptor is
    // refused, this and every later call answers -1. It must come before find_hash, which searches
    // only what has been registered.
    static const bool registered = [] {
        for (const ltc_hash_descriptor* d : {&tiger_desc, &sha1_desc, &md5_desc, &sha256_desc, &sha224_desc,
                                             &sha384_desc, &sha512_desc, &rmd160_desc, &md4_desc, &whirlpool_desc})
            if (register_hash(d) == -1) return false;
        return true;
    }();
    if (!registered) return -1;
    return find_hash(name.c_str());
}

std::string crypt_guest_name(const PcRaceMemory& memory, std::uint32_t text) {
    return crypt_detail::guest_name(memory, text);
}

std::uint32_t crypt_register_hash_5361c0(PcRaceMemory& memory, std::uint32_t descriptor) {
    // The full pass for an identical descriptor comes before the search for a free slot, so
    // registering the same bytes again gives the same slot even when a lower one has become free
    // since.
    for (std::uint32_t slot = 0; slot < kHashSlots; ++slot) {
        bool same = true;
        for (std::uint32_t i = 0; i < kHashDescriptorSize && same; ++i)
            same = memory.u8(crypt_detail::slot_address(slot) + i) == memory.u8(descriptor + i);
        if (same) return slot;
    }
    for (std::uint32_t slot = 0; slot < kHashSlots; ++slot) {
        if (memory.u32(crypt_detail::slot_address(slot)) != 0) continue;
        for (std::uint32_t i = 0; i < kHashDescriptorSize; ++i)
            memory.put8(crypt_detail::slot_address(slot) + i, memory.u8(descriptor + i));
        return slot;
    }
    return 0xFFFFFFFFu;
}

std::uint32_t crypt_find_hash_536140(PcRaceMemory& memory, std::uint32_t name) {
    const std::string wanted = crypt_detail::guest_name(memory, name);
    for (std::uint32_t slot = 0; slot < kHashSlots; ++slot) {
        // The first word of a descriptor is the address of its name, so a free slot has to be
        // skipped before that word is read as a text.
        const std::uint32_t text = memory.u32(crypt_detail::slot_address(slot));
        if (text != 0 && crypt_detail::guest_name(memory, text) == wanted) return slot;
    }
    return 0xFFFFFFFFu;
}

std::uint32_t crypt_hash_memory_536040(PcRaceMemory& memory, std::uint32_t slot, std::uint32_t input,
                                       std::uint32_t length, std::uint32_t out, std::uint32_t room) {
    if (slot >= kHashSlots || memory.u32(crypt_detail::slot_address(slot)) == 0) return CRYPT_INVALID_HASH;
    const std::uint32_t name = memory.u32(crypt_detail::slot_address(slot));
    const int hash = crypt_host_hash(crypt_detail::guest_name(memory, name));
    if (hash < 0) return CRYPT_INVALID_HASH;
    // hash is the host library's index, unrelated to the guest slot, and fits only the host's own
    // table.
    const std::uint32_t size = static_cast<std::uint32_t>(hash_descriptor[hash].hashsize);
    // With a 20-byte digest and a room word of 16, the word becomes 20 and nothing is written at
    // out, so the caller can come back with enough room.
    if (memory.u32(room) < size) {
        memory.put32(room, size);
        return CRYPT_BUFFER_OVERFLOW;
    }
    // The input must lie in one mapping; it is read through the map, never
    // past it.
    const std::uint8_t* bytes = length != 0 ? memory.at(input, length, false) : nullptr;
    std::vector<unsigned char> digest(size);
    unsigned long produced = size;
    // The host call wants a non-null input even for a length of 0, so an empty input points at
    // this byte, which is not read.
    static const unsigned char nothing = 0;
    const int err = hash_memory(hash, bytes != nullptr ? bytes : &nothing, length, digest.data(), &produced);
    if (err != CRYPT_OK) return static_cast<std::uint32_t>(err);
    for (std::uint32_t i = 0; i < produced; ++i) memory.put8(out + i, digest[i]);
    memory.put32(room, static_cast<std::uint32_t>(produced));
    return CRYPT_OK;
}

}  // namespace velora::platform::lan
