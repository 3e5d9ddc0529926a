/*
 * Resolves names to 32-bit handles through a table that keeps hashes, not the names themselves.
 * The build appends a hashed entry for each pair in the file and marks the table unsorted; the
 * next find sorts it by signed hash and then searches by halves. A reset leaves the entries in
 * place, so a second build adds to the first. Two names that hash alike are noticed only when that
 * hash is looked up, and only if their handles differ.
 */
#include "robots/object_db.h"

#include <algorithm>
#include <stdexcept>


namespace velora::platform {
namespace {

constexpr std::uint32_t kLists = 43;
constexpr std::uint32_t kEnd = 0xFFFFFFFF;

// The NUL-terminated name at `offset`; a name that runs off the file raises
// the view's error.
std::string read_name(driving::Bytes file, std::uint32_t offset) {
    // Checked before the pointer is formed, so the search for the NUL starts inside the file.
    if (offset >= file.size) driving::Bytes::out_of_view(offset, 1, file.size);
    const std::uint8_t* begin = file.data + offset;
    const std::uint8_t* end = file.data + file.size;
    const std::uint8_t* nul = std::find(begin, end, std::uint8_t{0});
    if (nul == end) driving::Bytes::out_of_view(offset, static_cast<std::size_t>(end - begin) + 1, file.size);
    return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
}

}  // namespace

// Case is folded byte by byte: "ab" and "AB" both give 65 * 131 + 66 = 8581. An empty name gives
// 0.
std::uint32_t object_db_hash_448a70(const std::string& name) {
    std::uint32_t h = 0;
    for (const char c : name) {
        std::uint32_t ch = static_cast<std::uint8_t>(c);
        if (ch >= 0x80)
            throw std::runtime_error("object db: name byte outside ASCII (5822D2 toupper of a negative char)");
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        h = h * 131u + ch;
    }
    return h;
}

void object_db_reset_448ab0(PcObjectDb& db) {
    db.word_a = 0;
    db.word_b = 0;
    db.word_c = 0;
}

std::uint32_t object_db_build_448b90(PcObjectDb& db, driving::Bytes file) {
    std::uint32_t end = 0;
    for (std::uint32_t i = 0; i < kLists; ++i) {
        std::uint32_t pair = file.u32(4 * i);
        for (;; pair += 8) {
            const std::uint32_t name_offset = file.u32(pair);
            const std::uint32_t handle = file.u32(pair + 4);
            // The handle alone ends a list, so the terminator's name offset is never followed.
            if (handle == kEnd) break;
            const std::string name = read_name(file, name_offset);
            if (db.count >= PcObjectDb::kCapacity)
                throw std::length_error("object db: table 7CC1E0 full (the PC would overwrite 7D25E0)");
            const std::uint32_t hash = object_db_hash_448a70(name);
            db.entries[db.count] = {static_cast<std::int32_t>(hash), handle};
            db.count += 1;
            db.sorted = 0;
        }
        // Ends up as the value for the last list by index, which need not be the list lying
        // furthest into the file.
        end = pair + 4;
    }
    db.word_a = 0;
    db.word_b = 2;
    db.built = 1;
    return end;
}

std::uint32_t object_db_find_448b10(PcObjectDb& db, const std::string& name) {
    const std::uint32_t count = std::min<std::uint32_t>(db.count, PcObjectDb::kCapacity);
    auto* first = db.entries.data();
    auto* last = first + count;
    // The hash first: a refused name leaves the table as it was.
    const std::int32_t hash = static_cast<std::int32_t>(object_db_hash_448a70(name));
    // The order is signed, so hash 0x80000000 sorts before 0; the search below has to compare the
    // same way.
    if (db.sorted == 0) {
        std::stable_sort(first, last, [](const PcObjectDb::Entry& a, const PcObjectDb::Entry& b) {
            return a.hash < b.hash;
        });
        db.sorted = 1;
    }
    auto* at = std::lower_bound(first, last, hash,
                                [](const PcObjectDb::Entry& e, std::int32_t h) { return e.hash < h; });
    if (at == last && count >= PcObjectDb::kCapacity)
        throw std::runtime_error("object db: lookup past a full table (reads 7D25E0)");
    // At the end this is the slot just past the last entry, as the game
    // reads it.
    if (at->hash != hash) return 0xFFFFFFFF;
    const std::uint32_t handle = at->handle;
    if (at == last) return handle;
    // Sorting has put equal hashes side by side, so walking the run is enough to find a
    // conflicting handle.
    for (auto* p = at + 1; p != last && p->hash == hash; ++p) {
        if (p->handle != handle)
            throw std::runtime_error("object db: hash of " + name + " shared by different handles (qsort order)");
    }
    return handle;
}

}  // namespace velora::platform
