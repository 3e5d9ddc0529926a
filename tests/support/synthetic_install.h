// A small installation made up on the spot: a fresh temporary folder with the
// five marker files, plus whatever files a test puts there, `.sz` files made
// with zlib. No game data exists anywhere; every test builds its own.
//
// Header-only on purpose: the support objects join every test executable,
// also those of builds without the installation reader and zlib, so this
// code is only emitted where a test uses it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "install/retail_asset_store.h"

namespace velora::test_support {

// One zlib stream of `plain`, as the installation's `.sz` files hold.
inline std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& plain, int level = 6) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()), level) != Z_OK) {
        throw std::runtime_error("zlib compress2 failed");
    }
    packed.resize(size);
    return packed;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it by
// the destructor, also what a test made read-only.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "vlr-test-") {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = buffer.data();
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes `bytes` at `relative` below `root`, creating its folders; replaces
// an earlier file.
inline void write_install_file(const std::string& root, const std::string& relative,
                               const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path full = root + "/" + relative;
    std::filesystem::create_directories(full.parent_path());
    std::FILE* file = std::fopen(full.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + full.string());
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + full.string());
}

// The five marker files that make `root` pass the installation test.
inline void write_install_markers(const std::string& root) {
    write_install_file(root, "Scripts/bin/Races.bin", bytes_of("races"));
    write_install_file(root, "Scripts/bin/csc_data_cvt.bin", bytes_of("csc"));
    write_install_file(root, "Stage/BEAC/coli_CS_BEAC_bin.sz", zlib_compress(bytes_of("coli")));
    write_install_file(root, "CARS/obj_plcar_250gto_pmt.sz", zlib_compress(bytes_of("car")));
    write_install_file(root, "Sprite/spr_SPRANI_KOVA_FE_CVT_Exst.sz", zlib_compress(bytes_of("sprite")));
}

class SyntheticInstall {
public:
    // With `markers`, the folder passes the installation test. The process-wide
    // path cache starts empty, so no resolution of an earlier case carries over.
    explicit SyntheticInstall(bool markers = true) {
        velora::platform::reset_retail_path_cache_for_tests();
        if (markers) write_install_markers(root());
    }

    const std::string& root() const { return dir_.path(); }
    std::string path(const std::string& relative) const { return root() + "/" + relative; }

    // Writes the file as given, creating its folders; replaces an earlier one.
    void write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        write_install_file(root(), relative, bytes);
    }
    void write(const std::string& relative, std::string_view text) const { write(relative, bytes_of(text)); }

    // Writes `plain` as one zlib stream.
    void write_sz(const std::string& relative, const std::vector<std::uint8_t>& plain) const {
        write(relative, zlib_compress(plain));
    }

    void remove(const std::string& relative) const { std::filesystem::remove(path(relative)); }

private:
    TempDir dir_;
};

// A synthetic installation with a store opened on it.
struct OpenedInstall {
    SyntheticInstall install;
    velora::platform::RetailAssetStore store;

    OpenedInstall() {
        std::string error;
        if (!velora::platform::retail_asset_store_open(store, install.root(), &error)) {
            throw std::runtime_error("synthetic installation refused: " + error);
        }
    }
};

}  // namespace velora::test_support
