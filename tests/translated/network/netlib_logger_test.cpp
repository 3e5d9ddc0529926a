// The logger and its channels.
#include <algorithm>

#include "support/thrown.h"

#include "network_fixture.h"
#include "support/guest_ranges.h"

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
    // What a channel's constructor writes over a pattern, its blocks from
    // `blocks` on: its name's string block (count 1, length, room 64, the
    // text) and cell, an empty map of four buckets at the load 0.75 with
    // its heads cleared, no outputs (the word +24 is the map's own, left).
    static test_support::GuestWrites channel_made(std::uint32_t ch, std::uint32_t blocks, const std::string& name) {
        const std::uint32_t heads = blocks + TranslatedFixture::block_size(12 + 64);
        test_support::GuestWrites w;
        w.u32(blocks, 1).u32(blocks + 4, static_cast<std::uint32_t>(name.size())).u32(blocks + 8, 64);
        w.text(blocks + 12, name);
        w.u32(ch, blocks + 12).u32(ch + 4, 0).u32(ch + 8, 4).f32(ch + 12, 0.75f).u32(ch + 16, 3).u32(ch + 20, heads);
        for (std::uint32_t i = 0; i < 4; ++i) w.u32(heads + 4 * i, 0);
        for (std::uint32_t o : {28u, 32u, 36u}) w.u32(ch + o, 0);
        return w;
    }
    // The string block each component looked up is made in, in turn, over
    // the pattern the blocks to come hold: its count (back at 0 once let go
    // and freed, the free keeping its bytes), length and room (64 bytes a
    // step), then the text.
    void component_strings(test_support::GuestWrites& want, const std::vector<std::string>& names) {
        std::uint32_t block = f.heap_next;
        for (const std::string& name : names) {
            const std::uint32_t length = static_cast<std::uint32_t>(name.size()), room = (length + 64) / 64 * 64;
            fill_block_to_come(block, 12 + room);
            want.u32(block, 0).u32(block + 4, length).u32(block + 8, room).text(block + 12, name);
            block += TranslatedFixture::block_size(12 + room);
        }
    }
    // The heads word of `parent`'s bucket that `child`'s name hashes to.
    std::uint32_t head_of(std::uint32_t parent, std::uint32_t child) {
        const std::uint32_t h = f.run(0x5254A0, 0, {child}).eax & (f.u32(parent + 8) - 1);
        return f.u32(parent + 20) + 4 * h;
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
        // The logger (its vtable, no root) in the blocks to come, its word,
        // and, open, its clean-up in the registry's list grown to one entry.
        const std::uint32_t made = f.heap_next;
        fill_block_to_come(made, 0x40);
        test_support::GuestWrites want;
        want.u32(made, 0x5EA73C).u32(made + 4, 0).u32(0x85DEA8, made);
        if (!closed) {
            const std::uint32_t list = made + TranslatedFixture::block_size(8);
            want.u32(list, 0x523E60).u32(registry + 4, list).u32(registry + 8, 1).u32(registry + 12, 1);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::uint32_t logger = f.run(0x523F40, 0, {}).eax;
        EXPECT_TRUE(diff.wrote(want)) << int(closed);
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
        const auto again = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x523F40, 0, {}).eax, logger);
        EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
        EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
        EXPECT_EQ(f.u32(registry + 12), closed ? 0u : 1u);
    }
}

TEST_F(LoggerTest, ANewChannelHasFourEmptyBucketsAndNoOutputs) {
    const std::uint32_t ch = f.bump(40), name = text("root");
    for (std::uint32_t i = 0; i < 40; ++i) f.put8(ch + i, 0xA5);
    const std::uint32_t blocks = f.heap_next;
    fill_block_to_come(blocks, 0x60);
    const auto made = test_support::GuestDiff::writable(f.memory);
    f.run(0x525860, ch, {name});
    EXPECT_TRUE(made.wrote(channel_made(ch, blocks, "root")));
    EXPECT_EQ(guest_text(f.u32(ch)), "root");
    EXPECT_EQ(f.u32(ch + 4), 0u);
    EXPECT_EQ(f.u32(ch + 8), 4u);
    EXPECT_EQ(f.u32(ch + 16), 3u);
    for (std::uint32_t o : {28u, 32u, 36u}) EXPECT_EQ(f.u32(ch + o), 0u);
    // The root replacement makes one and keeps it.
    const std::uint32_t logger = f.bump(8);
    const std::uint32_t top = text("top"), root_block = f.heap_next;
    fill_block_to_come(root_block, 0x90);
    test_support::GuestWrites replaced = channel_made(root_block, root_block + TranslatedFixture::block_size(40), "top");
    replaced.u32(logger + 4, root_block);
    const auto replacing = test_support::GuestDiff::writable(f.memory);
    const std::uint32_t root = f.run(0x523E80, logger, {top}).eax;
    EXPECT_TRUE(replacing.wrote(replaced));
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
        // The components looked up, in turn: each is made a string of the
        // heap's, let go and freed (the free keeps its bytes, its count back
        // at 0).
        std::vector<std::string> looked_up;
    };
    const Case cases[] = {{"a/b", {o_root, o_a, o_b}, {"a", "b"}},
                          {"a/x", {o_root, o_a}, {"a", "x"}},
                          {"a/", {o_root, o_a}, {"a"}},
                          {"a", {o_root, o_a}, {"a"}},
                          {"/a", {o_root}, {}},
                          {"", {o_root}, {}},
                          {"x/a", {o_root}, {"x"}},
                          {long_name, {o_root}, {}},
                          {long_name + "/a", {o_root}, {}},
                          {fits, {o_root, o99}, {fits}},
                          {fits + "/a", {o_root, o99}, {fits, "a"}}};
    const std::uint32_t message = text("hello");
    for (const Case& c : cases) {
        deliveries.clear();
        const std::uint32_t path = text(c.path);
        test_support::GuestWrites want;
        component_strings(want, c.looked_up);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x525670, root, {0x5EA000, 0x5EA100, 42, path, message});
        EXPECT_TRUE(diff.wrote(want)) << c.path;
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
    // What the destroy writes: each name string's count back to 0 (the
    // channel's and its node's copy let go; the freed blocks keep their
    // bytes), the heads word each child's node stood in and the child
    // counts cleared, the root's output list emptied.
    test_support::GuestWrites want;
    for (const std::uint32_t ch : {root, a, g}) want.u32(f.u32(ch) - 12, 0);
    want.u32(head_of(root, a), 0).u32(head_of(a, g), 0).u32(root + 4, 0).u32(a + 4, 0);
    for (std::uint32_t o : {28u, 32u, 36u}) want.u32(root + o, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5258C0, root, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(want));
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

// A child chain whose last node points back to its first is refused by its
// text before any child is destroyed or any block freed.
TEST_F(LoggerTest, DestroyingRefusesAChildChainThatMeetsItself) {
    const std::uint32_t root = channel("root"), a = channel("a"), b = channel("b"), g = channel("g");
    adopt(a, g);
    adopt(root, a);
    adopt(root, b);
    // Both children in one bucket, or the second's own chain looping.
    const std::uint32_t heads = f.u32(root + 20);
    std::uint32_t first = 0;
    for (std::uint32_t i = 0; i < 4 && first == 0; ++i) first = f.u32(heads + 4 * i);
    std::uint32_t last = first;
    while (f.u32(last + 8) != 0) last = f.u32(last + 8);
    f.put32(last + 8, first);
    const auto before_root = f.read(root, 40), before_a = f.read(a, 40);
    frees.clear();
    EXPECT_NE(test_support::thrown<std::runtime_error>([&] { f.run(0x5258C0, root, {}); })
                  .find("chain holds more nodes than its count"),
              std::string::npos);
    EXPECT_TRUE(frees.empty());
    EXPECT_EQ(f.read(root, 40), before_root);
    EXPECT_EQ(f.read(a, 40), before_a);
}

// ---- The log: path, message and delivery ---------------------------------------

class LibraryLogTest : public LoggerTest {
protected:
    std::uint32_t root = 0, d = 0, o_root = 0, o_d = 0;
    std::vector<std::string> messages;  // each delivered text, read while it is delivered

    void SetUp() override {
        LoggerTest::SetUp();
        root = channel("root");
        d = channel("d");
        adopt(root, d);
        adopt(d, d);  // "d" under itself: each "d" component of a path reaches it once more
        o_root = output();
        o_d = output();
        attach(root, o_root);
        attach(d, o_d);
        f.put32(kQuietLogger + 4, root);
        f.stand_in(kOutputSlot, 20, [this](TranslatedFixture&, const PcRaceCall& c) {
            deliveries.push_back({c.ecx, guest_text(c.args[0]), c.args[3], c.args[4]});
            messages.push_back(guest_text(c.args[4]));
            return 0u;
        });
    }
    std::uint32_t site(const std::string& channel_text, std::uint32_t line) {
        const std::uint32_t s = f.bump(16);
        f.put32(s, 0x5EA000);
        f.put32(s + 4, 0x5EA100);
        f.put32(s + 8, line);
        f.put32(s + 12, text(channel_text));
        return s;
    }
    std::size_t visits_of_d() const {
        return static_cast<std::size_t>(
            std::count_if(deliveries.begin(), deliveries.end(), [this](const Delivery& x) { return x.output == o_d; }));
    }
    static std::string ds(int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += "d/";
        return t;
    }
};

TEST_F(LibraryLogTest, ThePathTakesTheSuffixOnlyWhereTheChannelLeavesRoom) {
    // Every path below begins with three characters no channel matches and
    // then names "d" once per component: the visits count the components the
    // 149-character path kept.
    struct Case {
        const char* what;
        std::string channel, suffix;
        std::size_t visits;
        std::string last;  // a last component looked up and not found, or none
    };
    const Case cases[] = {
        {"160 characters: cut to 149, no suffix", "abc" + ds(78) + "d", "d", 73, ""},
        {"149 characters: no suffix", "abc" + ds(73), "d", 73, ""},
        {"148 characters: one character of the suffix", "abc" + ds(72) + "d", "dd", 72, "dd"},
        {"140 and 20: nine characters of the suffix", "abc" + ds(68) + "d", "/d/d/d/d/d/d/d/d/d/d", 73, ""},
        {"short channel, whole suffix", "abc", "d/d", 2, ""},
    };
    const std::uint32_t format = text("plain");
    for (const Case& c : cases) {
        deliveries.clear();
        messages.clear();
        // The message is formatted in the frame: the path's component
        // strings are all the log writes.
        const std::uint32_t at = site(c.channel, 80), suffix = text(c.suffix);
        std::vector<std::string> looked_up(c.visits, "d");
        if (!c.last.empty()) looked_up.push_back(c.last);
        test_support::GuestWrites want;
        component_strings(want, looked_up);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kLibraryLog, 0, {at, suffix, format});
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(visits_of_d(), c.visits) << c.what;
        ASSERT_FALSE(deliveries.empty()) << c.what;
        EXPECT_EQ(deliveries[0].output, o_root) << c.what;
        for (const Delivery& x : deliveries) EXPECT_EQ(x.line, 80u) << c.what;
        for (const std::string& m : messages) EXPECT_EQ(m, "plain") << c.what;
    }
}

TEST_F(LibraryLogTest, TheMessageIsFormattedAndCutTo1023Characters) {
    const std::string long_text(1100, 'm');
    struct Case {
        const char* what;
        std::string format;
        std::vector<std::uint32_t> words;
        std::string message;
    };
    const Case cases[] = {
        {"words after the format", "line %u of %s", {7, text("lobby")}, "line 7 of lobby"},
        {"1,100 characters", "%s", {text(long_text)}, long_text.substr(0, 1023)},
        {"no words", "", {}, ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        std::vector<std::uint32_t> args = {site("abc", 12), text(""), text(c.format)};
        args.insert(args.end(), c.words.begin(), c.words.end());
        // Formatted and cut in the frame; no component to look up.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kLibraryLog, 0, args);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;  // the root's listener alone: the path names no child
        EXPECT_EQ(messages[0], c.message) << c.what;
    }
}

TEST_F(LibraryLogTest, APathShorterThanThreeCharactersReachesTheRootAlone) {
    // The first log leaves "d" in the frame right after where a two-character
    // path ends; the second must not read it as a component.
    const std::vector<std::uint32_t> first = {site("abcd", 1), text(""), text("first")};
    test_support::GuestWrites one;
    component_strings(one, {"d"});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kLibraryLog, 0, first);
    EXPECT_TRUE(diff.wrote(one));
    EXPECT_EQ(visits_of_d(), 1u);
    deliveries.clear();
    const std::vector<std::uint32_t> second = {site("ab", 2), text(""), text("second")};
    const auto none = test_support::GuestDiff::writable(f.memory);
    f.run(kLibraryLog, 0, second);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no component looked up";
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].output, o_root);
}

TEST_F(LibraryLogTest, TheFirstLogMakesTheLoggerAndItsRootAndTellsNoOne) {
    f.put32(kLibraryLoggerWord, 0);
    f.image(0x5EA740, {'n', 'e', 't', 0});
    const auto r = f.run(kLibraryLog, 0, {site("abcd", 3), text("/e"), text("quiet")});
    EXPECT_EQ(r.removed, 0u);
    const std::uint32_t logger = f.u32(kLibraryLoggerWord);
    ASSERT_NE(logger, 0u);
    EXPECT_NE(logger, kQuietLogger);
    const std::uint32_t made = f.u32(logger + 4);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(guest_text(f.u32(made)), "net");
    EXPECT_EQ(f.u32(made + 36), 0u);  // no listeners
    EXPECT_TRUE(deliveries.empty());
    // Without memory for a logger the message goes nowhere, and nothing
    // faults (the registry closed: its list would want memory to grow).
    f.put8(registry + 16, 1);
    const std::vector<std::uint32_t> lost = {site("abcd", 4), text(""), text("lost")};
    f.put32(kLibraryLoggerWord, 0);
    f.heap_end = f.heap_next;
    f.run(kLibraryLog, 0, lost);
    EXPECT_EQ(f.u32(kLibraryLoggerWord), 0u);
    EXPECT_TRUE(deliveries.empty());
}

}  // namespace
}  // namespace velora::test
