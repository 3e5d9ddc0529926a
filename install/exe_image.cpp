#include "install/exe_image.h"

#include "install/embedded_exe_ranges.h"

#include "install/directories.h"
#include "install/exe_packs.h"
#include "install/image_cache.h"
#include "install/pecompact.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

struct CopyEntry {
    const ExeCopy* owner;
    void* destination;
    std::uint32_t address;
    std::uint32_t length;
};

struct BindEntry {
    const ExeBind* owner;
    void (*callback)();
};

// Function-local statics: a static initialiser of any file may register
// before this file's own statics exist.
std::vector<std::uint8_t>& image_storage() {
    static std::vector<std::uint8_t> image;
    return image;
}
std::vector<CopyEntry>& copy_registry() {
    static std::vector<CopyEntry> copies;
    return copies;
}
std::vector<BindEntry>& bind_registry() {
    static std::vector<BindEntry> binds;
    return binds;
}

// Removes the entry of `owner`; statics go in the reverse order of their
// making, so the search starts at the end.
template <typename Entry, typename Owner>
void unregister(std::vector<Entry>& registry, const Owner* owner) {
    for (std::size_t i = registry.size(); i-- > 0;) {
        if (registry[i].owner == owner) {
            registry.erase(registry.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Constant-initialised, so they are valid before any dynamic initialiser runs.
bool g_autoload_attempted = false;
const char* g_autoloaded_from = nullptr;  // VLR_EXE, while the image is the one it gave

std::vector<void (*)()>& drop_listeners() {
    static std::vector<void (*)()> listeners;
    return listeners;
}

void drop_image() {
    // The embedded ranges point into the storage: they forget it first.
    for (EmbeddedExeRange& row : EmbeddedExeRanges) row.bytes = nullptr;
    for (void (*listener)() : drop_listeners()) listener();
    image_storage().clear();
    image_storage().shrink_to_fit();
    g_autoloaded_from = nullptr;
}

// A registration constructed after VLR_EXE installed the image runs at once,
// usually in a static initialiser before main. If it throws there, the image
// from VLR_EXE is given up as when installation itself fails, so start-up goes
// on to the normal search (which runs every registration again) instead of
// ending the process before main.
template <typename Run>
void run_registration_now(Run run) {
    try {
        run();
    } catch (const std::exception& e) {
        if (!g_autoloaded_from) throw;
        std::fprintf(stderr, "VLR_EXE=%s: %s\n", g_autoloaded_from, e.what());
        drop_image();
    }
}

// VLR_EXE_TRACE: every guest range native code read from the image, written
// sorted and without duplicates at exit.
struct Trace {
    std::FILE* file = nullptr;
    std::set<std::pair<std::uint32_t, std::uint32_t>> records;
    Trace() {
        const char* path = std::getenv("VLR_EXE_TRACE");
        if (path && path[0]) file = std::fopen(path, "ab");
    }
    ~Trace() {
        if (!file) return;
        for (const auto& [address, length] : records) std::fprintf(file, "%08X %X\n", address, length);
        std::fclose(file);
    }
};
Trace& trace() {
    static Trace t;
    return t;
}

using velora::platform::pack_bytes::fail;
using velora::platform::pack_bytes::le16;
using velora::platform::pack_bytes::le32;

bool range_outside(std::uint32_t address, std::uint32_t length) {
    return address < kExeImageBase || address > kExeImageEnd || length > kExeImageEnd - address;
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

bool exe_image_loaded() { return image_storage().size() == kExeImageSize; }

std::uint8_t* exe_image_bytes(std::uint32_t address, std::uint32_t length) {
    if (!exe_image_loaded() && !exe_image_autoload()) throw std::runtime_error("VLRPCGTDW.EXE image not loaded");
    if (range_outside(address, length)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "PC range %08X+%X is outside VLRPCGTDW.EXE", address, length);
        throw std::runtime_error(buf);
    }
    Trace& t = trace();
    if (t.file) t.records.emplace(address, length);
    return image_storage().data() + (address - kExeImageBase);
}

std::uint32_t exe_image_u32(std::uint32_t address) { return le32(exe_image_bytes(address, 4)); }

bool exe_image_map_pe(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& image, std::string* error,
                      const ExeIdentity& identity) {
    const std::uint8_t* f = file.data();
    const std::uint64_t n = file.size();

    // The packed executable marks its first section with "PEC2".
    if (n >= 64) {
        const std::uint64_t e = le32(f + 60);
        if (e <= n && n - e >= 24) {
            const std::uint64_t sections = le16(f + e + 6);
            const std::uint64_t first = e + 24 + le16(f + e + 20);
            if (sections != 0 && first <= n && n - first >= 40 && std::memcmp(f + first + 24, "PEC2", 4) == 0) {
                std::vector<std::uint8_t> unpacked;
                if (velora_pecompact::decompress(f, file.size(), unpacked, nullptr, identity.packed_fnv1a64)) {
                    image = std::move(unpacked);
                    return true;
                }
                image.clear();  // the unpacker's message is dropped; try it as a plain executable
            }
        }
    }

    image.clear();
    if (n < 64 || f[0] != 'M' || f[1] != 'Z') {
        return fail(error, "not a Windows executable");
    }
    const std::uint64_t e = le32(f + 60);
    if (e > n || n - e < 248 || std::memcmp(f + e, "PE\0\0", 4) != 0) {
        return fail(error, "not a Windows executable");
    }
    if (le16(f + e + 24) != 0x10B || le32(f + e + 52) != kExeImageBase || le32(f + e + 80) != kExeImageSize) {
        return fail(error, "not Velora PC Tidewater (VLRPCGTDW.EXE)");
    }
    const std::uint64_t sections = le16(f + e + 6);
    const std::uint64_t table = e + 24 + le16(f + e + 20);
    if (table > n || n - table < sections * 40) {
        return fail(error, "damaged executable header");
    }

    std::vector<std::uint8_t> out(kExeImageSize, 0);
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::uint8_t* s = f + table + i * 40;
        const std::uint64_t va = le32(s + 12);
        if (va > kExeImageSize - 1) continue;
        const std::uint64_t raw = le32(s + 16);
        const std::uint64_t pointer = le32(s + 20);
        const std::uint64_t available = pointer <= n ? n - pointer : 0;
        const std::uint64_t count = std::min({raw, kExeImageSize - va, available});
        if (count) std::memcpy(out.data() + va, f + pointer, count);
    }
    std::memset(out.data() + (kExeImportArea - kExeImageBase), 0, kExeImportAreaSize);
    image = std::move(out);
    return true;
}

bool exe_image_verify(const std::vector<std::uint8_t>& image, std::string* error, const ExeProgress& progress,
                      std::size_t* failed_index, const ExeIdentity& identity) {
    if (image.size() != kExeImageSize) {
        return fail(error, "image size mismatch");
    }
    if (identity.ranges.empty()) {
        return fail(error,
                    "VLRPCGTDW.EXE cannot be checked: this build holds no identity table of the supported Steam build");
    }
    std::uint64_t total = 0;
    for (const auto& r : identity.ranges) total += r.length;
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < identity.ranges.size(); ++i) {
        const ExeRange& r = identity.ranges[i];
        if (range_outside(r.address, r.length)) {
            return fail(error, "range table outside the image");
        }
        const Sha256Digest digest = sha256(image.data() + (r.address - kExeImageBase), r.length);
        if (digest != r.digest) {
            if (failed_index) *failed_index = i;
            char buf[128];
            std::snprintf(buf, sizeof buf,
                          "VLRPCGTDW.EXE data at %08X (%u bytes) differs from the supported Steam build", r.address,
                          r.length);
            return fail(error, buf);
        }
        done += r.length;
        if (progress) progress(done, total);
    }
    return true;
}

void exe_image_install(std::vector<std::uint8_t> image) {
    if (image.size() != kExeImageSize) throw std::invalid_argument("image size mismatch");
    if (exe_image_loaded()) throw std::logic_error("VLRPCGTDW.EXE image already installed");
    auto& storage = image_storage();
    storage = std::move(image);
    try {
        // Entries registered while this runs see a loaded image and run at
        // once in their constructors, so only those present now run here.
        const std::size_t copies = copy_registry().size();
        for (std::size_t i = 0; i < copies; ++i) {
            const CopyEntry entry = copy_registry()[i];
            const std::uint8_t* from = exe_image_bytes(entry.address, entry.length);
            if (entry.length) std::memcpy(entry.destination, from, entry.length);
        }
        const std::size_t binds = bind_registry().size();
        for (std::size_t i = 0; i < binds; ++i) bind_registry()[i].callback();
    } catch (...) {
        drop_image();
        throw;
    }
}

Sha256Digest exe_image_range_set_id(const ExeIdentity& identity) {
    Sha256 h;
    for (const auto& r : identity.ranges) {
        std::uint8_t head[8];
        driving::Bytes::store32(head, r.address);
        driving::Bytes::store32(head + 4, r.length);
        h.update(head, sizeof head);
        h.update(r.digest.data(), r.digest.size());
    }
    return h.finish();
}

bool exe_image_find_source(const std::string& folder, std::vector<std::uint8_t>& image, std::string& path,
                           ExeSource* source, std::string* error, const ExeProgress& progress,
                           const ExeIdentity& identity) {
    if (source) *source = ExeSource::none;
    std::vector<std::string> names = directory_names(folder, nullptr);
    std::sort(names.begin(), names.end());

    std::string kept;
    std::string packed_name;
    bool packed_seen = false;
    for (const auto& name : names) {
        if (name.size() < 4) continue;
        const std::string low = lower(name);
        if (low.compare(low.size() - 4, 4, ".exe") != 0) continue;
        std::vector<std::uint8_t> file;
        if (!read_file(folder + "/" + name, file, nullptr)) continue;

        const bool is_packed = identity.packed_sha256 && sha256(file.data(), file.size()) == *identity.packed_sha256;
        if (is_packed && !packed_seen) {
            packed_seen = true;
            packed_name = name;
        }
        std::vector<std::uint8_t> candidate;
        std::string message;
        if (exe_image_map_pe(file, candidate, &message, identity)) {
            if (exe_image_verify(candidate, &message, progress, nullptr, identity)) {
                image = std::move(candidate);
                path = folder + "/" + name;
                if (source) *source = ExeSource::found;
                if (error) error->clear();
                return true;
            }
            if (!is_packed && kept.empty()) kept = name + ": " + message;
        } else if (!is_packed && low == "vlrpcgtdw.exe" && kept.empty()) {
            kept = name + ": not the Steam version";
        }
    }
    if (!kept.empty()) {
        if (source) *source = ExeSource::failed;
        fail(error, kept);
    } else if (packed_seen) {
        if (source) *source = ExeSource::packed_unprepared;
        fail(error, packed_name + " is the compressed Steam file");
    } else {
        fail(error, "no VLRPCGTDW.EXE in " + folder);
    }
    return false;
}

bool exe_image_autoload() {
    if (exe_image_loaded()) return true;
    if (g_autoload_attempted) return false;
    g_autoload_attempted = true;
    const char* value = std::getenv("VLR_EXE");
    if (!value || !value[0]) return false;
    std::string message;
    // A binding that throws must not end the process before main: the
    // failure is reported like any other and start-up goes on to the
    // normal search (installation has taken the image out again).
    try {
        // Set before installing, so a registration that runs during
        // installation and registers another sees where the image came from.
        g_autoloaded_from = value;
        if (exe_image_load_cache(value, &message)) return true;
        g_autoloaded_from = nullptr;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> image;
        if (read_file(value, file, &message) && exe_image_map_pe(file, image, &message) &&
            exe_image_verify(image, &message)) {
            g_autoloaded_from = value;
            exe_image_install(std::move(image));
            return true;
        }
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown exception";
    }
    g_autoloaded_from = nullptr;
    std::fprintf(stderr, "VLR_EXE=%s: %s\n", value, message.c_str());
    return false;
}

void exe_image_settle_autoload() { g_autoloaded_from = nullptr; }

bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    // The messages name the file: each one here is completed with the path.
    static constexpr PackFileRule kRule{0, 0x4000000u, "", "cannot open ", "cannot size ", "unexpected size: ",
                                        "cannot read "};
    if (read_pack_file(path.c_str(), kRule, out, error)) return true;
    if (error) *error += path;
    return false;
}

ExeCopy::ExeCopy(void* destination, std::uint32_t address, std::uint32_t length) {
    copy_registry().push_back(CopyEntry{this, destination, address, length});
    if (!exe_image_loaded()) return;
    try {
        run_registration_now([&] {
            const std::uint8_t* from = exe_image_bytes(address, length);
            if (length) std::memcpy(destination, from, length);
        });
    } catch (...) {
        unregister(copy_registry(), this);  // the object is not made: no later installation copies into it
        throw;
    }
}

ExeCopy::~ExeCopy() { unregister(copy_registry(), this); }

ExeBind::ExeBind(void (*callback)()) {
    bind_registry().push_back(BindEntry{this, callback});
    if (!exe_image_loaded()) return;
    try {
        run_registration_now(callback);
    } catch (...) {
        unregister(bind_registry(), this);
        throw;
    }
}

ExeBind::~ExeBind() { unregister(bind_registry(), this); }

void exe_image_on_drop(void (*listener)()) { drop_listeners().push_back(listener); }

namespace exe_image_testing {
RegistrySizes registry_sizes() { return RegistrySizes{copy_registry().size(), bind_registry().size()}; }
void reset() {
    drop_image();
    g_autoload_attempted = false;
}
}  // namespace exe_image_testing

namespace {
// With VLR_EXE set the image is installed before main starts.
[[maybe_unused]] const bool autoloaded = exe_image_autoload();
}  // namespace

}  // namespace velora::platform
