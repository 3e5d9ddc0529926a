/*
 * Finds a course's data file, loads it and turns its records into a numbered tree with a placement
 * matrix for the leading record. A load request goes through the bridge to
 * runtime_apply_course_data_44d720, which takes its records from the caller, from the provider or
 * from one record built in the state. The provider must have loaded a file before records can be
 * looked up, and these are changed in place in its buffer. Shuffling, resolving, the tree walk and
 * the matrix follow in that order, each using what the step before wrote. Data that breaks a bound
 * throws, while a file that cannot be loaded gives 0.
 */
#include "runtime/course_data.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/x87.h"
#include "runtime/service_hole.h"

namespace velora::driving {

namespace {

std::int32_t load_i32(std::uint8_t const* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);  // little-endian host
    return static_cast<std::int32_t>(v);
}

void store_u32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Dividing the length avoids a product that could overflow, and a negative count turns into a huge
// unsigned one and is refused. With records of 120 bytes, 1079 bytes hold eight, so a count of
// nine throws.
void require_records(std::uint8_t const* records, std::uint64_t length, std::int64_t count) {
    if (records == nullptr) throw std::invalid_argument("null byte view");
    if (static_cast<std::uint64_t>(count) > length / kCourseRecordBytes)
        throw std::out_of_range("course records outside their buffer");
}

}  // namespace

// The products are summed as z, y, x and rounded to a float only once at the end. Another order or
// earlier rounding could change the last bits.
float x87_inner3(CourseProbe a, CourseProbe b) {
    X87 const sum = (X87(a.z) * X87(b.z) + X87(a.y) * X87(b.y)) + X87(a.x) * X87(b.x);
    return sum.stored();
}

// Numbers above 10 have no file and give null, which the loader turns into a return of 0. Several
// numbers share one file, such as 0 and 3.
char const* runtime_course_file_name_44da00(std::uint32_t number) {
    static char const* const kNames[11] = {"csc_data_cvt",     "csc_data_2",       "csc_data_easy",
                                           "csc_data_cvt",     "csc_data_2",       "csc_data_cvt_ren",
                                           "csc_data_2_ren",   "csc_data_cvt_ren", "csc_data_cvt_ren",
                                           "csc_data_2_ren",   "csc_data_cvt_ren"};
    return number <= 10 ? kNames[number] : nullptr;
}

int runtime_course_load_44da00(std::uint32_t number, std::uint8_t flag, PcCourseLoadState44da00& state,
                               PcCourseLoadServices44da00 const& services) {
    char const* name = runtime_course_file_name_44da00(number);
    if (name == nullptr) return 0;
    char category[32];
    // The longest name has 16 characters, so with the suffix 23 of the 32 bytes are used. The
    // check covers longer names added to the table.
    int n = std::snprintf(category, sizeof category, "%s_course", name);
    if (n < 0 || n >= 32) throw std::runtime_error("r075 course name overflow");
    bool ok = false;
    if (services.apply == nullptr)
        service_hole("runtime_course_load_44da00", "services.apply_44d720");
    else
        ok = services.apply(services.user, name, category, flag) != 0;
    // With a flag the caller learns whether the apply worked. Without one the word is set and 1 is
    // returned whatever the apply gave.
    if (flag != 0) return ok ? 1 : 0;
    state.word = 1;
    return 1;
}

// Shuffles from the last record down, swapping only the two words at bytes 28 to 35, which hold
// the descriptor indices. Ids and links stay in place, so the tree keeps its shape and only what
// stands at each node changes.
void runtime_course_shuffle_44bf30(std::uint8_t* records, std::uint64_t length, std::int32_t count, void* user,
                                   CourseRandomFn random) {
    if (count < 2) return;
    if (random == nullptr) throw std::invalid_argument("r076 missing course RNG");
    require_records(records, length, count);
    for (std::int32_t k = count; k >= 2; --k) {
        int r = random(user);
        // The partner lies between 0 and k - 1: with nine records and a random 23, j is 5 and
        // records 5 and 8 trade words. A negative random number leaves a negative remainder, which
        // would point before the buffer.
        int j = r % k;
        if (j < 0) throw std::out_of_range("r076 negative course RNG remainder");
        std::uint8_t* a = records + static_cast<std::uint64_t>(j) * kCourseRecordBytes;
        std::uint8_t* b = records + static_cast<std::uint64_t>(k - 1) * kCourseRecordBytes;
        std::uint8_t tmp[8];
        std::memcpy(tmp, a + 28, 8);
        std::memcpy(a + 28, b + 28, 8);
        std::memcpy(b + 28, tmp, 8);
    }
}

// Writes each visited record's depth to byte 8 and its column to byte 12. A root at depth 0,
// column 0 gives its first successor depth 1, column 0 and its second depth 1, column 1. The
// greatest depth is only raised, so the caller sets its starting value.
void runtime_course_tree_44c850(std::uint8_t* records, std::uint64_t length, std::int32_t count, std::int32_t start,
                                std::uint32_t depth, std::uint8_t column, std::uint32_t& greatest_depth) {
    if (count <= 0) throw std::invalid_argument("r076 empty course tree");
    require_records(records, length, count);

    // The recursive form writes the record, walks the first successor's
    // subtree, then the second's, and raises the greatest depth on the way
    // back out. The depth update is order-independent (a maximum), so it is
    // taken at the visit; the numbering order is kept exactly by pushing the
    // second successor beneath the first. A leave entry beneath a record's
    // successors marks where its subtree ends, so that the records on the
    // path to the visit are known: a successor among them would have the
    // recursion run forever, and is refused where the walk meets it. A
    // record reached again through another path is numbered again.
    struct Visit {
        std::int32_t index;
        std::uint32_t depth;
        std::uint8_t column;
        bool leave;
    };
    std::vector<Visit> stack;
    std::vector<std::uint8_t> on_path(static_cast<std::size_t>(count), 0);
    stack.push_back({start, depth, column, false});
    std::uint64_t visits = 0;
    while (!stack.empty()) {
        Visit v = stack.back();
        stack.pop_back();
        if (v.leave) {
            on_path[static_cast<std::size_t>(v.index)] = 0;
            continue;
        }
        // The loop test does not bound records shared by several paths: where both links of every
        // record lead to the same next one, the visits double at each level. This limit ends such
        // a walk.
        if (++visits > kCourseTreeVisitLimit) throw std::out_of_range("r076 course tree walk limit");
        // Also catches a link whose id was not found, as resolving stores -1 for its index.
        if (v.index < 0 || v.index >= count) throw std::out_of_range("r076 course tree index");
        if (on_path[static_cast<std::size_t>(v.index)] != 0) throw std::out_of_range("r076 course tree loop");
        on_path[static_cast<std::size_t>(v.index)] = 1;
        stack.push_back({v.index, 0, 0, true});
        std::uint8_t* rec = records + static_cast<std::uint64_t>(v.index) * kCourseRecordBytes;
        store_u32(rec + 8, v.depth);
        rec[12] = v.column;
        std::int32_t own = load_i32(rec + 4);
        std::int32_t first_id = load_i32(rec + 44);
        std::int32_t second_id = load_i32(rec + 48);
        // A link is followed only towards a larger id. A record with id 3 goes on to id 5 but
        // stops at 3 or 2, so a link holding the record's own id ends the branch.
        if (second_id != -1 && second_id > own)
            stack.push_back({load_i32(rec + 40), v.depth + 1, static_cast<std::uint8_t>(v.column + 1), false});
        if (first_id != -1 && first_id > own) stack.push_back({load_i32(rec + 36), v.depth + 1, v.column, false});
        if (v.depth > greatest_depth) greatest_depth = v.depth;
    }
}

// Reads a whole file into the caller's buffer. The root argument points to a string pointer, not
// to the text itself, and a null at either level means no root. A failure returns false with the
// size left at 0.
bool course_provider_stdio_read_r077(void* root, char const* file_path, std::uint32_t, std::uint32_t,
                                     std::uint8_t* buffer, std::uint64_t capacity, std::uint64_t* size_out) {
    if (size_out != nullptr) *size_out = 0;
    if (file_path == nullptr || buffer == nullptr || capacity == 0 || size_out == nullptr) return false;
    char const* root_text = "";
    if (root != nullptr) {
        char const* r = *static_cast<char const* const*>(root);
        if (r != nullptr) root_text = r;
    }
    std::string path(root_text);
    if (path.size() > 511) return false;
    // A separator is added only behind a root that lacks one. An empty root stays empty and, as
    // leading slashes are dropped below, the path is then relative.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        if (path.size() > 510) return false;
        path.push_back('/');
    }
    char const* p = file_path;
    while (*p == '/' || *p == '\\') ++p;
    // A root of "data" with "\Scripts\bin\x.bin" becomes "data/Scripts/bin/x.bin". The
    // 511-character limit is tested as the path grows.
    for (; *p != 0; ++p) {
        path.push_back(*p == '\\' ? '/' : *p);
        if (path.size() > 511) return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        // A file larger than the buffer is refused before anything is read. An empty file passes
        // and reports size 0.
        if (size >= 0 && static_cast<std::uint64_t>(size) <= capacity && std::fseek(f, 0, SEEK_SET) == 0) {
            std::uint64_t want = static_cast<std::uint64_t>(size);
            if (std::fread(buffer, 1, want, f) == want) {
                *size_out = want;
                ok = true;
            }
        }
    }
    std::fclose(f);
    return ok;
}

bool course_provider_load_binary_r077(void* provider_ptr, char const* file_path, std::uint32_t read_a,
                                      std::uint32_t read_b, PcCourseRuntimeState44d720*) {
    auto* provider = static_cast<PcCourseProviderR077*>(provider_ptr);
    if (provider == nullptr || file_path == nullptr) return false;
    // Reset before anything can fail, because the old view describes a buffer that the read is
    // about to overwrite. After a failed load a lookup finds nothing.
    provider->loaded = 0;
    provider->size = 0;
    provider->view = PcRelocCategoryBlobR077{};
    if (provider->buffer == nullptr || provider->capacity == 0 || provider->read == nullptr) return false;
    std::uint64_t size = 0;
    if (!provider->read(provider->read_user, file_path, read_a, read_b, provider->buffer, provider->capacity, &size))
        return false;
    // Guards against a read callback that reports more bytes than the buffer can hold.
    if (size > provider->capacity) return false;
    PcRelocCategoryBlobR077 view;
    if (!course_reloc_blob_open_r077(provider->buffer, size, view)) return false;
    // The view is opened into a local and stored only on success, so loaded is 1 only together
    // with a matching size and view.
    provider->size = size;
    provider->view = view;
    provider->loaded = 1;
    return true;
}

// A missing category or a count of zero or less gives an empty result, while records reaching
// outside the loaded data throw.
PcCourseRecordsR077 course_provider_lookup_records_r077(void* provider_ptr, char const* category) {
    auto* provider = static_cast<PcCourseProviderR077*>(provider_ptr);
    if (provider == nullptr || category == nullptr || provider->loaded == 0) return {};
    std::uint8_t const* records = runtime_category_records_4f1a90(category, provider->view);
    std::uint32_t count = runtime_category_count_4f1ba0(category, provider->view);
    if (records == nullptr || static_cast<std::int32_t>(count) <= 0) return {};
    std::uint8_t const* begin = provider->view.data;
    std::uint64_t length = provider->view.length;
    if (records < begin || records > begin + length) throw std::out_of_range("r077 course category records");
    std::uint64_t offset = static_cast<std::uint64_t>(records - begin);
    // The size is formed in 64 bits and compared with what is left behind the offset. With 2000
    // bytes, an offset of 900 and ten records, 1200 exceeds 1100 and throws.
    std::uint64_t bytes = std::uint64_t{count} * kCourseRecordBytes;
    if (bytes > length - offset) throw std::out_of_range("r077 course category records");
    // The view is read-only, but the records are applied in place inside the
    // provider's own buffer.
    std::uint8_t* writable = provider->buffer + offset;
    return {writable, bytes, count};
}

// The provider is the user pointer of all three callbacks, so the random function receives it too.
// The result refers to the provider and must not outlive it.
PcCourseRuntimeServices44d720 course_provider_services_r077(PcCourseProviderR077* provider, CourseRandomFn random) {
    return {provider, course_provider_load_binary_r077, course_provider_lookup_records_r077, random};
}

void runtime_course_force_mode_46c360(PcCourseRuntimeState44d720& state, std::uint32_t value) { state.mode = value; }

namespace {

float image_float(std::uint8_t const* image, std::size_t offset) {
    float f;
    std::memcpy(&f, image + offset, 4);
    return f;
}

void copy_current(PcMatrixStack const& stack, std::uint8_t* to) {
    Bytes const current = stack.current();
    // Checked before the copy, so a view without a full matrix is not read past its end.
    current.require(64);
    std::memcpy(to, current.data, 64);
}

// The record ids of a list, sorted, each with the first index (in list
// order) that carries it. The game scans the list for every link, which a
// file of many records turns into quadratic time; a lookup here gives the
// same index in logarithmic time.
class RecordIds {
public:
    // Pairs sort by id and then by index. Ids 7, 3, 7 become (3,1), (7,0), (7,2), so looking up 7
    // gives index 0.
    RecordIds(std::uint8_t const* records, std::int32_t count) {
        ids_.reserve(static_cast<std::size_t>(count));
        for (std::int32_t j = 0; j < count; ++j)
            ids_.push_back({load_i32(records + static_cast<std::uint64_t>(j) * kCourseRecordBytes + 4), j});
        std::sort(ids_.begin(), ids_.end());  // equal ids keep the lowest index first
    }
    // Index of the first record whose id is `id`, or -1.
    std::int32_t find(std::int32_t id) const {
        // Pairing the id with the smallest index lands on the first pair of that id. A missing id
        // lands on a larger one or the end, and the comparison then yields -1.
        auto it = std::lower_bound(ids_.begin(), ids_.end(), std::pair<std::int32_t, std::int32_t>{id, INT32_MIN});
        return it != ids_.end() && it->first == id ? it->second : -1;
    }

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> ids_;
};

// The index comes from a signed record field, so a negative value arrives here as a large unsigned
// one and is refused.
PcCourseDescriptor44d720 const& primary_entry(PcCourseDescriptorTables44d720 const& tables, std::uint32_t index) {
    if (tables.entries == nullptr || index >= tables.count) throw std::out_of_range("r076 primary descriptor index");
    return tables.entries[index];
}

std::uint32_t secondary_word(PcCourseDescriptorTables44d720 const& tables, std::uint32_t index) {
    if (tables.words == nullptr || index >= tables.word_count)
        throw std::out_of_range("r076 secondary descriptor index");
    return tables.words[index];
}

}  // namespace

// Builds the placement from the descriptor's image. A descriptor with id 0 has none and leaves the
// state's matrices and cleared blocks as they were.
void runtime_course_matrix_44c0d0(PcCourseDescriptor44d720 const& entry, PcMatrixStack& stack,
                                  PcCourseRuntimeState44d720& state) {
    if (entry.id == 0) return;
    if (entry.image == nullptr || entry.length < kStageDescriptorBytes) throw std::out_of_range("r076 course descriptor");
    std::uint8_t const* d = entry.image;
    pc_matrix_push(stack);
    // Starting from the identity on a pushed entry keeps the caller's matrix out of the placement.
    pc_matrix_identity(stack);
    copy_current(stack, state.identity_a);
    copy_current(stack, state.identity_b);
    pc_matrix_translate_vector(stack, CourseProbe{image_float(d, 128), image_float(d, 132), image_float(d, 136)});
    // The turns are applied as y, x, z, though the image stores the angles as x, y, z at bytes
    // 140, 144 and 148. Matrix products depend on their order, so these calls must not be
    // rearranged.
    pc_matrix_rotate_y(stack, image_float(d, 144));
    pc_matrix_rotate_x(stack, image_float(d, 140));
    pc_matrix_rotate_z(stack, image_float(d, 148));
    copy_current(stack, state.placement);
    pc_matrix_pop(stack);
    std::memset(state.cleared_a, 0, sizeof state.cleared_a);
    std::memset(state.cleared_b, 0, sizeof state.cleared_b);
}

// Returns 0 only when no load callback is set or the load fails. A return of 1 also covers
// requests that had nothing to apply, so it does not prove that new records are in place. Broken
// data throws.
int runtime_apply_course_data_44d720(PcCourseApplyRequest44d720 const& request,
                                     PcCourseDescriptorTables44d720 const& tables, PcCourseRuntimeState44d720& state,
                                     PcMatrixStack& stack, PcCourseRuntimeServices44d720 const& services) {
    if (request.course_file == nullptr || request.category == nullptr)
        throw std::invalid_argument("r076 course names");
    state.word_a = 0xFFFFFFFF;
    state.word_b = 0xFFFFFFFF;

    std::uint8_t* records = nullptr;
    std::uint64_t length = 0;
    std::int32_t count = 0;
    bool single = false;
    if (request.records != nullptr) {
        // Selector 66 means a list of records. Any other value leads to the single record built
        // from the state further down.
        if (state.selector == 66) {
            if (request.count < 0) throw std::invalid_argument("r076 negative course record count");
            records = request.records;
            length = request.length;
            count = request.count;
        } else {
            single = true;
        }
    } else {
        // Without records from the caller, only a mode whose low byte is 1 and a level up to 2
        // reach the file. Other requests return 1 having changed no more than the two words above.
        if ((request.mode & 0xFF) != 1 || request.level > 2) return 1;
        char path[96];
        int const n = std::snprintf(path, sizeof path, "\\Scripts\\bin\\%s.bin", request.course_file);
        if (n < 0 || n >= 96) throw std::runtime_error("r076 course path overflow");
        if (services.load == nullptr) return 0;
        if (!services.load(services.user, path, request.read_a, request.read_b, &state)) return 0;
        // The selector is read after the load, which was handed the state and may have set it.
        if (state.selector != 66) {
            single = true;
        } else {
            if (services.lookup == nullptr) return 1;
            PcCourseRecordsR077 const found = services.lookup(services.user, request.category);
            if (found.records == nullptr) return 1;
            if (static_cast<std::int32_t>(found.count) < 0)
                throw std::invalid_argument("r076 negative course record count");
            records = found.records;
            length = found.length;
            count = static_cast<std::int32_t>(found.count);
        }
    }

    if (single) {
        // All ones reads as -1, no link. Otherwise both links are 0, the record's own id, which
        // resolves to index 0 but is not followed, since the walk needs a larger id.
        std::uint32_t const links = state.link_flag != 0 ? 0xFFFFFFFF : 0;
        state.single_secondary = state.secondary_index;
        state.single_selector = state.selector;
        state.single_stage = 90;
        state.single_links[0] = links;
        state.single_links[1] = links;
        std::memset(state.single_cleared, 0, sizeof state.single_cleared);
        state.single_word = 0;
        std::uint8_t* rec = state.inline_record;
        store_u32(rec + 32, state.secondary_index);
        store_u32(rec + 28, state.selector);
        store_u32(rec + 16, 90);
        store_u32(rec + 44, links);
        store_u32(rec + 48, links);
        store_u32(rec + 4, 0);
        std::memset(rec + 100, 0, 16);
        records = rec;
        length = kCourseRecordBytes;
        count = 1;
    }

    // Sizes from a file or a caller are taken in 64 bits.
    std::uint64_t const held = static_cast<std::uint64_t>(count < 1 ? 1 : count);
    if (records == nullptr || length / kCourseRecordBytes < held) throw std::out_of_range("r076 course record buffer");

    // Of fifteen records the first stays put, records 1 to 9 are mixed among themselves and so are
    // 10 to 14. Bytes 120 and 1200 are where records 1 and 10 begin. This must precede the
    // resolving, which reads the words being swapped.
    if (state.selector == 66 && count == 15 && (request.shuffle & 1) != 0) {
        runtime_course_shuffle_44bf30(records + 120, 1080, 9, services.user, services.random);
        runtime_course_shuffle_44bf30(records + 1200, 600, 5, services.user, services.random);
    }

    RecordIds const ids(records, count);  // resolving never changes an id
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t* rec = records + static_cast<std::uint64_t>(i) * kCourseRecordBytes;
        PcCourseDescriptor44d720 const& entry = primary_entry(tables, static_cast<std::uint32_t>(load_i32(rec + 28)));
        std::uint32_t const word = secondary_word(tables, static_cast<std::uint32_t>(load_i32(rec + 32)));
        if (entry.id != 0 && (entry.image == nullptr || entry.length < 4))
            throw std::out_of_range("r076 primary descriptor data");
        store_u32(rec + 24, word);
        store_u32(rec + 20, entry.id);
        // An entry with id 0 may lack an image, so 0 is stored. Otherwise the word is the first
        // four bytes of the image, whose length was checked above.
        store_u32(rec + 0, entry.id != 0 ? static_cast<std::uint32_t>(load_i32(entry.image)) : 0);
        // The link ids at bytes 44 and 48 become list indices at 36 and 40, with -1 for an id that
        // no record carries.
        store_u32(rec + 36, static_cast<std::uint32_t>(ids.find(load_i32(rec + 44))));
        store_u32(rec + 40, static_cast<std::uint32_t>(ids.find(load_i32(rec + 48))));
    }

    std::int32_t first = 0;
    bool goal_found = false;
    if (request.goal_mode == 1) {
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* rec = records + static_cast<std::uint64_t>(i) * kCourseRecordBytes;
            std::int32_t const own = load_i32(rec + 4);
            // The scan does not stop at a match, so with duplicate ids each match is rewritten and
            // the last becomes the first record. With no match the start stays at record 0.
            if (static_cast<std::uint32_t>(own) != request.goal_id) continue;
            store_u32(rec + 40, 0xFFFFFFFF);
            // The record's own id as first link and -1 as second make it a leaf for the tree walk.
            store_u32(rec + 44, static_cast<std::uint32_t>(own));
            store_u32(rec + 48, 0xFFFFFFFF);
            store_u32(rec + 32, 0);
            store_u32(rec + 36, 0);
            store_u32(rec + 24, secondary_word(tables, 0));
            store_u32(rec + 16, 99);
            first = i;
            goal_found = true;
        }
        state.record_count = 1;
        state.mode = 1;
    } else {
        state.record_count = static_cast<std::uint32_t>(count);
    }

    state.depth = 0;
    state.first_index = static_cast<std::uint32_t>(first);
    // The state keeps a pointer into the caller's or the provider's buffer and does not own it.
    // For the single record it is null and inline_used says to look in the state's own record.
    state.records = single ? nullptr : records;
    state.inline_used = single ? 1 : 0;
    state.length = length;

    // The walk starts at the goal record, although the stored indices count from the start of the
    // list. That does no harm, as a goal record's links are not followed.
    std::uint64_t const walked = goal_found ? 1 : held;
    std::uint64_t const skip = static_cast<std::uint64_t>(first) * kCourseRecordBytes;
    if (length - skip < walked * kCourseRecordBytes)
        Bytes::out_of_view(skip, walked * kCourseRecordBytes, length);
    // The walk raises the course depth in place, so a walk that fails
    // midway leaves the depth it had reached, as the game's does.
    runtime_course_tree_44c850(records + skip, length - skip, static_cast<std::int32_t>(walked), 0, 0, 0, state.depth);

    std::uint8_t const* head = records + skip;
    // Copied after the walk, so both copies carry the depth and column it wrote.
    std::memcpy(state.first_copy, head, kCourseRecordBytes);
    std::memcpy(state.second_copy, head, kCourseRecordBytes);
    // Reached only when resolving and walking went through. The matrix step comes later, so a
    // throw there leaves loaded already at 1.
    state.loaded = 1;

    runtime_course_matrix_44c0d0(primary_entry(tables, static_cast<std::uint32_t>(load_i32(head + 28))), stack, state);
    return 1;
}

// Adapts the apply to the loader's callback form. A missing bridge, state or stack gives 0. The
// flag only chooses the first read argument, 1 or 0.
int runtime_course_apply_bridge_r077(void* bridge_ptr, char const* course_file, char const* category,
                                     std::uint8_t flag) {
    auto* bridge = static_cast<PcCourseRuntimeBridgeR077*>(bridge_ptr);
    if (bridge == nullptr || bridge->state == nullptr || bridge->stack == nullptr) return 0;
    PcCourseApplyRequest44d720 request;
    request.course_file = course_file;
    request.category = category;
    request.mode = bridge->mode;
    request.level = bridge->level;
    request.read_a = flag != 0 ? 1 : 0;
    request.read_b = 1;
    int const result =
        runtime_apply_course_data_44d720(request, bridge->tables, *bridge->state, *bridge->stack, bridge->services);
    // After a first success in mode 1 the level becomes 3. The apply's level test then makes later
    // calls return 1 without reading the file again, until the level is lowered.
    if (result != 0 && bridge->mode == 1 && bridge->level <= 2) bridge->level = 3;
    return result;
}

// The result holds the bridge pointer, so the bridge must live as long as the services are used.
PcCourseLoadServices44da00 runtime_course_load_services_r077(PcCourseRuntimeBridgeR077* bridge) {
    return {bridge, runtime_course_apply_bridge_r077};
}

}  // namespace velora::driving
