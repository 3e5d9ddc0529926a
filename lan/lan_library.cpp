// The network library's base layer as LAN code uses it all the time:
// reference-counted strings, growable arrays, string-keyed hash maps, the
// registry, logger and client singletons, the logger's channels and the
// counted-reference release. Everything lives in guest memory; blocks come
// from the library's allocate routine and go back through its release.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "lan/lan_local.h"
#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::as_float;

constexpr u32 kEmptyHandle = 0x7246B0;
constexpr u32 kEmptyCount = 0x7246A4;
constexpr u32 kEmptyNulWord = 0x7246B4;
constexpr u32 kInitialised = 0x85DEB4;
constexpr u32 kRegistryWord = 0x85DEB0;
constexpr u32 kLoggerWord = 0x85DEA8;
constexpr u32 kClientWord = 0x85DED0;
constexpr u32 kLoadLimit = 0x62806C;
constexpr u32 kThreeQuarters = 0x3F400000;  // 0.75f
// The second log-site word of the client's and the task manager's map.
constexpr u32 kClientMapSite = 0x5EC4F8, kTaskMapSite = 0x5ECA88;
// The game's frame buffer for one path component of a channel path.
constexpr u32 kComponentRoom = 100;
constexpr u32 kPathRoom = 150;
constexpr u32 kMessageRoom = 1024;
// A chain of nodes in guest memory longer than this has a loop.
using lan_local::kChainLimit;

[[noreturn]] void too_large(const char* what) {
    throw std::runtime_error(std::string("network: ") + what + " beyond 32 bits");
}

u32 guest_length(const PcRaceMemory& m, u32 text) {
    std::uint64_t n = 0;
    while (m.u8(static_cast<u32>(text + n)) != 0) {
        if (++n > 0xFFFFFFFEull) too_large("string length");
    }
    return static_cast<u32>(n);
}

// The runtime's conversion the maps use (0x582194): toward zero, the low
// half of the 64-bit answer, so a NaN load factor gives a threshold of 0.
u32 threshold_of(double product) { return driving::pc_ftol2_582194(product); }

// A log issued while the logger's root is being made would make the root
// again without end: it has nowhere to go and is dropped.
bool making_root = false;

}  // namespace

// ---- Memory -----------------------------------------------------------------------

u32 N::alloc_block(u32 bytes) { return call(0x5231D0, {bytes}); }
void N::free_block(u32 block) { call(0x523200, {block}); }

void N::core_init_525340(u32 install) {
    if (memory.u8(kInitialised) == 1) {
        Frame site(*this, 16);
        log_header_523e40(site.address(), 0x5EACFC, 0x5EAD0C, 59, 0x5EA6B8);
        log_523fb0(site.address(), 0x5EAD34, 0x5EAD3C, nullptr, 0);
        return;
    }
    if ((install & 0xFF) != 0) {
        const u32 hooks[6] = {0x525150, 0x525170, 0x5251E0, 0x525240, 0x525270, 0x5252D0};
        for (u32 i = 0; i < 6; ++i) memory.put32(0x85DE8C + 4 * i, hooks[i]);
    }
    memory.put8(kInitialised, 1);
}

// ---- Strings ----------------------------------------------------------------------

void N::string_523d60(u32 cell, u32 text) {
    const std::uint64_t length = guest_length(memory, text);
    if (length == 0) {
        memory.put32(cell, kEmptyHandle);
        memory.put32(kEmptyCount, memory.u32(kEmptyCount) + 1);
        memory.put8(memory.u32(kEmptyNulWord), 0);
        return;
    }
    const std::uint64_t capacity = (length + 1 + 63) / 64 * 64;
    const std::uint64_t block_size = capacity + 12;
    if (block_size > 0xFFFFFFFFull) too_large("string size");
    const u32 block = alloc_block(static_cast<u32>(block_size));
    memory.put32(block, 1);
    memory.put32(block + 4, static_cast<u32>(length));
    memory.put32(block + 8, static_cast<u32>(capacity));
    for (std::uint64_t i = 0; i <= length; ++i)
        memory.put8(static_cast<u32>(block + 12 + i), memory.u8(static_cast<u32>(text + i)));
    memory.put32(cell, block + 12);
}

void N::string_copy_523cf0(u32 cell, u32 source) {
    const u32 handle = memory.u32(source);
    memory.put32(cell, handle);
    memory.put32(handle - 12, memory.u32(handle - 12) + 1);
}

void N::string_free_523df0(u32 cell) {
    const u32 handle = memory.u32(cell);
    const u32 count = memory.u32(handle - 12) - 1;
    memory.put32(handle - 12, count);
    if (count == 0) free_block(handle - 12);
}

u32 N::string_equal_523d00(u32 a, u32 b) {
    const u32 x = memory.u32(a);
    const u32 y = memory.u32(b);
    for (std::uint64_t i = 0;; ++i) {
        const u8 c = memory.u8(static_cast<u32>(x + i));
        if (c != memory.u8(static_cast<u32>(y + i))) return 0;
        if (c == 0) return 1;
        if (i > 0xFFFFFFFEull) too_large("string length");
    }
}

u32 N::string_hash_5254a0(u32 cell) {
    const u32 handle = memory.u32(cell);
    const u32 length = memory.u32(handle - 8);
    u32 h = 0;
    for (u32 i = 0; i < length; ++i)
        h = h * 31 + static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(memory.u8(handle + i))));
    return h;
}

// ---- Arrays -----------------------------------------------------------------------

void N::array_grow(u32 array, u32 extra, Elements elements) {
    const bool strings = elements == Elements::Strings;
    const std::uint64_t capacity = memory.u32(array + 4);
    const std::uint64_t grown = capacity + (capacity > extra ? capacity : extra);
    if (grown * 4 > 0xFFFFFFFFull) too_large("array size");
    const u32 block = alloc_block(static_cast<u32>(grown * 4));
    // The copies would go to guest address 0 on: refused before any write.
    if (block == 0 && grown != 0) throw std::runtime_error("network: library allocation returned 0");
    // The storage and the count are read once the new block is taken, as
    // the game's routine reads them.
    const u32 old = memory.u32(array);
    const u32 count = memory.u32(array + 8);
    for (u32 i = 0; i < count; ++i) {
        const u32 word = memory.u32(old + 4 * i);
        memory.put32(block + 4 * i, word);
        if (strings) memory.put32(word - 12, memory.u32(word - 12) + 1);
    }
    if (strings)
        for (u32 i = 0; i < count; ++i) string_free_523df0(old + 4 * i);
    else if (elements == Elements::Addresses)
        // The address elements' destructor (0x524CF0) marks each old one.
        for (u32 i = 0; static_cast<std::int32_t>(i) < static_cast<std::int32_t>(count); ++i)
            memory.put32(old + 4 * i, 0xDEADBEEF);
    // Released also when there was none: the release hook sees the 0.
    free_block(old);
    memory.put32(array, block);
    memory.put32(array + 4, static_cast<u32>(grown));
}

void N::strings_clear_45aaa0(u32 array) {
    const u32 data = memory.u32(array);
    const u32 count = memory.u32(array + 8);
    for (u32 i = 0; i < count; ++i) string_free_523df0(data + 4 * i);
    // Released also when there is none, as the growth does: the release
    // hook sees the 0.
    free_block(data);
    memory.put32(array, 0);
    memory.put32(array + 4, 0);
    memory.put32(array + 8, 0);
}

void N::ptr_grow_567c10(u32 array, u32 extra) { array_grow(array, extra, Elements::Words); }

void N::ptr_push_534090(u32 array, u32 word) {
    if (memory.u32(array + 8) == memory.u32(array + 4)) array_grow(array, 1, Elements::Words);
    const u32 count = memory.u32(array + 8);
    memory.put32(memory.u32(array) + 4 * count, word);
    memory.put32(array + 8, count + 1);
}

void N::push_string(u32 array, u32 text) {
    Frame cell(*this, 4);
    string_523d60(cell.address(), text);
    if (memory.u32(array + 8) == memory.u32(array + 4)) array_grow(array, 1, Elements::Strings);
    const u32 count = memory.u32(array + 8);
    const u32 handle = memory.u32(cell.address());
    memory.put32(memory.u32(array) + 4 * count, handle);
    memory.put32(handle - 12, memory.u32(handle - 12) + 1);
    memory.put32(array + 8, count + 1);
    string_free_523df0(cell.address());
}

u32 N::pow2_5253d0(u32 n) {
    if (n == 0) return 0;
    std::uint64_t p = 1;
    while (p < n) p <<= 1;
    return p > 0xFFFFFFFFull ? 0 : static_cast<u32>(p);
}

// ---- Hash maps --------------------------------------------------------------------

namespace {

void map_fill(N& n, u32 map, u32 buckets, u32 load_bits, u32 threshold) {
    PcRaceMemory& m = n.memory;
    const std::uint64_t bytes = std::uint64_t{buckets} * 4;
    if (bytes > 0xFFFFFFFFull) too_large("hash map size");
    m.put32(map, 0);
    m.put32(map + 4, buckets);
    m.put32(map + 8, load_bits);
    m.put32(map + 12, threshold);
    const u32 array = n.alloc_block(static_cast<u32>(bytes));
    for (u32 i = 0; i < buckets; ++i) m.put32(array + 4 * i, 0);
    m.put32(map + 16, array);
}

}  // namespace

void N::hashmap_5255a0(u32 map, u32 buckets, u32 load_bits) {
    float load = as_float(load_bits);
    if (load <= 0.0f || load > memory.f32(kLoadLimit)) {
        Frame site(*this, 16);
        log_header_523e40(site.address(), 0x5EAE9C, 0x5EAEC8, 476, 0x5EA6B8);
        log_523fb0(site.address(), 0x5EAF48, 0x5EAF50, nullptr, 0);
        load_bits = kThreeQuarters;
        load = 0.75f;
    }
    const u32 count = pow2_5253d0(buckets);
    map_fill(*this, map, count, load_bits, threshold_of(static_cast<double>(count) * static_cast<double>(load)));
}

void N::hashmap(u32 map, u32 buckets, u32 load_bits, u32 site_word) {
    // The same rejection of a load factor as the channels' map, reported
    // from the instance's own site.
    const float load = as_float(load_bits);
    if (load <= 0.0f || load > memory.f32(kLoadLimit)) {
        Frame site(*this, 16);
        log_header_523e40(site.address(), 0x5EAE9C, site_word, 476, 0x5EA6B8);
        log_523fb0(site.address(), 0x5EAF48, 0x5EAF50, nullptr, 0);
        load_bits = kThreeQuarters;
    }
    const u32 count = pow2_5253d0(buckets);
    const driving::X87 product = driving::X87(count) * driving::X87(as_float(load_bits));
    map_fill(*this, map, count, load_bits, threshold_of(static_cast<double>(product.stored())));
}

u32 N::hashmap_find_5254e0(u32 map, u32 key) {
    if (memory.u32(map) == 0) return 0;
    const u32 bucket = string_hash_5254a0(key) & (memory.u32(map + 4) - 1);
    const u32 key_text = memory.u32(key);
    u32 steps = 0;
    for (u32 node = memory.u32(memory.u32(map + 16) + 4 * bucket); node != 0; node = memory.u32(node + 8)) {
        if (++steps > kChainLimit) throw std::runtime_error("network: hash map chain does not end");
        Frame cells(*this, 8);
        memory.put32(cells.address(), memory.u32(node + 4));
        memory.put32(cells.address() + 4, key_text);
        if (string_equal_523d00(cells.address(), cells.address() + 4) != 0) return node;
    }
    return 0;
}

// ---- Singletons ---------------------------------------------------------------------

namespace {

// Registers an exit routine with the registry unless it is closed.
void enrol(N& n, u32 routine) {
    const u32 registry = n.registry_438c60();
    if (registry != 0 && n.memory.u8(registry + 16) == 0) n.ptr_push_534090(registry + 4, routine);
}

}  // namespace

u32 N::registry_438c60() {
    const u32 word = memory.u32(kRegistryWord);
    if (word != 0) return word;
    const u32 registry = alloc_block(20);
    if (registry != 0) {
        memory.put32(registry, 0x627FFC);
        memory.put32(registry + 4, 0);
        memory.put32(registry + 8, 0);
        memory.put32(registry + 12, 0);
        memory.put8(registry + 16, 0);
    }
    memory.put32(kRegistryWord, registry);
    if (registry != 0 && memory.u8(registry + 16) == 0) ptr_push_534090(registry + 4, 0x438CF0);
    return registry;
}

u32 N::logger_523f40() {
    const u32 word = memory.u32(kLoggerWord);
    if (word != 0) return word;
    const u32 logger = alloc_block(8);
    if (logger != 0) {
        memory.put32(logger, 0x5EA73C);
        memory.put32(logger + 4, 0);
    }
    memory.put32(kLoggerWord, logger);
    enrol(*this, 0x523E60);
    return logger;
}

u32 N::client_45ac10() {
    const u32 word = memory.u32(kClientWord);
    if (word != 0) return word;
    u32 client = alloc_block(196);
    if (client != 0) client = client_531060(client);
    memory.put32(kClientWord, client);
    enrol(*this, 0x4586F0);
    return client;
}

u32 N::client_531060(u32 client) {
    memory.put32(client, 0x5EC878);
    service_list_4944a0(client + 4);
    memory.put32(client + 44, 0);
    memory.put32(client + 48, 0);
    hashmap(client + 52, 4, kThreeQuarters, kClientMapSite);
    for (u32 off = 76; off <= 88; off += 4) memory.put32(client + off, 0);
    task_533510(client + 92, client + 80);
    for (u32 i = 0; i < 8; ++i) memory.put32(client + 160 + 4 * i, 0);
    memory.put32(client + 192, 0);
    return client;
}

u32 N::task_533510(u32 task, u32 owner_array) {
    memory.put32(task, 0x5ECF20);
    memory.put32(task + 4, 0x5EC984);
    memory.put32(task + 8, 0x628004);
    memory.put32(task, 0x5ECD44);
    memory.put32(task + 4, 0x5ECD3C);
    memory.put32(task + 8, 0x5ECD28);
    for (u32 i = 0; i < 6; ++i) memory.put32(task + 12 + 4 * i, 0);
    hashmap(task + 36, 4, kThreeQuarters, kTaskMapSite);
    memory.put8(task + 60, 1);
    memory.put32(task + 64, owner_array);
    ptr_push_534090(owner_array, task);
    return task;
}

// ---- Logging ----------------------------------------------------------------------

u32 N::log_header_523e40(u32 site, u32 first, u32 second, u32 line, u32 channel) {
    memory.put32(site, first);
    memory.put32(site + 4, second);
    memory.put32(site + 8, line);
    memory.put32(site + 12, channel);
    return site;
}

u32 N::logger_root_523e80(u32 logger, u32 name) {
    const u32 old = memory.u32(logger + 4);
    if (old != 0) {
        call(0x5258C0, {}, old);
        free_block(old);
    }
    u32 channel = alloc_block(40);
    if (channel != 0) channel = channel_525860(channel, name);
    memory.put32(logger + 4, channel);
    return channel;
}

u32 N::channel_525860(u32 channel, u32 name) {
    string_523d60(channel, name);
    hashmap_5255a0(channel + 4, 4, kThreeQuarters);
    memory.put32(channel + 28, 0);
    memory.put32(channel + 32, 0);
    memory.put32(channel + 36, 0);
    return channel;
}

void N::channel_log_525670(u32 channel, u32 first, u32 second, u32 line, u32 path, u32 message) {
    const u32 sinks = memory.u32(channel + 28);
    const u32 count = memory.u32(channel + 36);
    for (u32 i = 0; i < count; ++i)
        vcall(memory.u32(sinks + 4 * i), 4, {memory.u32(channel), first, second, line, message});
    u32 length = 0;
    while (true) {
        const u8 c = memory.u8(path + length);
        if (c == 0 || c == '/') break;
        // The component's buffer holds 99 characters and the NUL: a longer
        // one, which the game would copy past its frame buffer, is refused
        // and the message goes no further.
        if (++length >= kComponentRoom) return;
    }
    // An empty path, or one that starts with the slash, names no
    // sub-channel: the descent ends here.
    if (length == 0) return;
    const bool slash = memory.u8(path + length) == '/';
    Frame scratch(*this, kComponentRoom + 16);
    const u32 text = scratch.address();
    const u32 cell = text + kComponentRoom;
    for (u32 i = 0; i < length; ++i) memory.put8(text + i, memory.u8(path + i));
    memory.put8(text + length, 0);
    string_523d60(cell, text);
    const u32 node = hashmap_find_5254e0(channel + 4, cell);
    // The component's string is held while the sub-channel hears the
    // message and released after it, as the game's is: the blocks the
    // descent takes and frees come in the game's order.
    if (node != 0) {
        // The game goes down to whatever channel the entry names: one that
        // names none is refused, as the translation's read of it is.
        const u32 child = memory.u32(node);
        if (child == 0) throw std::runtime_error("network: a sub-channel entry names no channel");
        channel_log_525670(child, first, second, line, path + length + (slash ? 1 : 0), message);
    }
    string_free_523df0(cell);
}

u32 N::log_523fb0(u32 site, u32 suffix, u32 format, const u32* args, u32 count) {
    Frame scratch(*this, kPathRoom + 2 + 32 + kMessageRoom);
    const u32 path = scratch.address();
    const u32 list = path + kPathRoom + 2;
    const u32 message = list + 32;
    const u32 channel_text = memory.u32(site + 12);
    u32 length = 0;
    while (length < kPathRoom - 1 && memory.u8(channel_text + length) != 0) {
        memory.put8(path + length, memory.u8(channel_text + length));
        ++length;
    }
    if (length <= kPathRoom - 2) {
        for (u32 i = 0; length < kPathRoom - 1; ++i, ++length) {
            const u8 c = memory.u8(suffix + i);
            if (c == 0) break;
            memory.put8(path + length, c);
        }
    }
    memory.put8(path + length, 0);
    for (u32 i = 0; i < 8; ++i) memory.put32(list + 4 * i, i < count ? args[i] : 0);
    call(0x580265, {message, kMessageRoom, format, list});
    memory.put8(message + kMessageRoom - 1, 0);
    const u32 logger = logger_523f40();
    if (logger == 0) return 0;
    if (memory.u32(logger + 4) == 0) {
        if (making_root) return 0;
        making_root = true;
        try {
            logger_root_523e80(logger, 0x5EA740);
        } catch (...) {
            making_root = false;
            throw;
        }
        making_root = false;
    }
    const u32 root = memory.u32(logger + 4);
    if (root == 0) return 0;
    // A path shorter than three characters reaches the root's listeners
    // only, rather than matching the frame's bytes past its end.
    channel_log_525670(root, memory.u32(site), memory.u32(site + 4), memory.u32(site + 8), path + std::min(length, 3u),
                       message);
    return 0;
}

// ---- Counted references --------------------------------------------------------------

void N::release_525f80(u32 handle) {
    memory.put32(handle, 0);
    const u32 target = memory.u32(handle + 4);
    if (target == 0) return;
    const u32 count = memory.u32(target + 4) - 1;
    memory.put32(target + 4, count);
    if (count == 0) vcall(target, 0, {1});
    memory.put32(handle + 4, 0);
}

}  // namespace lan
}  // namespace velora::platform
