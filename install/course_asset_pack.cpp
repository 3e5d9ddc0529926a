// The course pack "VLRCRS3": the course descriptor table "VLC78TBL" built
// from the image, wrapped with the installation's course record blob.
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

#include "install/exe_image.h"
#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using driving::PcCourseDescriptorPackR078;

using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::append32;
using velora::platform::pack_bytes::fail;

// An entry that points at a descriptor copy of `from` points at the same
// copy of `to` afterwards; any other pointer is kept.
void repoint(PcCourseDescriptorPackR078& to, const PcCourseDescriptorPackR078& from) {
    for (std::size_t i = 0; i < to.entries.size(); ++i) {
        // Addresses are compared as integers because the ordering of pointers into unrelated
        // arrays is unspecified. The image < begin test keeps the subtraction from wrapping. An
        // image 304 bytes into from.images, the third descriptor, moves to byte 304 of to.images.
        const auto image = reinterpret_cast<std::uintptr_t>(to.entries[i].image);
        const auto begin = reinterpret_cast<std::uintptr_t>(from.images.data());
        if (image == 0 || image < begin || image - begin >= sizeof from.images) continue;
        to.entries[i].image = reinterpret_cast<const std::uint8_t*>(to.images.data()) + (image - begin);
    }
}

constexpr char kCourseTags[3][8] = {
    {'V', 'L', 'R', 'C', 'R', 'S', '1', 0},
    {'V', 'L', 'R', 'C', 'R', 'S', '2', 0},
    {'V', 'L', 'R', 'C', 'R', 'S', '3', 0},
};
// Each size is 24 + 66 * record + 4 * 77 with records of 32, 44 and 156 bytes, matching what
// course_descriptor_pack_open_r078 demands for versions 1 to 3.
constexpr std::uint64_t kTableSizes[3] = {2444, 3236, 10628};
constexpr char kTableTag[8] = {'V', 'L', 'C', '7', '8', 'T', 'B', 'L'};

}  // namespace

// The member copy leaves the entries aimed at other's images, which would dangle once other is
// gone; repoint turns them to this object's own.
CourseAssetPack::CourseAssetPack(const CourseAssetPack& other)
    : descriptors(other.descriptors), course_blob(other.course_blob) {
    repoint(descriptors, other.descriptors);
}

// The descriptors are arrays held inside the object, so a move still copies them and needs the
// same repointing; only the blob's buffer changes hands.
CourseAssetPack::CourseAssetPack(CourseAssetPack&& other) noexcept
    : descriptors(other.descriptors), course_blob(std::move(other.course_blob)) {
    repoint(descriptors, other.descriptors);
}

CourseAssetPack& CourseAssetPack::operator=(const CourseAssetPack& other) {
    if (this == &other) return *this;
    // Copying the blob may throw for lack of memory; done first, it leaves the descriptors
    // untouched in that case.
    course_blob = other.course_blob;
    descriptors = other.descriptors;
    repoint(descriptors, other.descriptors);
    return *this;
}

CourseAssetPack& CourseAssetPack::operator=(CourseAssetPack&& other) noexcept {
    if (this == &other) return *this;
    course_blob = std::move(other.course_blob);
    descriptors = other.descriptors;
    repoint(descriptors, other.descriptors);
    return *this;
}

// Assembles the table in its own vector and fills out only once the image reads have succeeded, so
// out is empty when false is returned.
bool build_course_asset_pack(const std::vector<std::uint8_t>& blob, std::vector<std::uint8_t>& out,
                             std::string* error) {
    if (error) error->clear();
    out.clear();
    if (!exe_image_loaded()) {
        fail(error, "VLRPCGTDW.EXE image not loaded");
        return false;
    }
    // The header stores the blob size in a u32.
    if (blob.size() > 0xFFFFFFFFu - 48 - kTableSizes[2]) {
        fail(error, "course record blob too large");
        return false;
    }
    std::vector<std::uint8_t> table(kTableTag, kTableTag + 8);
    try {
        append32(table, 3);
        append32(table, 66);
        append32(table, 77);
        append32(table, 0);
        for (std::uint32_t i = 0; i < 66; ++i) {
            const std::uint32_t d = exe_image_u32(kCourseDescriptorTable + 4 * i);
            // The record's id is the descriptor's address in the image, followed by the 152 bytes
            // found there: 156 in all.
            append32(table, d);
            const std::uint8_t* descriptor = exe_image_bytes(d, 152);
            table.insert(table.end(), descriptor, descriptor + 152);
        }
        for (std::uint32_t j = 0; j < 77; ++j) append32(table, exe_image_u32(kCourseWordsAddress + 4 * j));
    } catch (const std::exception& e) {
        // A descriptor address near the image's end: refused, not thrown.
        if (error) *error = e.what();
        return false;
    }
    const std::uint32_t table_size = static_cast<std::uint32_t>(table.size());
    const std::uint32_t blob_size = static_cast<std::uint32_t>(blob.size());
    // The 48-byte header holds tag, version, header size, both payload sizes, both checksums, both
    // payload offsets, total size and a zero word. The table takes 10628 bytes, so the blob starts
    // at 10676. The size limit tested at the top keeps the total within 32 bits.
    out.assign(kCourseTags[2], kCourseTags[2] + 8);
    append32(out, 3);
    append32(out, 48);
    append32(out, table_size);
    append32(out, blob_size);
    append32(out, pack_crc32(table.data(), table_size));
    append32(out, pack_crc32(blob.data(), blob_size));
    append32(out, 48);
    append32(out, 48 + table_size);
    append32(out, 48 + table_size + blob_size);
    append32(out, 0);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), blob.begin(), blob.end());
    return true;
}

bool parse_course_asset_pack(const std::uint8_t* data, std::uint64_t size, CourseAssetPack& pack,
                             std::string* error) {
    if (error) error->clear();
    if (data == nullptr || size < kCoursePackHeaderSize || size > kCoursePackLimit) {
        fail(error, "course pack size outside bounds");
        return false;
    }
    int form = -1;
    for (int f = 0; f < 3; ++f) {
        if (std::memcmp(data, kCourseTags[f], 8) == 0) form = f;
    }
    if (form < 0) {
        fail(error, "course pack magic mismatch");
        return false;
    }
    const std::uint64_t table_size = le32(data + 16);
    const std::uint64_t blob_size = le32(data + 20);
    const std::uint64_t table_offset = le32(data + 32);
    const std::uint64_t blob_offset = le32(data + 36);
    // The sizes and offsets are widened to 64 bits, so these sums cannot wrap. The checksums below
    // read through the offsets, hence header_ok is tested first and short-circuits them.
    const bool header_ok = le32(data + 8) == static_cast<std::uint32_t>(form + 1) && le32(data + 12) == 48 &&
                           table_size == kTableSizes[form] && blob_size == kCourseBlobSize && table_offset == 48 &&
                           blob_offset == table_size + 48 && le32(data + 40) == size && le32(data + 44) == 0 &&
                           blob_offset <= size && size - blob_offset >= kCourseBlobSize;
    if (!header_ok || pack_crc32(data + table_offset, table_size) != le32(data + 24) ||
        pack_crc32(data + blob_offset, kCourseBlobSize) != le32(data + 28)) {
        fail(error, "course pack header/payload mismatch");
        return false;
    }

    CourseAssetPack fresh;
    // With 66 descriptors and 77 words fixed, the opener's exact-length rule ties the table's own
    // version to the form: 2444 bytes fit only 32-byte records.
    if (!driving::course_descriptor_pack_open_r078(data + table_offset, table_size, fresh.descriptors) ||
        fresh.descriptors.descriptor_count != 66 || fresh.descriptors.word_count != 77) {
        fail(error, "course descriptor payload invalid");
        return false;
    }

    fresh.course_blob.assign(data + blob_offset, data + blob_offset + kCourseBlobSize);
    const std::uint8_t* blob = fresh.course_blob.data();
    driving::PcRelocCategoryBlobR077 view;
    bool category_ok = false;
    // The lookup can throw when a search read falls outside the view; that becomes an ordinary
    // refusal with a message.
    try {
        category_ok = driving::course_reloc_blob_open_r077(blob, kCourseBlobSize, view) &&
                      driving::runtime_category_count_4f1ba0("csc_data_cvt_course", view) == 15;
    } catch (const std::exception&) {
        category_ok = false;
    }
    if (!category_ok) {
        fail(error, "course csc_data_cvt payload invalid");
        return false;
    }
    // The category exists with its 15 records; the only refusal left to the
    // records lookup is a records offset past the blob, which is the next
    // check's to report.
    const std::uint8_t* records = nullptr;
    try {
        records = driving::runtime_category_records_4f1a90("csc_data_cvt_course", view);
    } catch (const std::exception&) {
        records = nullptr;
    }
    // A missing pointer is given a start beyond the blob. The subtraction in the next test relies
    // on start being in bounds; 15 records of 120 bytes need 1800 bytes from there.
    const std::uint64_t start = records ? static_cast<std::uint64_t>(records - blob) : kCourseBlobSize + 1;
    if (records == nullptr || start > kCourseBlobSize || kCourseBlobSize - start < 15 * 120) {
        fail(error, "course record table outside payload");
        return false;
    }
    for (std::uint32_t i = 0; i < 15; ++i) {
        const std::uint8_t* record = records + 120 * i;
        // These index the 66 descriptors and 77 words, so the last valid values are 65 and 76.
        if (le32(record + 28) > 65 || le32(record + 32) > 76) {
            fail(error, "course descriptor index outside tables");
            return false;
        }
        const std::uint32_t own = le32(record + 4);
        for (std::uint32_t word : {11u, 12u}) {
            const std::uint32_t child = le32(record + 4 * word);
            // Words 11 and 12 lie at bytes 44 and 48. All ones is skipped, and a value not above
            // the record's own key is accepted without a lookup: with own key 5, a child of 3
            // passes, while 9 must be some record's key.
            if (child == 0xFFFFFFFFu || child <= own) continue;
            bool found = false;
            for (std::uint32_t k = 0; k < 15 && !found; ++k) found = le32(records + 120 * k + 4) == child;
            if (!found) {
                fail(error, "course child key missing from record table");
                return false;
            }
        }
    }

    // Refusals up to here leave the caller's pack as it was.
    pack = std::move(fresh);
    // Opened once more straight into the destination, so its entries are
    // known to point at its own descriptor copies.
    if (!driving::course_descriptor_pack_open_r078(data + table_offset, table_size, pack.descriptors)) {
        // This failure, unlike the earlier ones, leaves pack empty, because its former contents
        // are already replaced.
        pack = CourseAssetPack{};
        fail(error, "course descriptor finalization failed");
        return false;
    }
    return true;
}

bool load_course_asset_pack_file(const char* path, CourseAssetPack& pack, std::string* error) {
    static constexpr PackFileRule rule{0,
                                       kCoursePackLimit,
                                       "null course pack path",
                                       "cannot open course pack",
                                       "cannot size course pack",
                                       "course pack file outside bounds",
                                       "course pack read mismatch"};
    std::vector<std::uint8_t> bytes;
    // read_pack_file is handed error and the rule's messages; when it fails, pack is untouched.
    if (!read_pack_file(path, rule, bytes, error)) return false;
    return parse_course_asset_pack(bytes.data(), bytes.size(), pack, error);
}

}  // namespace velora::platform
