// A synthetic executable image for tests: 0x590000 zero bytes at guest
// 0x400000 with the tables that registered bindings check placed at their
// guest addresses, a range table of the real one's shape made from it, and
// its installation through the image cache. No game file exists anywhere;
// every test builds its own image.
//
// Whoever registers a new image copy or binding that checks image tables
// places what it needs in every default image, in the same change, so every
// test image still installs: either in place_default_tables(), or with a
// file-static SyntheticImagePlacer in a support file of its own (header-only
// here, so such a file adds no link dependency).
#pragma once

#include "install/exe_image.h"
#include "support/synthetic_install.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora::test_support {

class SyntheticImage {
public:
    // Zero-filled, with the default tables placed.
    SyntheticImage();
    // Zero-filled, nothing placed.
    static SyntheticImage blank();

    std::vector<std::uint8_t> bytes;

    // Bounds-checked: a range outside the image throws std::out_of_range.
    std::uint8_t* at(std::uint32_t address, std::uint32_t length) {
        const std::uint64_t base = velora::platform::kExeImageBase;
        const std::uint64_t end = base + bytes.size();
        if (address < base || address > end || length > end - address)
            throw std::out_of_range("synthetic image: range outside the image");
        return bytes.data() + (address - base);
    }
    void put(std::uint32_t address, const void* data, std::uint32_t length) {
        std::uint8_t* to = at(address, length);
        if (length) std::memcpy(to, data, length);
    }
    void put8(std::uint32_t address, std::uint8_t v) { put(address, &v, 1); }
    void put16(std::uint32_t address, std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        put(address, b, 2);
    }
    void put32(std::uint32_t address, std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        put(address, b, 4);
    }
    void putf(std::uint32_t address, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(address, bits);
    }

private:
    struct Blank {};
    explicit SyntheticImage(Blank);
};

// What the bindings registered in the program need of an image: places
// its own tables, then runs every SyntheticImagePlacer.
void place_default_tables(SyntheticImage& image);

// The free code addresses every default image places in the destroy slots
// of race event kinds 2 and 22 (synthetic_image_aliases.cpp).
inline constexpr std::uint32_t kSyntheticKind2Destroy = 0x512E00;
inline constexpr std::uint32_t kSyntheticKind22Destroy = 0x512CE0;
// ... and in the network list screen's display slot (vtable 0x5CDD84 slot 3),
// between that class's action menu frame and its leave step.
inline constexpr std::uint32_t kSyntheticNetListDisplay = 0x4E5200;
// The free code addresses every default image places in the slots of the
// lookup task's and the socket object's vtables that the network set
// translates as aliases (synthetic_image_netlib.cpp).
inline constexpr std::uint32_t kSyntheticTaskDelete = 0x534160, kSyntheticLookupWork = 0x5341A0,
                               kSyntheticSocketDelete = 0x565C90, kSyntheticSocketSend = 0x565D00,
                               kSyntheticSocketReceive = 0x565D60;
// The same for slot 0 of the probe and address requests' vtables.
inline constexpr std::uint32_t kSyntheticProbeDelete = 0x535F80, kSyntheticAddressDelete = 0x535FC0;
// The same for the processing chain's receive (slot 4 of its vtable).
inline constexpr std::uint32_t kSyntheticChainReceive = 0x568FF0;
// The same for slot 0 of the network library's bit stream, endpoint and
// message vtables.
inline constexpr std::uint32_t kSyntheticStreamDelete = 0x523600, kSyntheticEndpointDelete = 0x524860,
                               kSyntheticMessageDelete = 0x55CA00;
// The session search reply list's read (slot 1 of its class).
inline constexpr std::uint32_t kSyntheticSessionListRead = 0x437DB0;

using SyntheticImagePlacerFn = void (*)(SyntheticImage&);
inline std::vector<SyntheticImagePlacerFn>& synthetic_image_placers() {
    static std::vector<SyntheticImagePlacerFn> placers;
    return placers;
}
// File-static: `const SyntheticImagePlacer place_my_tables(fn);`
struct SyntheticImagePlacer {
    explicit SyntheticImagePlacer(SyntheticImagePlacerFn fn) { synthetic_image_placers().push_back(fn); }
};

// A table shaped like the supported build's (27 short ranges in the code
// area, the long range from 0x596000 over the span of the embedded ranges,
// the ten short data ranges above it; 2,026,038 bytes), with the digests of
// `image`.
velora::platform::ExeIdentity synthetic_identity(const std::vector<std::uint8_t>& image);
// The same ranges with every digest taken from `image`, for a table of any
// ranges.
velora::platform::ExeIdentity identity_for(const std::vector<std::uint8_t>& image,
                                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);

// Installs `image` the way a launch does: writes its cache under `identity`
// into a temporary folder and loads it. False with the message when that
// fails; exceptions of bindings pass on.
bool install_synthetic_image(const std::vector<std::uint8_t>& image, const velora::platform::ExeIdentity& identity,
                             std::string* error = nullptr);
// The default image under its synthetic identity.
bool install_default_synthetic_image(std::string* error = nullptr);
// The same, unless an image is loaded already: the benchmarks share one
// process, and an image cannot be installed twice.
bool ensure_default_synthetic_image(std::string* error = nullptr);
// Installs `image` in place of any loaded one (registrations stay), for a
// benchmark whose image differs from the default.
bool replace_synthetic_image(const std::vector<std::uint8_t>& image, std::string* error = nullptr);

// Keeps process-wide image state from leaking out of a scope: on exit the
// image is dropped (registrations declared inside the scope went with it).
// The test environment does the same after every case; this is for cases
// that install more than one image.
class ImageStateScope {
public:
    ImageStateScope() = default;
    ~ImageStateScope() { velora::platform::exe_image_testing::reset(); }
    ImageStateScope(const ImageStateScope&) = delete;
    ImageStateScope& operator=(const ImageStateScope&) = delete;
};

// A plain 32-bit PE file. Headers are written as given, so tests can make
// them wrong on purpose.
struct PeSection {
    std::uint32_t virtual_address = 0;
    std::uint32_t raw_size = 0;     // as written in the header
    std::uint32_t raw_pointer = 0;  // as written in the header
    std::vector<std::uint8_t> data; // written at raw_pointer
};
struct PePlan {
    std::uint32_t e_lfanew = 0x80;
    std::uint16_t optional_header_size = 0xE0;
    std::uint16_t magic = 0x10B;
    std::uint32_t image_base = 0x400000;
    std::uint32_t size_of_image = 0x590000;
    std::vector<PeSection> sections;
    int section_count = -1;          // -1: the number of sections
    bool packed_marker = false;      // "PEC2" in the first section header
    std::uint32_t minimum_size = 0;  // pad the file to at least this size
};
std::vector<std::uint8_t> build_pe(const PePlan& plan);
// A plain executable whose one section carries the image from 0x401000 on.
std::vector<std::uint8_t> pe_of_image(const std::vector<std::uint8_t>& image);

using TempFolder = TempDir;

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::string& path);
bool file_exists(const std::string& path);

// Registrations made by a file of the test support library, to show that
// registrations from any linked object run at installation. With
// VLR_TEST_PROBE_REFUSE set, the binding throws instead.
struct SupportRegistrationProbe {
    int bind_runs = 0;
    std::uint32_t copied = 0;               // the word copied from kProbeCopyAddress
    std::uint32_t copied_seen_by_bind = 0;  // that word as the binding saw it
};
const SupportRegistrationProbe& support_registration_probe();
// Where the probe's copy reads from.
inline constexpr std::uint32_t kProbeCopyAddress = 0x98FFFC;

}  // namespace velora::test_support
