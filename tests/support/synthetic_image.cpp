/*
 * Makes zero-filled executable images with tables placed in them, takes range digests from their
 * bytes, and installs them by writing an image cache and loading it back. The placer list and the
 * loaded image are shared by the whole process, so placers must be registered before an image is
 * built, and the digests must be taken after its last change. A separate writer lays the same
 * bytes out as a PE file. A copy and a binding registered at file scope record what an
 * installation did.
 */
#include "support/synthetic_image.h"


#include "bridge/bytes.h"
#include "install/image_cache.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace velora::test_support {

using velora::platform::ExeIdentity;
using velora::platform::ExeRange;
using velora::platform::kExeImageBase;
using velora::platform::kExeImageSize;

SyntheticImage::SyntheticImage(Blank) : bytes(kExeImageSize, 0) {}

// Delegates first so that bytes has its full size before a placer writes; at() checks against that
// size.
SyntheticImage::SyntheticImage() : SyntheticImage(Blank{}) { place_default_tables(*this); }

SyntheticImage SyntheticImage::blank() { return SyntheticImage(Blank{}); }

// Placers from different source files run in no fixed order, so none may rely on or overwrite
// another's table.
void place_default_tables(SyntheticImage& image) {
    // The embedded range table's binding accepts a zero-filled image. Place
    // here (or with a SyntheticImagePlacer) what new bindings check.
    for (SyntheticImagePlacerFn place : synthetic_image_placers()) place(image);
}

ExeIdentity identity_for(const std::vector<std::uint8_t>& image,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
    ExeIdentity id;
    for (const auto& [address, length] : ranges) {
        ExeRange r;
        r.address = address;
        r.length = length;
        const std::uint64_t offset = std::uint64_t{address} - kExeImageBase;
        // The address test comes first because a lower address would wrap offset to a huge value.
        // Subtracting from the size avoids an overflowing sum: 4 bytes at offset 0x58FFFC just fit
        // an image of 0x590000.
        if (address < kExeImageBase || offset > image.size() || length > image.size() - offset)
            throw std::out_of_range("identity_for: range outside the image");
        r.digest = velora::platform::sha256(image.data() + offset, length);
        id.ranges.push_back(r);
    }
    return id;
}

ExeIdentity synthetic_identity(const std::vector<std::uint8_t>& image) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    // 26 of 256 bytes every 64 KiB, the 27th just below the import area, so
    // all of them lie in the code area and the table stays in address order.
    for (std::uint32_t i = 0; i < 26; ++i) ranges.emplace_back(0x401000 + i * 0x10000, 256);
    ranges.emplace_back(0x595000, 198);
    // Ends at 0x780100, below the first data range at 0x7F1930, so the address order holds.
    ranges.emplace_back(0x596000, 0x1EA100);
    const std::pair<std::uint32_t, std::uint32_t> data[] = {
        {0x7F1930, 0x10},  {0x830B00, 0x300}, {0x836000, 0x300}, {0x850B00, 0x40},  {0x85AF00, 0x500},
        {0x85DE00, 0x200}, {0x85EB00, 0x100}, {0x85F000, 0x100}, {0x85FA40, 0x20}, {0x988D00, 0x1F00},
    };
    for (const auto& r : data) ranges.push_back(r);
    return identity_for(image, ranges);
}

bool install_synthetic_image(const std::vector<std::uint8_t>& image, const ExeIdentity& identity, std::string* error) {
    TempFolder folder;
    const std::string path = folder.file(velora::platform::kImageCacheName);
    // The folder object stays in scope until the load below has read the file back.
    if (!velora::platform::exe_image_write_cache(path, image, error, identity)) return false;
    return velora::platform::exe_image_load_cache(path, error, identity);
}

bool install_default_synthetic_image(std::string* error) {
    const SyntheticImage image;
    return install_synthetic_image(image.bytes, synthetic_identity(image.bytes), error);
}

// When an image is already loaded, whichever it is, it stays and error is left untouched.
bool ensure_default_synthetic_image(std::string* error) {
    return velora::platform::exe_image_loaded() || install_default_synthetic_image(error);
}

// The old image is dropped before the new one is tried, so a false return does not mean the old
// one is still there.
bool replace_synthetic_image(const std::vector<std::uint8_t>& image, std::string* error) {
    if (velora::platform::exe_image_loaded()) velora::platform::exe_image_testing::reset();
    return install_synthetic_image(image, synthetic_identity(image), error);
}

namespace {
// Low byte first, so 0x14C becomes 4C 01. Neither writer checks bounds; grow the file first.
void le16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void le32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    velora::driving::Bytes::store32(f.data() + at, v);
}
void grow(std::vector<std::uint8_t>& f, std::uint64_t size) {
    if (f.size() < size) f.resize(size, 0);
}
}  // namespace

std::vector<std::uint8_t> build_pe(const PePlan& plan) {
    std::vector<std::uint8_t> f(64, 0);
    f[0] = 'M';
    f[1] = 'Z';
    le32(f, 60, plan.e_lfanew);
    const std::uint64_t e = plan.e_lfanew;
    const std::uint64_t table = e + 24 + plan.optional_header_size;
    // Covers the fixed header fields even when optional_header_size is small. With the defaults
    // both parts meet at 376 (128 + 24 + 224), and one section makes it 416.
    grow(f, std::max<std::uint64_t>(e + 248, table + 40 * plan.sections.size()));
    std::memcpy(f.data() + e, "PE\0\0", 4);
    le16(f, e + 4, 0x14C);
    // A given count changes only this header field; the table and the data still follow the real
    // sections.
    const int count = plan.section_count >= 0 ? plan.section_count : static_cast<int>(plan.sections.size());
    le16(f, e + 6, static_cast<std::uint16_t>(count));
    le16(f, e + 20, plan.optional_header_size);
    le16(f, e + 24, plan.magic);
    le32(f, e + 52, plan.image_base);
    le32(f, e + 80, plan.size_of_image);
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        const PeSection& s = plan.sections[i];
        const std::uint64_t h = table + 40 * i;
        std::memcpy(f.data() + h, ".sect\0\0\0", 8);
        le32(f, h + 8, static_cast<std::uint32_t>(s.data.size()));
        le32(f, h + 12, s.virtual_address);
        le32(f, h + 16, s.raw_size);
        le32(f, h + 20, s.raw_pointer);
        if (i == 0 && plan.packed_marker) std::memcpy(f.data() + h + 24, "PEC2", 4);
    }
    // Sizes come from data, not raw_size, so a header can claim more than the file holds. Where
    // raw ranges overlap, the later section wins.
    for (const PeSection& s : plan.sections) {
        if (s.data.empty()) continue;
        grow(f, std::uint64_t{s.raw_pointer} + s.data.size());
        std::memcpy(f.data() + s.raw_pointer, s.data.data(), s.data.size());
    }
    grow(f, plan.minimum_size);
    return f;
}

// The image must hold at least 0x1000 bytes; those first bytes are left out. Image offset 0x1000
// lands at file offset 0x400, past the 416 header bytes.
std::vector<std::uint8_t> pe_of_image(const std::vector<std::uint8_t>& image) {
    PePlan plan;
    PeSection s;
    s.virtual_address = 0x1000;
    s.raw_pointer = 0x400;
    s.data.assign(image.begin() + 0x1000, image.end());
    s.raw_size = static_cast<std::uint32_t>(s.data.size());
    plan.sections.push_back(std::move(s));
    return build_pe(plan);
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Also true for a folder, since only the success of stat counts.
bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace {
SupportRegistrationProbe g_probe;
void probe_bind() {
    // Lets a child process show what a binding that refuses the image does.
    if (const char* refuse = std::getenv("VLR_TEST_PROBE_REFUSE"); refuse && refuse[0])
        throw std::runtime_error("probe binding refused the image");
    ++g_probe.bind_runs;
    // Keeps the value at this moment, which shows whether the copy ran before the binding.
    g_probe.copied_seen_by_bind = g_probe.copied;
}
// Reads the last word of the image: 0x98FFFC + 4 is 0x990000, the base plus 0x590000.
velora::platform::ExeCopy probe_copy(&g_probe.copied, kProbeCopyAddress, 4);
velora::platform::ExeBind probe_binding(probe_bind);
}  // namespace

const SupportRegistrationProbe& support_registration_probe() { return g_probe; }

}  // namespace velora::test_support
