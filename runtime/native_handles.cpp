/*
 * Keeps a packed array of 32-bit handles for objects whose bytes belong to the caller, and reads
 * words out of those objects by handle. Registration appends and unregistration closes the gap, so
 * a linear scan over the first count entries sees the live handles. Lookups go through a resolver,
 * which holds the array pointer and count, and the two word readers turn a failed lookup into an
 * exception.
 */
#include "runtime/native_handles.h"

#include <stdexcept>

#include "bridge/bytes.h"
#include "runtime/object_records.h"
#include "runtime/runtime_prepare.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

bool in_use(const PcNativeHandleEntry* entries, u64 count, u32 handle) {
    for (u64 i = 0; i < count; ++i)
        if (entries[i].handle == handle) return true;
    return false;
}

// Steps over 0 when the counter wraps, since 0 means no handle: 0xFFFFFFFF is followed by 1.
u32 after(u32 handle) { return handle == 0xFFFFFFFFu ? 1u : handle + 1; }

// The object of a handle as a byte view; `unresolved` is the text of the
// lookup that asked.
Bytes resolve(const PcNativeHandleResolver& resolver, u32 handle, const char* unresolved) {
    if (handle == 0) throw std::out_of_range(unresolved);
    const PcNativeHandleEntry* entry = native_handle_find(resolver, handle);
    if (entry == nullptr) throw std::out_of_range(unresolved);
    return Bytes(entry->storage, entry->length);
}

}  // namespace

u32 native_handle_register(PcNativeHandleRegistry& registry, void* object, u64 length, u32 handle) {
    if (object == nullptr || length == 0) throw std::invalid_argument("r075 invalid native handle object");
    // Past 2^32 - 1 entries no fresh handle could exist; refusing there
    // keeps the search below finite.
    if (registry.entries == nullptr || registry.count >= registry.capacity || registry.count >= 0xFFFFFFFFu)
        throw std::length_error("r075 native handle registry full");
    if (handle != 0) {
        if (in_use(registry.entries, registry.count, handle))
            throw std::invalid_argument("r075 duplicate native handle token");
    } else {
        // With next at 0 and handles 1 and 2 taken, the search gives 3 and leaves next at 4. A
        // handle chosen by the caller does not move next.
        handle = registry.next <= 1 ? 1u : registry.next;
        // Fewer entries than non-zero handles: a free candidate turns up
        // within count + 1 steps.
        while (in_use(registry.entries, registry.count, handle)) handle = after(handle);
        registry.next = after(handle);
    }
    // Only the pointer is stored, so the object must stay in place while its handle is registered.
    registry.entries[registry.count] = PcNativeHandleEntry{handle, static_cast<std::uint8_t*>(object), length};
    ++registry.count;
    return handle;
}

bool native_handle_unregister(PcNativeHandleRegistry& registry, u32 handle) {
    if (handle == 0 || registry.entries == nullptr) return false;
    for (u64 i = 0; i < registry.count; ++i) {
        if (registry.entries[i].handle != handle) continue;
        // Later entries move down one place, so an entry pointer from an earlier find can now show
        // another handle's object.
        for (u64 j = i + 1; j < registry.count; ++j) registry.entries[j - 1] = registry.entries[j];
        --registry.count;
        registry.entries[registry.count] = PcNativeHandleEntry{};
        return true;
    }
    return false;
}

PcNativeHandleResolver native_handle_resolver(const PcNativeHandleRegistry& registry) {
    // The resolver is a snapshot: an entry registered afterwards lies past its count and is not
    // found.
    return PcNativeHandleResolver{registry.entries, registry.count};
}

const PcNativeHandleEntry* native_handle_find(const PcNativeHandleResolver& resolver, u32 handle) {
    if (handle == 0) return nullptr;
    if (resolver.entries == nullptr && resolver.count != 0) throw std::invalid_argument("r074 null handle registry");
    for (u64 i = 0; i < resolver.count; ++i)
        if (resolver.entries[i].handle == handle) return &resolver.entries[i];
    return nullptr;
}

u32 native_handle_state_564c90(const PcNativeHandleResolver& resolver, u32 handle) {
    return runtime_child_state_564c90(resolve(resolver, handle, "r074 unresolved handle state"));
}

u32 native_handle_key_48f4e0(const PcNativeHandleResolver& resolver, u32 handle) {
    return callback_key_48f4e0(resolve(resolver, handle, "r074 unresolved handle key"));
}

}  // namespace velora::driving
