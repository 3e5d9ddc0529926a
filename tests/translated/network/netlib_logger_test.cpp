// The logger and its channels.
#include "network_fixture.h"

namespace velora::test {
namespace {

class LoggerTest : public NetworkTest {
protected:
    std::uint32_t registry = 0;
    struct Delivery {
        std::uint32_t output;
        std::string channel;
        std::uint32_t line, message;
    };
    std::vector<Delivery> deliveries;

    void SetUp() override {
        NetworkTest::SetUp();
        f.image(0x619A34, {0, 0, 0, 0});
        f.image32(0x62806C, {bits(10.0f)});
        registry = f.bump(20);
        f.put32(registry, 0x627FFC);
        f.put32(0x85DEB0, registry);  // the registry made already
        f.stand_in(kOutputSlot, 20, [this](TranslatedFixture&, const PcRaceCall& c) {
            deliveries.push_back({c.ecx, guest_text(c.args[0]), c.args[3], c.args[4]});
            return 0u;
        });
    }
    std::uint32_t channel(const char* name) {
        const std::uint32_t ch = f.bump(40);
        f.run(0x525860, ch, {text(name)});
        return ch;
    }
    // Adds `child` under `parent` by hand: no routine of the game adds one.
    void adopt(std::uint32_t parent, std::uint32_t child) {
        const std::uint32_t n = f.bump(12);
        f.put32(n, child);
        f.run(0x523CF0, n + 4, {child});
        const std::uint32_t h = f.run(0x5254A0, 0, {child}).eax & (f.u32(parent + 8) - 1);
        const std::uint32_t head = f.u32(parent + 20) + 4 * h;
        f.put32(n + 8, f.u32(head));
        f.put32(head, n);
        f.put32(parent + 4, f.u32(parent + 4) + 1);
    }
    std::uint32_t output() {
        const std::uint32_t vtable = f.bump(8);
        f.put32(vtable + 4, kOutputSlot);
        const std::uint32_t o = f.bump(4);
        f.put32(o, vtable);
        return o;
    }
    void attach(std::uint32_t ch, std::uint32_t out) {
        const std::uint32_t data = f.bump(4);
        f.put32(data, out);
        f.put32(ch + 28, data);
        f.put32(ch + 32, 1);
        f.put32(ch + 36, 1);
    }
};

TEST_F(LoggerTest, TheLoggerIsMadeOnceAndEnrolsUnlessTheRegistryIsClosed) {
    for (const std::uint8_t closed : {0, 1}) {
        f.put32(0x85DEA8, 0);
        f.put32(registry + 4, 0);
        f.put32(registry + 8, 0);
        f.put32(registry + 12, 0);
        f.put8(registry + 16, closed);
        const std::uint32_t logger = f.run(0x523F40, 0, {}).eax;
        ASSERT_NE(logger, 0u);
        EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], closed ? 8u : 4u);  // the list grew by one entry
        EXPECT_EQ(f.u32(logger), 0x5EA73Cu);
        EXPECT_EQ(f.u32(logger + 4), 0u);
        EXPECT_EQ(f.u32(0x85DEA8), logger);
        EXPECT_EQ(f.u32(registry + 12), closed ? 0u : 1u);
        if (!closed) {
            EXPECT_EQ(f.u32(f.u32(registry + 4)), 0x523E60u);
        }
        const std::size_t allocations = f.calls_to(kNetAlloc).size();
        EXPECT_EQ(f.run(0x523F40, 0, {}).eax, logger);
        EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
        EXPECT_EQ(f.u32(registry + 12), closed ? 0u : 1u);
    }
}

TEST_F(LoggerTest, ANewChannelHasFourEmptyBucketsAndNoOutputs) {
    const std::uint32_t ch = channel("root");
    EXPECT_EQ(guest_text(f.u32(ch)), "root");
    EXPECT_EQ(f.u32(ch + 4), 0u);
    EXPECT_EQ(f.u32(ch + 8), 4u);
    EXPECT_EQ(f.u32(ch + 16), 3u);
    for (std::uint32_t o : {28u, 32u, 36u}) EXPECT_EQ(f.u32(ch + o), 0u);
    // The root replacement makes one and keeps it.
    const std::uint32_t logger = f.bump(8);
    const std::uint32_t root = f.run(0x523E80, logger, {text("top")}).eax;
    EXPECT_EQ(f.u32(logger + 4), root);
    EXPECT_EQ(guest_text(f.u32(root)), "top");
}

TEST_F(LoggerTest, AMessageGoesDownItsPathAsFarAsChildrenExist) {
    const std::uint32_t root = channel("root"), a = channel("a"), b = channel("b");
    adopt(root, a);
    adopt(a, b);
    const std::uint32_t o_root = output(), o_a = output(), o_b = output();
    attach(root, o_root);
    attach(a, o_a);
    attach(b, o_b);
    // Children named with 99 and 100 characters: the first fits the game's
    // component buffer and is reached, the second would not and is refused.
    const std::string fits(99, 'n'), long_name(100, 'n');
    const std::uint32_t c99 = channel(fits.c_str()), c100 = channel(long_name.c_str());
    adopt(root, c99);
    adopt(root, c100);
    const std::uint32_t o99 = output(), o100 = output();
    attach(c99, o99);
    attach(c100, o100);
    struct Case {
        std::string path;
        std::vector<std::uint32_t> reached;
    };
    const Case cases[] = {{"a/b", {o_root, o_a, o_b}}, {"a/x", {o_root, o_a}}, {"a/", {o_root, o_a}},
                          {"a", {o_root, o_a}},          {"/a", {o_root}},      {"", {o_root}},
                          {"x/a", {o_root}},             {long_name, {o_root}}, {long_name + "/a", {o_root}},
                          {fits, {o_root, o99}},         {fits + "/a", {o_root, o99}}};
    const std::uint32_t message = text("hello");
    for (const Case& c : cases) {
        deliveries.clear();
        const std::uint32_t path = text(c.path);
        const auto r = f.run(0x525670, root, {0x5EA000, 0x5EA100, 42, path, message});
        EXPECT_EQ(r.removed, 20u);
        std::vector<std::uint32_t> reached;
        for (const Delivery& d : deliveries) {
            reached.push_back(d.output);
            EXPECT_EQ(d.line, 42u);
            EXPECT_EQ(d.message, message);
        }
        EXPECT_EQ(reached, c.reached) << c.path;
        if (deliveries.size() == 3) {
            EXPECT_EQ(deliveries[0].channel, "root");
            EXPECT_EQ(deliveries[1].channel, "a");
            EXPECT_EQ(deliveries[2].channel, "b");
        }
    }
}

TEST_F(LoggerTest, DestroyingFreesGrandchildBeforeChildAndKeepsTheOutputs) {
    const std::uint32_t root = channel("root"), a = channel("a"), g = channel("g");
    adopt(root, a);
    adopt(a, g);
    const std::uint32_t out = output();
    attach(root, out);
    const std::uint32_t outputs = f.u32(root + 28), root_heads = f.u32(root + 20);
    const std::uint32_t vtable = f.u32(out);
    frees.clear();
    EXPECT_EQ(f.run(0x5258C0, root, {}).removed, 0u);
    // g is freed before a, a before root's map goes; the root's own 40
    // bytes are its owner's.
    const auto at = [&](std::uint32_t block) {
        return std::find(frees.begin(), frees.end(), block) - frees.begin();
    };
    ASSERT_LT(at(g), static_cast<long>(frees.size()));
    ASSERT_LT(at(a), static_cast<long>(frees.size()));
    EXPECT_LT(at(g), at(a));
    EXPECT_LT(at(a), at(outputs));
    EXPECT_LT(at(outputs), at(root_heads));
    EXPECT_EQ(at(root), static_cast<long>(frees.size()));
    EXPECT_EQ(f.u32(out), vtable);
    for (std::uint32_t o : {28u, 32u, 36u}) EXPECT_EQ(f.u32(root + o), 0u);
    EXPECT_EQ(f.u32(root + 4), 0u);
}

}  // namespace
}  // namespace velora::test
