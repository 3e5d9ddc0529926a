// What the bulk set's copies of the library's services read of the image,
// from the installed default synthetic image: the vtables the task manager,
// the message and peer connection objects, the socket, the requests and the
// lookup task stand on (each inside the image; the slots the image places
// with the routines they name), the maps' and timers' floats and the
// shutdown's grace period, the singleton words the services make on first
// use, still 0, and the guard word.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "install/exe_image.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::exe_image_bytes;
using platform::exe_image_u32;

TEST(NetlibServicesImage, TheInstalledImageHoldsWhatTheBulkServicesRead) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    // The task manager's final and base vtables, the message object's, the
    // processing chain's, the peer connection's, the counter queue's, the
    // socket's, the two requests' and the lookup task's.
    for (const std::uint32_t vtable : {0x5ECD44u, 0x5ECD3Cu, 0x5ECD28u, 0x5ECF20u, 0x5EC984u, 0x628004u, 0x60822Cu,
                                       0x60B3C4u, 0x608DC8u, 0x609CBCu, 0x60A2F8u, 0x5ED1FCu, 0x5ED3FCu, 0x5ECE90u})
        EXPECT_NE(exe_image_bytes(vtable, 32), nullptr) << std::hex << vtable;
    const struct {
        const char* what;
        std::uint32_t address, value;
    } slots[] = {
        {"socket: deleting destructor", 0x60A2F8, test_support::kSyntheticSocketDelete},
        {"socket: send", 0x60A2F8 + 16, test_support::kSyntheticSocketSend},
        {"socket: receive", 0x60A2F8 + 20, test_support::kSyntheticSocketReceive},
        {"probe request: deleting destructor", 0x5ED1FC, test_support::kSyntheticProbeDelete},
        {"address request: deleting destructor", 0x5ED3FC, test_support::kSyntheticAddressDelete},
        {"lookup task: deleting destructor", 0x5ECE90, test_support::kSyntheticTaskDelete},
        {"processing chain: receive", 0x60B3C4 + 16, test_support::kSyntheticChainReceive},
        {"guard word", 0x735A00, 0xBB40E64E},
    };
    for (const auto& s : slots) EXPECT_EQ(exe_image_u32(s.address), s.value) << s.what;
    // A timer not started answers 0x619A34; the shutdown waits 0x62806C
    // seconds, which must be a positive finite span for the wait to end.
    EXPECT_TRUE(std::isfinite(std::bit_cast<float>(exe_image_u32(0x619A34))));
    const float grace = std::bit_cast<float>(exe_image_u32(0x62806C));
    EXPECT_TRUE(std::isfinite(grace));
    EXPECT_GT(grace, 0.0f);
    // The assertion's retry word, the endpoint registry and the service
    // registry: made on first use, so 0 in the image.
    for (const std::uint32_t word : {0x85DEA4u, 0x85EBA8u, 0x85DEB0u})
        EXPECT_EQ(exe_image_u32(word), 0u) << std::hex << word;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
