#include "runtime/course_data.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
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

void require_records(std::uint8_t const* records, std::uint64_t length, std::int64_t count) {
    if (records == nullptr) throw std::invalid_argument("null byte view");
    if (static_cast<std::uint64_t>(count) > length / kCourseRecordBytes)
        throw std::out_of_range("course records outside their buffer");
}

}  // namespace

float x87_inner3(CourseProbe a, CourseProbe b) {
    X87 const sum = (X87(a.z) * X87(b.z) + X87(a.y) * X87(b.y)) + X87(a.x) * X87(b.x);
    return sum.stored();
}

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
    int n = std::snprintf(category, sizeof category, "%s_course", name);
    if (n < 0 || n >= 32) throw std::runtime_error("r075 course name overflow");
    bool ok = false;
    if (services.apply == nullptr)
        service_hole("runtime_course_load_44da00", "services.apply_44d720");
    else
        ok = services.apply(services.user, name, category, flag) != 0;
    if (flag != 0) return ok ? 1 : 0;
    state.word = 1;
    return 1;
}

void runtime_course_shuffle_44bf30(std::uint8_t* records, std::uint64_t length, std::int32_t count, void* user,
                                   CourseRandomFn random) {
    if (count < 2) return;
    if (random == nullptr) throw std::invalid_argument("r076 missing course RNG");
    require_records(records, length, count);
    for (std::int32_t k = count; k >= 2; --k) {
        int r = random(user);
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

void runtime_course_tree_44c850(std::uint8_t* records, std::uint64_t length, std::int32_t count, std::int32_t start,
                                std::uint32_t depth, std::uint8_t column, std::uint32_t& greatest_depth) {
    if (count <= 0) throw std::invalid_argument("r076 empty course tree");
    require_records(records, length, count);

    // The recursive form writes the record, walks the first successor's
    // subtree, then the second's, and raises the greatest depth on the way
    // back out. The depth update is order-independent (a maximum), so it is
    // taken at the visit; the numbering order is kept exactly by pushing the
    // second successor beneath the first.
    struct Visit {
        std::int32_t index;
        std::uint32_t depth;
        std::uint8_t column;
    };
    std::vector<Visit> stack;
    stack.push_back({start, depth, column});
    std::uint64_t visits = 0;
    while (!stack.empty()) {
        Visit v = stack.back();
        stack.pop_back();
        if (++visits > kCourseTreeVisitLimit) throw std::out_of_range("r076 course tree walk limit");
        if (v.index < 0 || v.index >= count) throw std::out_of_range("r076 course tree index");
        std::uint8_t* rec = records + static_cast<std::uint64_t>(v.index) * kCourseRecordBytes;
        store_u32(rec + 8, v.depth);
        rec[12] = v.column;
        std::int32_t own = load_i32(rec + 4);
        std::int32_t first_id = load_i32(rec + 44);
        std::int32_t second_id = load_i32(rec + 48);
        if (second_id != -1 && second_id > own)
            stack.push_back({load_i32(rec + 40), v.depth + 1, static_cast<std::uint8_t>(v.column + 1)});
        if (first_id != -1 && first_id > own) stack.push_back({load_i32(rec + 36), v.depth + 1, v.column});
        if (v.depth > greatest_depth) greatest_depth = v.depth;
    }
}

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
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        if (path.size() > 510) return false;
        path.push_back('/');
    }
    char const* p = file_path;
    while (*p == '/' || *p == '\\') ++p;
    for (; *p != 0; ++p) {
        path.push_back(*p == '\\' ? '/' : *p);
        if (path.size() > 511) return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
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
    provider->loaded = 0;
    provider->size = 0;
    provider->view = PcRelocCategoryBlobR077{};
    if (provider->buffer == nullptr || provider->capacity == 0 || provider->read == nullptr) return false;
    std::uint64_t size = 0;
    if (!provider->read(provider->read_user, file_path, read_a, read_b, provider->buffer, provider->capacity, &size))
        return false;
    if (size > provider->capacity) return false;
    PcRelocCategoryBlobR077 view;
    if (!course_reloc_blob_open_r077(provider->buffer, size, view)) return false;
    provider->size = size;
    provider->view = view;
    provider->loaded = 1;
    return true;
}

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
    std::uint64_t bytes = std::uint64_t{count} * kCourseRecordBytes;
    if (bytes > length - offset) throw std::out_of_range("r077 course category records");
    // The view is read-only, but the records are applied in place inside the
    // provider's own buffer.
    std::uint8_t* writable = provider->buffer + offset;
    return {writable, bytes, count};
}

}  // namespace velora::driving
