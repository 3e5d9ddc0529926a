// Native handles: frontend objects that game code names by a 32-bit value
// but that live in native storage. The registry maps each handle to its
// object's bytes; the object runtime reads an object's class word (0x564C90)
// and key word (0x48F4E0) through a read-only resolver over the registry.
#pragma once

#include <cstdint>

namespace velora::driving {

struct PcNativeHandleEntry {
    std::uint32_t handle = 0;  // never 0 while registered
    std::uint8_t* storage = nullptr;
    std::uint64_t length = 0;
};

struct PcNativeHandleRegistry {
    PcNativeHandleEntry* entries = nullptr;
    std::uint64_t capacity = 0;  // entries available in the array
    std::uint64_t count = 0;     // entries in use, packed from the start in registration order
    std::uint32_t next = 0;      // next fresh handle to try (0 and 1 both mean 1)
};

struct PcNativeHandleResolver {
    const PcNativeHandleEntry* entries = nullptr;
    std::uint64_t count = 0;
};

// Registers `object` under `handle`, or under a fresh handle when `handle`
// is 0; answers the handle used. Refuses a null or empty object
// (invalid_argument), a full registry (length_error) and a handle already in
// use (invalid_argument); a refused registration changes nothing.
std::uint32_t native_handle_register(PcNativeHandleRegistry& registry, void* object, std::uint64_t length,
                                     std::uint32_t handle);

// Removes the handle's entry, keeping the others in order; false when the
// handle is not registered.
bool native_handle_unregister(PcNativeHandleRegistry& registry, std::uint32_t handle);

PcNativeHandleResolver native_handle_resolver(const PcNativeHandleRegistry& registry);

// The first entry carrying the handle, or null (always null for handle 0).
const PcNativeHandleEntry* native_handle_find(const PcNativeHandleResolver& resolver, std::uint32_t handle);

// The class word (+8) and the key word (+4) of the handle's object. An
// unknown handle or 0 raises out_of_range; a storage too short for the word
// raises the byte view's range error.
std::uint32_t native_handle_state_564c90(const PcNativeHandleResolver& resolver, std::uint32_t handle);
std::uint32_t native_handle_key_48f4e0(const PcNativeHandleResolver& resolver, std::uint32_t handle);

}  // namespace velora::driving
