/*
 * Builds three byte packs (events, stage 17, driving data) out of the installed executable image,
 * and reads the last two back from memory or from a file. The static binding near the middle runs
 * the builder at each image installation; the builder fills local vectors first and then publishes
 * them through the Embedded pointers and sizes. Those packs are copies, so they do not point into
 * the image. The parsers check size, tag, header and CRCs before they fill the caller's pack, and
 * they share the tags, section table and pinned words with the builder, so a layout change has to
 * reach both sides.
 */
#include "install/exe_packs.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "install/exe_image.h"
#include "install/pack_bytes.h"

namespace velora::platform {

// Null and zero until a build succeeds. Each pointer belongs with its size and points into the
// static pack storage, which a rebuild replaces, so a copy of the pointer must not be kept across
// installations.
const std::uint8_t* EmbeddedEventMetadata = nullptr;
std::size_t EmbeddedEventMetadataSize = 0;
const std::uint8_t* EmbeddedStage17Assets = nullptr;
std::size_t EmbeddedStage17AssetsSize = 0;
const std::uint8_t* EmbeddedDrivingData = nullptr;
std::size_t EmbeddedDrivingDataSize = 0;

// Any fixed constant serves: builder and reader only have to agree.
const std::array<std::uint8_t, 32> kDrivingSourceDigest = {
    0x56, 0x4C, 0x52, 0x44, 0x52, 0x56, 0x31, 0x00, 0x9E, 0x37, 0x79, 0xB9, 0x7F, 0x4A, 0x7C, 0x15,
    0xF3, 0x9C, 0xC0, 0x60, 0x5C, 0xED, 0xC8, 0x34, 0x10, 0x82, 0x27, 0x6B, 0xF3, 0xA2, 0x72, 0x37,
};

namespace {

using velora::platform::pack_bytes::append32;
using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::put32;

// The range check is left to exe_image_bytes, which throws when the range leaves the image;
// nothing has been appended by then.
void append_image(std::vector<std::uint8_t>& out, std::uint32_t address, std::uint32_t length) {
    const std::uint8_t* from = exe_image_bytes(address, length);
    out.insert(out.end(), from, from + length);
}


using velora::platform::pack_bytes::fail;

// Offsets 8 to 103 of every driving data pack, one word each.
constexpr std::uint32_t kDrivingPinned[24] = {
    1,     kDrivingHeaderSize, kDrivingPackSize, 192,   kDrivingArenaBytes, kDrivingArenaAddress,
    19,    kDrivingColumnBytes, 10072,           4,     15,                 kDrivingSelectorAddress,
    10312, 10960,              648,              kDrivetrainAAddress, kDrivetrainBAddress, 11608,
    1024,  kDrivetrainCAddress, 5,               6,     0xE42000,           0,
};

// One block of the driving pack: offset counts from the start of the pack, source is the guest
// address the bytes are copied from.
struct DrivingSection {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t source;
};
// The builder appends these back to back and never looks at offset, while the parser seeks by it.
// Each offset must therefore be the end of the section before: 10072 + 240 = 10312, 10312 + 648 =
// 10960, 10960 + 648 = 11608. The same offsets also stand in kDrivingPinned.
constexpr DrivingSection kDrivingSections[5] = {
    {192, kDrivingArenaBytes, kDrivingArenaAddress},
    {10072, 240, kDrivingSelectorAddress},
    {10312, 648, kDrivetrainAAddress},
    {10960, 648, kDrivetrainBAddress},
    {11608, 1024, kDrivetrainCAddress},
};

// Tags are compared as eight raw bytes. The stage-17 one fills all eight and has no terminating
// zero, so string functions must not be used on them.
constexpr char kEventTag[8] = {'V', 'L', 'R', 'E', 'V', 'T', '2', 0};
constexpr char kStage17Tag[8] = {'V', 'L', 'R', 'S', '1', '7', 'P', '1'};
constexpr char kDrivingTag[8] = {'V', 'L', 'R', 'D', 'R', 'V', '1', 0};

// The storage behind the published pointers: rebuilt only by a run that
// succeeded, so a failing run never leaves a pointer into emptied bytes.
struct ExePackStorage {
    std::vector<std::uint8_t> events;
    std::vector<std::uint8_t> stage17;
    std::vector<std::uint8_t> driving;
};
// Function-local, because the binding may run the builder during static initialisation.
ExePackStorage& exe_pack_storage() {
    static ExePackStorage storage;
    return storage;
}


}  // namespace

// zlib takes the length as a uInt, so a 64-bit size is fed in steps of at most 1 GiB: 2.5 GiB goes
// in as 1, 1 and 0.5. The running value carries over, so the result equals that of a single pass.
// Size 0 never touches data and gives 0.
std::uint32_t pack_crc32(const std::uint8_t* data, std::uint64_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = size > 0x40000000 ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

// Throws when a range lies outside the image or a table breaks a rule below. During an
// installation that exception also takes the image out again, while the packs published earlier
// stay as they were.
void build_exe_packs() {
    ExePackStorage fresh;

    // The tag and four words make a 24-byte header; the tables follow with 9840, 2560 and 592
    // bytes, 13016 in total. The counts in the header must match the factors in the append_image
    // calls.
    fresh.events.assign(kEventTag, kEventTag + 8);
    append32(fresh.events, 2);
    append32(fresh.events, 410);
    append32(fresh.events, 128);
    append32(fresh.events, 37);
    append_image(fresh.events, kEventRecordsAddress, 410 * 24);
    append_image(fresh.events, kEventFunctionsAddress, 128 * 20);
    append_image(fresh.events, kGameModesAddress, 37 * 16);

    // The records are collected apart from the pack because the header in front of them holds
    // their CRC and the total size.
    std::vector<std::uint8_t> records;
    records.reserve(66 * kStage17RecordSize);
    for (std::uint32_t i = 0; i < 66; ++i) {
        // The table holds guest addresses of descriptors, so this takes two steps: entry i gives
        // d, and the words at d + 104 and d + 108 give the two tables. A d outside the image
        // throws in the next read.
        const std::uint32_t d = exe_image_u32(kCourseDescriptorTable + 4 * i);
        const std::uint32_t a = exe_image_u32(d + 104);
        const std::uint32_t b = exe_image_u32(d + 108);
        if (a == 0 || b == 0) throw std::runtime_error("stage-17 descriptor without table");
        // The table's guest address is stored ahead of its bytes and becomes the token the parser
        // hands out. A record is 4 + 96 + 4 + 350 = 454 bytes, with the second token at offset
        // 100.
        append32(records, a);
        append_image(records, a, 96);
        append32(records, b);
        append_image(records, b, 350);
    }
    fresh.stage17.assign(kStage17Tag, kStage17Tag + 8);
    append32(fresh.stage17, 1);
    append32(fresh.stage17, 32);
    append32(fresh.stage17, 66);
    append32(fresh.stage17, kStage17RecordSize);
    // The CRC covers the records alone, not this header. The last word is the size of the whole
    // pack: 66 * 454 + 32 = 29996.
    append32(fresh.stage17, pack_crc32(records.data(), records.size()));
    append32(fresh.stage17, static_cast<std::uint32_t>(records.size() + 32));
    fresh.stage17.insert(fresh.stage17.end(), records.begin(), records.end());

    // The parser applies the same two selector rules, so an image that breaks them is refused here
    // instead of yielding a pack that cannot be read back.
    for (std::uint32_t i = 0; i < 60; ++i) {
        if (exe_image_u32(kDrivingSelectorAddress + 4 * i) >= kDrivingArenaColumns)
            throw std::runtime_error("player-car selector references an unknown parameter column");
    }
    // Byte offset 20 is entry 5 of the 4-byte selectors, the one the parser tests as selectors[5].
    if (exe_image_u32(kDrivingSelectorAddress + 20) != 6)
        throw std::runtime_error("legacy parameter selector is not column 6");
    // Starting from zeros matters: bytes 156 up to the end of the header are not written below,
    // and the parser demands that they are zero.
    fresh.driving.assign(kDrivingHeaderSize, 0);
    std::memcpy(fresh.driving.data(), kDrivingTag, 8);
    // Word k lands at 8 + 4 * k, so the last one, k = 23, fills bytes 100 to 103 and the digest
    // follows at 104.
    for (std::uint32_t k = 0; k < 24; ++k) put32(fresh.driving, 8 + 4 * k, kDrivingPinned[k]);
    std::memcpy(fresh.driving.data() + 104, kDrivingSourceDigest.data(), 32);
    for (std::uint32_t s = 0; s < 5; ++s) {
        const DrivingSection& section = kDrivingSections[s];
        // The five CRCs take bytes 136 to 155, in the order of kDrivingSections.
        put32(fresh.driving, 136 + 4 * s, pack_crc32(exe_image_bytes(section.source, section.size), section.size));
    }
    for (const DrivingSection& section : kDrivingSections) append_image(fresh.driving, section.source, section.size);

    // Nothing below throws: the packs change and are published together.
    ExePackStorage& storage = exe_pack_storage();
    // The swap hands the previous packs to fresh, which frees them on return.
    std::swap(storage.events, fresh.events);
    std::swap(storage.stage17, fresh.stage17);
    std::swap(storage.driving, fresh.driving);
    EmbeddedEventMetadata = storage.events.data();
    EmbeddedEventMetadataSize = storage.events.size();
    EmbeddedStage17Assets = storage.stage17.data();
    EmbeddedStage17AssetsSize = storage.stage17.size();
    EmbeddedDrivingData = storage.driving.data();
    EmbeddedDrivingDataSize = storage.driving.size();
}

// The binding stays registered, so the next installation builds and publishes the packs again.
void exe_packs_reset_for_tests() {
    ExePackStorage& storage = exe_pack_storage();
    storage.events.clear();
    storage.stage17.clear();
    storage.driving.clear();
    EmbeddedEventMetadata = nullptr;
    EmbeddedEventMetadataSize = 0;
    EmbeddedStage17Assets = nullptr;
    EmbeddedStage17AssetsSize = 0;
    EmbeddedDrivingData = nullptr;
    EmbeddedDrivingDataSize = 0;
}

namespace {
// Registers the builder for each installation; if the image is already in place, the build runs
// right here, inside this constructor.
const ExeBind exe_packs_binding(build_exe_packs);
}  // namespace

// On failure pack keeps its old contents, since the records go into a local copy first.
bool parse_stage17_asset_pack(const std::uint8_t* data, std::uint64_t size, Stage17AssetPack& pack,
                              std::string* error) {
    if (error) error->clear();
    // The exact size comes first, so the fixed offsets read below lie within the data.
    if (data == nullptr || size != kStage17PackSize) {
        fail(error, "stage17 pack size mismatch");
        return false;
    }
    if (std::memcmp(data, kStage17Tag, 8) != 0) {
        fail(error, "stage17 pack magic mismatch");
        return false;
    }
    if (le32(data + 8) != 1 || le32(data + 12) != 32 || le32(data + 16) != 66 ||
        le32(data + 20) != kStage17RecordSize || le32(data + 28) != kStage17PackSize) {
        fail(error, "stage17 pack header mismatch");
        return false;
    }
    const std::uint32_t stored_crc = le32(data + 24);
    if (pack_crc32(data + 32, kStage17PackSize - 32) != stored_crc) {
        fail(error, "stage17 pack payload CRC mismatch");
        return false;
    }
    Stage17AssetPack fresh;
    for (std::uint32_t i = 0; i < 66; ++i) {
        const std::uint8_t* r = data + 32 + i * kStage17RecordSize;
        Stage17AssetRecord& record = fresh.records[i];
        record.token_a = le32(r);
        std::memcpy(record.table_a.data(), r + 4, 96);
        record.token_b = le32(r + 100);
        std::memcpy(record.table_b.data(), r + 104, 350);
        if (record.token_a == 0 || record.token_b == 0) {
            fail(error, "stage17 pack contains null table token");
            return false;
        }
    }
    fresh.payload_crc = stored_crc;
    pack = fresh;
    return true;
}

// Accepts only the layout build_exe_packs writes, and changes pack only after the last check has
// passed.
bool parse_driving_data_pack(const std::uint8_t* data, std::uint64_t size, DrivingDataPack& pack,
                             std::string* error) {
    if (error) error->clear();
    if (data == nullptr || size < kDrivingHeaderSize || std::memcmp(data, kDrivingTag, 8) != 0) {
        fail(error, "driving data magic/header mismatch");
        return false;
    }
    if (le32(data + 8) != 1 || le32(data + 12) != kDrivingHeaderSize || le32(data + 16) != kDrivingPackSize ||
        size != kDrivingPackSize) {
        fail(error, "driving data file layout mismatch");
        return false;
    }
    // Words 0 to 2 were compared above under the layout message, so this starts at k = 3, byte 20.
    for (std::uint32_t k = 3; k < 24; ++k) {
        if (le32(data + 8 + 4 * k) != kDrivingPinned[k]) {
            fail(error, "driving data pinned metadata mismatch");
            return false;
        }
    }
    if (std::memcmp(data + 104, kDrivingSourceDigest.data(), 32) != 0) {
        fail(error, "driving data source hash mismatch");
        return false;
    }
    for (std::uint32_t i = 156; i < kDrivingHeaderSize; ++i) {
        if (data[i] != 0) {
            fail(error, "driving data reserved header is nonzero");
            return false;
        }
    }
    for (std::uint32_t s = 0; s < 5; ++s) {
        const DrivingSection& section = kDrivingSections[s];
        if (pack_crc32(data + section.offset, section.size) != le32(data + 136 + 4 * s)) {
            fail(error, "driving data payload CRC mismatch");
            return false;
        }
    }
    DrivingDataPack fresh;
    const std::uint8_t* selectors = data + kDrivingSections[1].offset;
    for (std::uint32_t i = 0; i < 60; ++i) {
        fresh.selectors[i] = le32(selectors + 4 * i);
        if (fresh.selectors[i] >= kDrivingArenaColumns) {
            fail(error, "driving data selector column outside arena");
            return false;
        }
    }
    if (fresh.selectors[5] != 6) {
        fail(error, "driving data legacy selector mismatch");
        return false;
    }
    // Copies the bytes, so the resulting pack does not depend on data after the return.
    auto section_bytes = [data](const DrivingSection& s) {
        return std::vector<std::uint8_t>(data + s.offset, data + s.offset + s.size);
    };
    fresh.arena = section_bytes(kDrivingSections[0]);
    fresh.drivetrain_a = section_bytes(kDrivingSections[2]);
    fresh.drivetrain_b = section_bytes(kDrivingSections[3]);
    fresh.drivetrain_c = section_bytes(kDrivingSections[4]);
    std::memcpy(fresh.source_digest.data(), data + 104, 32);
    // Byte 96 is pinned word 22, (96 - 8) / 4, so at this point it is known to be 0xE42000.
    fresh.source_word = le32(data + 96);
    pack = std::move(fresh);
    return true;
}

// Reads a whole file whose size must lie within the rule's inclusive bounds. The error texts come
// from the rule, and out is replaced only on success.
bool read_pack_file(const char* path, const PackFileRule& rule, std::vector<std::uint8_t>& out, std::string* error) {
    if (error) error->clear();
    if (path == nullptr) {
        fail(error, rule.null_path);
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        fail(error, rule.cannot_open);
        return false;
    }
    const char* message = nullptr;
    std::vector<std::uint8_t> bytes;
    if (fseeko(file, 0, SEEK_END) != 0) {
        message = rule.cannot_size;
    } else {
        const off_t end = ftello(file);
        if (end < 0) {
            message = rule.cannot_size;
        } else if (static_cast<std::uint64_t>(end) < rule.min_size || static_cast<std::uint64_t>(end) > rule.max_size) {
            message = rule.size_refused;
        } else {
            std::rewind(file);
            bytes.resize(static_cast<std::size_t>(end));
            // fgetc returns EOF for a read error too, so feof has to confirm a real end. An empty
            // file, where the rule permits one, skips fread but still goes through this test.
            const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
            // The file must end where its size said: one more read meets the end.
            if (got != bytes.size() || std::fgetc(file) != EOF || !std::feof(file)) message = rule.short_read;
        }
    }
    // Failures after opening only set message, so that the file is closed on this one path.
    std::fclose(file);
    if (message) {
        fail(error, message);
        return false;
    }
    out = std::move(bytes);
    return true;
}

namespace {
// The raw bytes die on return, so parse must copy what it keeps, as both parsers here do. An empty
// file may give a null data pointer, which they refuse.
template <typename Pack, typename Parse>
bool load_pack(const char* path, const PackFileRule& rule, Pack& pack, std::string* error, Parse parse) {
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, rule, bytes, error)) return false;
    return parse(bytes.data(), bytes.size(), pack, error);
}
}  // namespace

bool load_stage17_asset_pack_file(const char* path, Stage17AssetPack& pack, std::string* error) {
    static constexpr PackFileRule rule{kStage17PackSize,
                                       kStage17PackSize,
                                       "null stage17 pack path",
                                       "cannot open stage17 pack",
                                       "cannot size stage17 pack",
                                       "stage17 pack file size mismatch",
                                       "stage17 pack read mismatch"};
    return load_pack(path, rule, pack, error, parse_stage17_asset_pack);
}

bool load_driving_data_pack_file(const char* path, DrivingDataPack& pack, std::string* error) {
    // The bounds only limit how much is read, and even an empty file passes them; the parser then
    // insists on the exact pack size.
    static constexpr PackFileRule rule{0,
                                       65536,
                                       "null driving data path",
                                       "cannot open driving data pack",
                                       "cannot size driving data pack",
                                       "driving data pack size outside bounds",
                                       "driving data pack read mismatch"};
    return load_pack(path, rule, pack, error, parse_driving_data_pack);
}

}  // namespace velora::platform
