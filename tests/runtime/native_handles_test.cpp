/*
 * Pins down the contract of the native handle registry and of the resolver that reads objects
 * through it. The registry tests fill a caller-owned entry array, then check which handle comes
 * out, where the entry lands, and that a refused call leaves count and next as they were. The
 * resolver tests look handles up in such an array and read two 32-bit words from the bytes behind
 * them. Failures are compared by exact message and, for some, by exception class, so rewording an
 * error text breaks these tests.
 */
#include "runtime/native_handles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::driving;
using u32 = std::uint32_t;

// A registry over its own entry array of `capacity` entries.
struct Table {
    std::vector<PcNativeHandleEntry> entries;
    PcNativeHandleRegistry registry;
    // The registry keeps a raw pointer into the vector, so entries gets its full size here and
    // must not be resized afterwards.
    explicit Table(std::size_t capacity, u32 next = 0) : entries(capacity) {
        registry.entries = entries.data();
        registry.capacity = capacity;
        registry.next = next;
    }
};

// An object whose key word (+4) and class word (+8) name it.
std::array<std::uint8_t, 12> object_with(u32 key, u32 state) {
    std::array<std::uint8_t, 12> o{};
    for (int i = 0; i < 4; ++i) {
        // Bytes go in lowest first whatever the host's byte order: a key of 0x11 gives o[4] = 0x11
        // and zeros in o[5] to o[7].
        o[4 + i] = static_cast<std::uint8_t>(key >> (8 * i));
        o[8 + i] = static_cast<std::uint8_t>(state >> (8 * i));
    }
    return o;
}

// Runs the call and hands back the message of what it threw, so that case tables can compare
// texts. Only exceptions derived from std::exception are turned into text; others pass through to
// the test framework.
template <typename E>
std::string raised(E&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

struct FreshCase {
    const char* name;
    u32 next;
    std::vector<u32> taken;  // registered first, in order
    u32 expected;
    u32 next_after;
};

// Traces the search for a free handle. With next at 1 and handles 1 and 2 taken, the search passes
// both, returns 3 and leaves next at 4. With next at 0xFFFFFFFF and that handle and 1 taken, it
// wraps, passes over 0 because 0 is no handle, passes 1, returns 2 and leaves next at 3.
TEST(NativeHandleRegistry, FreshHandles) {
    const FreshCase cases[] = {
        {"empty, next 0", 0, {}, 1, 2},
        {"next 1 means 1", 1, {}, 1, 2},
        {"skips taken 1 and 2", 1, {1, 2}, 3, 4},
        {"top handle, then wraps", 0xFFFFFFFFu, {}, 0xFFFFFFFFu, 1},
        {"wraps past the top to 1", 0xFFFFFFFFu, {0xFFFFFFFFu}, 1, 2},
        {"wrap skips 0 and taken 1", 0xFFFFFFFFu, {0xFFFFFFFFu, 1}, 2, 3},
        {"starts at next", 40, {1}, 40, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(8);
        std::uint8_t byte = 0;
        // The same byte is registered under several handles: only the handle has to be unique, not
        // the object.
        for (u32 h : c.taken) native_handle_register(t.registry, &byte, 1, h);
        // Set after the taken handles are in, so the search starts exactly where the case says.
        t.registry.next = c.next;
        // A requested handle of 0 asks the registry to choose one.
        EXPECT_EQ(native_handle_register(t.registry, &byte, 1, 0), c.expected);
        EXPECT_EQ(t.registry.next, c.next_after);
        EXPECT_EQ(t.registry.count, c.taken.size() + 1);
        // New entries are appended, so the index equals the number registered before.
        EXPECT_EQ(t.entries[c.taken.size()].handle, c.expected);
    }
}

TEST(NativeHandleRegistry, RefusedRegistrationsChangeNothing) {
    std::uint8_t byte = 0;
    struct Case {
        const char* name;
        std::size_t capacity;
        bool null_array;
        void* object;
        std::uint64_t length;
        u32 handle;
        const char* text;
    };
    const Case cases[] = {
        {"null object", 4, false, nullptr, 12, 0, "r075 invalid native handle object"},
        {"empty object", 4, false, &byte, 0, 0, "r075 invalid native handle object"},
        {"full", 1, false, &byte, 1, 0, "r075 native handle registry full"},
        {"no array", 4, true, &byte, 1, 0, "r075 native handle registry full"},
        {"duplicate", 4, false, &byte, 1, 7, "r075 duplicate native handle token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(c.capacity, 9);
        // This first entry does double duty: it fills the table of capacity 1 and it is the handle
        // 7 that the duplicate case asks for again.
        native_handle_register(t.registry, &byte, 1, 7);
        const auto before = t.registry.count;
        // The array is taken away only now, because the registration above needs it. Capacity
        // stays 4, yet the refusal reads as a full registry.
        if (c.null_array) t.registry.entries = nullptr;
        EXPECT_EQ(raised([&] { native_handle_register(t.registry, c.object, c.length, c.handle); }), c.text);
        EXPECT_EQ(t.registry.count, before);
        // Still 9 after the accepted handle 7 as well: an explicitly requested handle does not
        // move next.
        EXPECT_EQ(t.registry.next, 9u);
    }
    // The error classes: a caller tells a full registry from a bad request.
    Table t(2);
    native_handle_register(t.registry, &byte, 1, 1);
    // One of the two places is still free, so this can only fail as a duplicate.
    EXPECT_THROW(native_handle_register(t.registry, &byte, 1, 1), std::invalid_argument);
    EXPECT_THROW(native_handle_register(t.registry, nullptr, 1, 0), std::invalid_argument);
    native_handle_register(t.registry, &byte, 1, 2);
    EXPECT_THROW(native_handle_register(t.registry, &byte, 1, 3), std::length_error);
}

TEST(NativeHandleRegistry, UnregisterKeepsTheOthersInOrder) {
    Table t(4);
    std::uint8_t a = 0, b = 0, c = 0;
    native_handle_register(t.registry, &a, 1, 10);
    native_handle_register(t.registry, &b, 1, 20);
    native_handle_register(t.registry, &c, 1, 30);
    EXPECT_FALSE(native_handle_unregister(t.registry, 99));
    EXPECT_FALSE(native_handle_unregister(t.registry, 0));
    EXPECT_EQ(t.registry.count, 3u);
    // Removing the first entry shifts the later ones down by one, each with its own storage
    // pointer; moving the last entry into the hole would put 30 before 20.
    EXPECT_TRUE(native_handle_unregister(t.registry, 10));
    ASSERT_EQ(t.registry.count, 2u);
    EXPECT_EQ(t.entries[0].handle, 20u);
    EXPECT_EQ(t.entries[0].storage, &b);
    EXPECT_EQ(t.entries[1].handle, 30u);
    EXPECT_EQ(t.entries[1].storage, &c);
    EXPECT_FALSE(native_handle_unregister(t.registry, 10));
    // The freed place takes a new registration at the end.
    native_handle_register(t.registry, &a, 1, 10);
    EXPECT_EQ(t.entries[2].handle, 10u);
}

TEST(NativeHandleResolver, FindAndLookups) {
    Table t(4);
    auto first = object_with(0x11, 0x21);
    auto second = object_with(0x12, 0x22);
    // One byte short of the class word: bytes 4 to 7 fit in 11, bytes 8 to 11 do not.
    std::array<std::uint8_t, 11> short_object{};
    short_object[4] = 0x33;
    native_handle_register(t.registry, first.data(), first.size(), 5);
    native_handle_register(t.registry, second.data(), second.size(), 6);
    native_handle_register(t.registry, short_object.data(), short_object.size(), 7);
    const PcNativeHandleResolver r = native_handle_resolver(t.registry);
    EXPECT_EQ(r.count, 3u);

    // The result points into the table's own array, not at a copy.
    EXPECT_EQ(native_handle_find(r, 6), &t.entries[1]);
    EXPECT_EQ(native_handle_find(r, 8), nullptr);
    EXPECT_EQ(native_handle_find(r, 0), nullptr);
    EXPECT_EQ(native_handle_state_564c90(r, 5), 0x21u);
    EXPECT_EQ(native_handle_state_564c90(r, 6), 0x22u);
    EXPECT_EQ(native_handle_key_48f4e0(r, 5), 0x11u);
    EXPECT_EQ(native_handle_key_48f4e0(r, 7), 0x33u);  // 11 bytes hold the key word
    // rfind with position 0 is a prefix test, so the offsets that follow in the message are left
    // open.
    EXPECT_EQ(raised([&] { native_handle_state_564c90(r, 7); }).rfind("PC field outside view", 0), 0u);
    EXPECT_THROW(native_handle_state_564c90(r, 7), std::out_of_range);
}

TEST(NativeHandleResolver, Failures) {
    // Filled in by hand, since native_handle_register refuses a null object and a zero length.
    std::array<PcNativeHandleEntry, 2> entries{};
    entries[0] = {4, nullptr, 16};  // storage lost
    entries[1] = {9, nullptr, 0};
    const PcNativeHandleResolver r{entries.data(), entries.size()};
    // A null array is an error only when the count claims entries; with a count of 0 the handle is
    // simply unresolved.
    const PcNativeHandleResolver no_array{nullptr, 3};
    const PcNativeHandleResolver empty{nullptr, 0};
    struct Case {
        const char* name;
        PcNativeHandleResolver resolver;
        u32 handle;
        bool key;
        const char* text;
    };
    const Case cases[] = {
        {"state of 0", r, 0, false, "r074 unresolved handle state"},
        {"key of 0", r, 0, true, "r074 unresolved handle key"},
        {"state of unknown", r, 5, false, "r074 unresolved handle state"},
        {"key of unknown", r, 5, true, "r074 unresolved handle key"},
        {"empty registry", empty, 5, false, "r074 unresolved handle state"},
        {"null array", no_array, 5, true, "r074 null handle registry"},
        {"null storage", r, 4, false, "null byte view"},
        {"empty storage", r, 9, true, "PC field outside view (+0/8 of 0)"},  // the key's 8-byte object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raised([&] {
                      c.key ? native_handle_key_48f4e0(c.resolver, c.handle)
                            : native_handle_state_564c90(c.resolver, c.handle);
                  }),
                  c.text);
    }
    EXPECT_THROW(native_handle_find(no_array, 5), std::invalid_argument);
    EXPECT_EQ(native_handle_find(no_array, 0), nullptr);  // handle 0 never looks
}

}  // namespace
