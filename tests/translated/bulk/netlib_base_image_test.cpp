// What the bulk set's copies of the library's base layer and server
// requests read of the image, from the installed default synthetic image:
// the slots the image places for the task, the socket and the two
// requests, the timers' and maps' constants, the requests' resend interval,
// the guard word, the hash descriptor and its name, and the receive-code
// bytes the set's code-data lines cover.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "install/exe_image.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::exe_image_bytes;
using platform::exe_image_u32;

bool covered(std::uint32_t address) {
    for (const platform::TranslatedCodeData* d = platform::bulk_code_data; d->length != 0; ++d)
        if (address - d->address < d->length) return true;
    return false;
}

TEST(NetlibBaseImage, TheInstalledImageHoldsWhatTheBulkCopiesRead) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* what;
        std::uint32_t address, value;
    } words[] = {
        {"task: deleting destructor", 0x5ECE90, test_support::kSyntheticTaskDelete},
        {"task: lookup work", 0x5ECE90 + 4, test_support::kSyntheticLookupWork},
        {"socket: deleting destructor", 0x60A2F8, test_support::kSyntheticSocketDelete},
        {"socket: open", 0x60A2F8 + 4, 0x565400},
        {"socket: bind", 0x60A2F8 + 12, 0x5655E0},
        {"probe request: deleting destructor", 0x5ED1FC, test_support::kSyntheticProbeDelete},
        {"address request: deleting destructor", 0x5ED3FC, test_support::kSyntheticAddressDelete},
        {"2^32 for an unsigned bucket count", 0x628070, std::bit_cast<std::uint32_t>(4294967296.0f)},
        {"hash descriptor: its name", 0x5ED498, 0x5EB048},
        {"hash descriptor: digest bytes", 0x5ED498 + 8, 24},
        {"guard word", 0x735A00, 0xBB40E64E},
    };
    for (const auto& w : words) EXPECT_EQ(exe_image_u32(w.address), w.value) << w.what;
    EXPECT_STREQ(reinterpret_cast<const char*>(exe_image_bytes(0x5EB048, 6)), "tiger");
    // The requests' resend interval and the maps' load bound: positive and finite.
    for (const std::uint32_t at : {0x628064u, 0x62806Cu}) {
        const float v = std::bit_cast<float>(exe_image_u32(at));
        EXPECT_GT(v, 0.0f) << std::hex << at;
        EXPECT_TRUE(std::isfinite(v)) << std::hex << at;
    }
    EXPECT_TRUE(std::isfinite(std::bit_cast<float>(exe_image_u32(0x619A34)))) << "a timer not started answers it";
    // The receive codes' outcomes (0 stop, 1 read on, 2 give up) before the
    // two readers, inside the set's code-data lines.
    for (const std::uint32_t table : {0x5355D0u, 0x535B9Cu})
        for (std::uint32_t back = 2; back <= 8; ++back) {
            EXPECT_TRUE(covered(table - back)) << std::hex << table << " - " << back;
            EXPECT_LE(*exe_image_bytes(table - back, 1), 2u) << std::hex << table << " - " << back;
        }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
