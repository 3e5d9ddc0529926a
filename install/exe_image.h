// The game executable's memory image: mapping a PE file to it, checking it
// against the identity of the supported build, installing it once for the
// whole run, reading it by guest address, and the two registries through
// which static initialisers everywhere copy image bytes into native tables
// (ExeCopy) or bind to them (ExeBind) once the image is there.
#pragma once

#include "install/sha256.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velora::platform {

inline constexpr std::uint32_t kExeImageBase = 0x400000;
inline constexpr std::uint32_t kExeImageSize = 0x590000;
inline constexpr std::uint32_t kExeImageEnd = kExeImageBase + kExeImageSize;  // 0x990000
// The import area that a Windows loader would fill; always zero in the image.
inline constexpr std::uint32_t kExeImportArea = 0x596000;
inline constexpr std::uint32_t kExeImportAreaSize = 0x300;

// One verified range of the image: its guest address, its length and the
// SHA-256 of its bytes in the supported build.
struct ExeRange {
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    Sha256Digest digest{};
};

// Everything that identifies the supported build. A table without ranges is
// unfilled: it refuses every image instead of passing it vacuously.
struct ExeIdentity {
    std::vector<ExeRange> ranges;
    std::optional<Sha256Digest> packed_sha256;   // the whole packed file
    std::optional<std::uint64_t> packed_fnv1a64; // what the unpacker accepts
};

// The identity this program ships with (see exe_image_identity.cpp).
const ExeIdentity& supported_exe_identity();

enum class ExeSource : int {
    found = 0,              // found, unpacked and verified
    packed_unprepared = 1,  // only the supported packed file, which was not prepared
    failed = 2,             // a candidate failed; its message is reported
    none = 3,               // nothing usable found
};

// (bytes verified so far, total bytes of the table in use)
using ExeProgress = std::function<void(std::uint64_t, std::uint64_t)>;

bool exe_image_loaded();

// The image bytes at a guest address; loads the image from VLR_EXE when it
// is not installed yet. Throws std::runtime_error when there is no image or
// the range leaves [0x400000, 0x990000).
std::uint8_t* exe_image_bytes(std::uint32_t address, std::uint32_t length);
std::uint32_t exe_image_u32(std::uint32_t address);

bool exe_image_map_pe(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& image,
                      std::string* error = nullptr, const ExeIdentity& identity = supported_exe_identity());

bool exe_image_verify(const std::vector<std::uint8_t>& image, std::string* error = nullptr,
                      const ExeProgress& progress = {}, std::size_t* failed_index = nullptr,
                      const ExeIdentity& identity = supported_exe_identity());

// Takes the image (exactly 0x590000 bytes, else std::invalid_argument), then
// runs every registered copy and then every registered binding. When one of
// them throws, the image is taken out again and the exception passes on, so
// the image is never left half-bound; a later installation runs all of them
// again. A second installation throws std::logic_error.
void exe_image_install(std::vector<std::uint8_t> image);

// SHA-256 over the table's entries: address and length (two little-endian
// u32) and the digest of each, in order.
Sha256Digest exe_image_range_set_id(const ExeIdentity& identity = supported_exe_identity());

bool exe_image_find_source(const std::string& folder, std::vector<std::uint8_t>& image, std::string& path,
                           ExeSource* source, std::string* error, const ExeProgress& progress = {},
                           const ExeIdentity& identity = supported_exe_identity());

// Installs the image named by VLR_EXE (a cache or an executable); tried once
// per process. Until start-up settles it, a registration that throws while
// it runs at once on that image gives the image up again (the failure is
// reported and the normal search follows) instead of ending the process
// before main.
bool exe_image_autoload();
// Start-up is past static initialisation: from now on such an exception
// passes on to the code that made the registration.
void exe_image_settle_autoload();

// Whole file, at most 64 MiB.
bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string* error = nullptr);

// Registrations. Declare them as static objects (file-static, or a
// function's static made on first use); each runs at every installation
// (copies before bindings), or at once when constructed after one. A
// registration lasts as long as its object: one whose constructor throws
// was never made, and a scoped one is forgotten when its scope ends.
class ExeCopy {
public:
    ExeCopy(void* destination, std::uint32_t address, std::uint32_t length);
    ~ExeCopy();
    ExeCopy(const ExeCopy&) = delete;
    ExeCopy& operator=(const ExeCopy&) = delete;
};

class ExeBind {
public:
    explicit ExeBind(void (*callback)());
    ~ExeBind();
    ExeBind(const ExeBind&) = delete;
    ExeBind& operator=(const ExeBind&) = delete;
};

// Registers a function run whenever the installed image is dropped, so that
// a holder of views into the image can forget them before they dangle.
// Declare as a file-static registration; it is not an image binding.
void exe_image_on_drop(void (*listener)());

// Process-wide state for tests: each test case runs in its own process
// under ctest, and many cases share one when a test program runs whole; a
// test that installs several images in one process resets between them.
namespace exe_image_testing {
struct RegistrySizes {
    std::size_t copies = 0;
    std::size_t binds = 0;
};
RegistrySizes registry_sizes();
// Drops the image and forgets that VLR_EXE was tried. Registrations stay
// as long as their objects do: a static one made on first use during a
// case still runs at the next case's installation.
void reset();
}  // namespace exe_image_testing

}  // namespace velora::platform
