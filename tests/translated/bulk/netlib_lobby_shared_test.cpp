// The lobby's library bodies the bulk set holds with the network set: the
// bounded copy and formatter, the address holder, the session identity
// records and the open-slot count, the handle release and the query
// client, each run through the bulk set's own table.
#include "netlib_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_lobby_shared_tests {

using u32 = std::uint32_t;

class NetlibLobbySharedTest : public NetlibTest {
protected:
    void SetUp() override {
        NetlibTest::SetUp();
        f.module.tib = 0x0EFB8000;
        f.block(0x0EFB8000, 64);
        f.put32(0x0EFB8000, 0xFFFFFFFF);
        log_watch.crt = true;  // the formatter's count and print, as the guest C runtime answers them
    }
    u32 text(const std::string& t) {
        const u32 at = f.bump(static_cast<u32>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
        return at;
    }
};

TEST_F(NetlibLobbySharedTest, TextCopyAndFormatter) {
    const u32 to = f.bump(16);
    f.write(to, std::vector<std::uint8_t>(8, 0xEE));
    const u32 hello = text("hello");
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x431BA0, 0, {to, hello, 4}).eax, 5u);
    // Three characters and the end, within the four bytes; nothing past.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(to, {'h', 'e', 'l', 0})));
    f.write(to, std::vector<std::uint8_t>(8, 0xEE));
    const u32 format = text("%d");
    diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x432360, 0, {to, 4, format, 12345});
    EXPECT_EQ(r.eax, 5u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(to, {'1', '2', '3', 0}))) << "cut to its four bytes";
}

TEST_F(NetlibLobbySharedTest, RecordsReleaseAndQueryClient) {
    const u32 o = f.bump(40);
    // The identity words filled, so each store shows and one beside it does
    // too.
    f.write(o, std::vector<std::uint8_t>(24, 0x5A));
    f.put32(o, 0x0A01A8C0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x432CF0, o, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(o, 0xDEADBEEF)));
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5240C0, o, {}).eax, o);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(o, std::vector<std::uint8_t>(8, 1))));
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x524120, o + 8, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(o + 8, std::vector<std::uint8_t>(16, 1))));
    f.put8(o + 32, 6);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5274D0, o, {}).eax & 0xFF, 6u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a count writes nothing";
    // A handle with no reply: only its state is cleared.
    const u32 handle = f.bump(8);
    f.put32(handle, 2);
    f.put32(handle + 4, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x525F80, handle, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(handle, 0)));
    // A client without a connection: no query client, one log line.
    const u32 client = f.bump(64);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x526810, client, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ((std::vector<u32>(logs[0].site, logs[0].site + 4)), (std::vector<u32>{0x5EB244, 0x5EB3B0, 241, 0x5EA6B8}));
    EXPECT_EQ(logs[0].format, 0x5EB2BCu);
}

}  // namespace netlib_lobby_shared_tests
}  // namespace velora::test
