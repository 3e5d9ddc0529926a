// The Ogg Vorbis sound file over a real encoded file behind stood-in C
// runtime stream entries: open with its format and size, reads in pieces
// equal to a plain decode, the end of the stream, rewind, close and the
// destructor; the refusals, a damaged stream, a fault in a stream call and a seek
// beyond the stream's 32-bit offsets.
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>

#include "sound_fixture.h"
#include "support/guest_ranges.h"
#include "support/ogg_vorbis.h"
#include "translated/routines/sound/sound_vorbis.h"
#include "translated/routines/sound/vorbis_host.h"

namespace velora::test {
namespace {

using namespace snd;

constexpr u32 kFopen = 0x580762, kFclose = 0x580B71, kFseek = 0x580ADC, kFtell = 0x580A0C, kFread = 0x58085E;
constexpr u32 kName = 0x0C610000, kOut = 0x0C620000, kOutBytes = 0x80000, kHandle = 0x7711;

std::vector<std::uint8_t> pcm_bytes(const test_support::DecodedVorbis& d) {
    std::vector<std::uint8_t> out;
    for (const std::int16_t s : d.samples) {
        out.push_back(static_cast<std::uint8_t>(s));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

// The bit rates of a stream's identification header ("\x01vorbis",
// version, channels, rate, then the upper, nominal and lower rates).
struct IdentificationHeader {
    u32 upper = 0, nominal = 0, lower = 0;
};
IdentificationHeader identification_header(const std::vector<std::uint8_t>& file) {
    static const std::uint8_t kMark[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    const auto at = std::search(file.begin(), file.end(), std::begin(kMark), std::end(kMark));
    EXPECT_TRUE(file.end() - at >= 7 + 21) << "no identification header";
    if (file.end() - at < 7 + 21) return {};
    const auto word = [&](std::size_t o) {
        u32 v = 0;
        for (std::size_t i = 0; i < 4; ++i) v |= u32{at[static_cast<std::ptrdiff_t>(7 + o + i)]} << (8 * i);
        return v;
    };
    return {word(9), word(13), word(17)};
}

class VorbisFileTest : public SoundTest {
protected:
    std::vector<std::uint8_t> bytes;  // the file behind the stream
    std::uint64_t at = 0;
    int closes = 0, freads = 0;
    bool fread_faults = false;

    void SetUp() override {
        SoundTest::SetUp();
        f.image(0x62563C, {'r', 'b', 0, 0});
        f.block(kName, 0x100);
        f.block(kOut, kOutBytes + 0x100);
        const char* name = "music.ogg";
        f.write(kName, std::vector<std::uint8_t>(name, name + std::strlen(name) + 1));
        f.stand_in(kFopen, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 0x62563Cu) << "\"rb\"";
            std::string n;
            for (u32 a = c.args[0]; fx.u8(a) != 0; ++a) n += static_cast<char>(fx.u8(a));
            at = 0;
            return n == "music.ogg" ? kHandle : 0u;
        });
        f.stand_in(kFread, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) -> u32 {
            ++freads;
            if (fread_faults) throw std::runtime_error("stream fault");
            EXPECT_EQ(c.args[3], kHandle);
            const std::uint64_t want = std::uint64_t{c.args[1]} * c.args[2];
            const std::uint64_t n = std::min<std::uint64_t>(want, bytes.size() - std::min<std::uint64_t>(at, bytes.size()));
            fx.write(c.args[0], std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + n));
            at += n;
            return static_cast<u32>(n / c.args[1]);
        });
        f.stand_in(kFseek, 0, [this](TranslatedFixture&, const PcRaceCall& c) -> u32 {
            const std::int64_t off = static_cast<std::int32_t>(c.args[1]);
            const std::int64_t base = c.args[2] == 0 ? 0 : c.args[2] == 1 ? static_cast<std::int64_t>(at) : static_cast<std::int64_t>(bytes.size());
            if (base + off < 0) return 0xFFFFFFFF;
            at = static_cast<std::uint64_t>(base + off);
            return 0;
        });
        f.stand_in(kFtell, 0, [this](TranslatedFixture&, const PcRaceCall&) { return static_cast<u32>(at); });
        f.stand_in(kFclose, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], kHandle);
            ++closes;
            return 0u;
        });
    }
    void TearDown() override {
        // Leave no decoder behind for the next test.
        for (const u32 r : records) {
            try {
                f.run(0x549A60, 0, {r + 16});
            } catch (...) {
            }
        }
        SoundTest::TearDown();
    }
    std::vector<u32> records;
    u32 make() {
        const u32 r = heap.alloc(736);
        records.push_back(r);
        EXPECT_EQ(f.run(0x4138B0, 0, {r}).removed, 4u);
        return r;
    }
    // Reads `n` bytes into kOut; the count read.
    u32 read(u32 record, u32 n, u32 to = kOut) {
        const auto r = f.run(0x413A90, record, {to, n, kOut + kOutBytes});
        EXPECT_EQ(r.eax, kOk);
        EXPECT_EQ(r.removed, 12u);
        return f.u32(kOut + kOutBytes);
    }
};

TEST_F(VorbisFileTest, OpensReadsInPiecesRewindsAndCloses) {
    bytes = test_support::encode_ogg_vorbis(test_support::sine_frames(30000, 2, 22050, 440.0), 2, 22050);
    const auto reference = test_support::decode_ogg_vorbis(bytes);
    ASSERT_TRUE(reference.opened);
    const std::vector<std::uint8_t> pcm = pcm_bytes(reference);
    const std::size_t open_before = vlrx86::body::vorbis::open_count();

    const u32 rec = make();
    EXPECT_EQ(f.u32(rec), kOggTable);
    EXPECT_EQ(f.u32(rec + 12), 0u);
    EXPECT_EQ(f.u32(rec + 8), 0u);
    const u32 format = f.u32(rec + 4);
    EXPECT_GE(heap.size_of(format), 18u);
    EXPECT_EQ(f.u32(kTib), 0xFFFFFFFFu) << "the exception frame is unlinked";

    // The last 32 bytes of the decoder state hold the information record
    // ov_info answers: filled, so each of its words shows.
    f.write(rec + 16 + 688, std::vector<std::uint8_t>(32, 0xA5));
    const auto open_diff = test_support::GuestDiff::writable(f.memory);
    const auto opened = f.run(0x413990, rec, {kName, 0x1234, 7});
    EXPECT_EQ(opened.eax, kOk);
    EXPECT_EQ(opened.removed, 12u);
    // The stream's handle, the format (the extra size the game writes, 18),
    // the size (frames of all streams times the block align) and the
    // information record with the stream header's bit rates; the guest
    // state holds no copy of the stream.
    const IdentificationHeader header = identification_header(bytes);
    test_support::GuestWrites wrote;
    wrote.u32(rec + 12, kHandle).u32(rec + 8, static_cast<u32>(pcm.size()));
    wrote.u16(format + 0, 1).u16(format + 2, 2).u32(format + 4, 22050).u32(format + 8, 22050u * 4);
    wrote.u16(format + 12, 4).u16(format + 14, 16).u16(format + 16, 18);
    const u32 info = rec + 16 + 688;
    wrote.u32(info, 0).u32(info + 4, 2).u32(info + 8, 22050).u32(info + 12, header.upper);
    wrote.u32(info + 16, header.nominal).u32(info + 20, header.lower).u32(info + 24, 0).u32(info + 28, 0);
    EXPECT_TRUE(open_diff.wrote(wrote));
    EXPECT_EQ(vlrx86::body::vorbis::open_count(), open_before + 1);
    EXPECT_EQ(f.run(0x54AB70, 0, {rec + 16, 1}).eax, 0u) << "ov_info of a link the stream lacks";

    // Reads in pieces of several sizes give the plain decode's bytes.
    std::vector<std::uint8_t> got;
    const u32 pieces[] = {4, 12, 1000, 4096, 9996, 65536};  // whole frames: the library gives nothing for less
    for (u32 i = 0; got.size() < pcm.size(); ++i) {
        const u32 asked = pieces[i % 6];
        const u32 n = read(rec, asked);
        ASSERT_LE(n, asked);
        if (got.size() + asked <= pcm.size()) {
            ASSERT_EQ(n, asked) << "a read short of the end delivers it all";
        }
        const auto part = f.read(kOut, n);
        got.insert(got.end(), part.begin(), part.end());
        ASSERT_LT(i, 10000u);
    }
    EXPECT_EQ(got, pcm);
    EXPECT_EQ(read(rec, 4096), 0u) << "at the end";

    // Nothing read for 0 bytes, no stream call.
    const int freads_before = freads;
    f.put32(kOut + kOutBytes, 0xEEEE);
    const auto zero_diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(read(rec, 0), 0u);
    EXPECT_TRUE(zero_diff.wrote(test_support::GuestWrites().u32(kOut + kOutBytes, 0))) << "the count alone";
    EXPECT_EQ(freads, freads_before);

    // Rewind: the same bytes again from the start.
    const auto rewound = f.run(0x413B00, rec, {});
    EXPECT_EQ(rewound.eax, kOk);
    EXPECT_EQ(rewound.removed, 0u);
    EXPECT_EQ(read(rec, 5000), 5000u);
    EXPECT_EQ(f.read(kOut, 5000), std::vector<std::uint8_t>(pcm.begin(), pcm.begin() + 5000));

    // Close: the format freed, the decoder cleared, the stream closed once.
    const auto close_diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x413A60, rec, {}).eax, 0u);
    EXPECT_TRUE(close_diff.wrote(test_support::GuestWrites().u32(rec + 4, 0)));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(vlrx86::body::vorbis::open_count(), open_before);
    EXPECT_EQ(f.run(0x413B00, rec, {}).eax, kFail) << "no decoder to seek";
    EXPECT_EQ(f.run(0x54AB70, 0, {rec + 16, 0xFFFFFFFF}).eax, 0u) << "ov_info without a decoder";
    EXPECT_EQ(read(rec, 100), 0u);
}

TEST_F(VorbisFileTest, DestructorFreesTheFormatAndClearsTheDecoder) {
    bytes = test_support::encode_ogg_vorbis(test_support::sine_frames(4000, 1, 11025, 300.0), 1, 11025);
    for (const u32 flags : {0u, 1u}) {
        f.calls.clear();
        closes = 0;
        const u32 rec = make();
        const u32 format = f.u32(rec + 4);
        ASSERT_EQ(f.run(0x413990, rec, {kName, 0, 1}).eax, kOk);
        EXPECT_EQ(f.u16(format + 2), 1u);
        EXPECT_EQ(f.u16(format + 12), 2u);
        EXPECT_EQ(f.u32(format + 8), 11025u * 2);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x413910, rec, {flags});
        EXPECT_EQ(r.eax, rec);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(closes, 1);
        std::vector<u32> freed;
        for (const auto& c : f.calls_to(kFree)) freed.push_back(c.args[0]);
        EXPECT_EQ(freed, (flags ? std::vector<u32>{format, rec} : std::vector<u32>{format}));
        // The base's table and the format pointer cleared, freed or not (the
        // heap keeps a freed block's bytes); the stream's handle kept.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rec, kFileBaseTable).u32(rec + 4, 0)));
    }
}

TEST_F(VorbisFileTest, RefusedFilesAnswerFail) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool found;
        int closes;
    } cases[] = {
        {"missing", {}, false, 0},
        {"not a stream", std::vector<std::uint8_t>(3000, 0x41), true, 1},
        {"empty", {}, true, 1},
    };
    for (const Case& c : cases) {
        closes = 0;
        bytes = c.bytes;
        const u32 rec = make();
        if (!c.found) f.write(kName, {'x', 0});
        // The handle word holds another value first, so its store shows
        // when there is no stream too.
        f.put32(rec + 12, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x413990, rec, {kName, 0, 1});
        EXPECT_EQ(r.eax, kFail) << c.name;
        // A refused stream keeps its closed handle; no format, no size.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rec + 12, c.found ? kHandle : 0u))) << c.name;
        EXPECT_EQ(closes, c.closes) << c.name;
        f.write(kName, {'m', 'u', 's', 'i', 'c', '.', 'o', 'g', 'g', 0});
        EXPECT_EQ(read(rec, 100), 0u) << c.name;
        // A state no open took has no length: OV_EINVAL in edx:eax.
        const auto total = f.run(0x549B60, 0, {rec + 16, 0xFFFFFFFFu});
        EXPECT_EQ(total.eax, static_cast<u32>(-131)) << c.name;
        EXPECT_EQ(total.edx, 0xFFFFFFFFu) << c.name;
    }
}

// A stream damaged after the open, so that the decoder meets a hole in its
// data and answers an error: the read that meets it ends there with the
// bytes so far, inside its destination, and the next read goes on.
TEST_F(VorbisFileTest, ADamagedStreamEndsTheReadInsideTheDestination) {
    // Noise, so that the stream takes pages enough to lose one of them.
    std::vector<float> noise(2 * 120000);
    std::uint32_t seed = 1;
    for (float& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<std::int32_t>(seed) >> 8) / 33554432.0f;
    }
    const auto good = test_support::encode_ogg_vorbis(noise, 2, 22050);
    std::vector<std::size_t> pages;  // where each page of the stream starts
    for (std::size_t i = 0; i + 4 <= good.size(); ++i)
        if (std::memcmp(good.data() + i, "OggS", 4) == 0) pages.push_back(i);
    ASSERT_GE(pages.size(), 8u);
    enum class Damage { flipped, lost };
    struct Case {
        const char* what;
        Damage damage;
        std::size_t at;
    } cases[] = {
        {"bytes flipped half-way", Damage::flipped, good.size() / 2},
        {"bytes flipped three quarters in", Damage::flipped, good.size() * 3 / 4},
        {"a page of the middle lost", Damage::lost, pages.size() / 2},
    };
    const auto damage = [&](const Case& c) {
        if (c.damage == Damage::flipped) {
            for (std::size_t i = c.at; i < c.at + 300; ++i) bytes[i] ^= 0x5A;
        } else {
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(pages[c.at]),
                        bytes.begin() + static_cast<std::ptrdiff_t>(pages[c.at + 1]));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What a plain decode of the damaged stream gives, its holes skipped.
        bytes = good;
        damage(c);
        const auto plain = test_support::decode_ogg_vorbis(bytes);
        ASSERT_TRUE(plain.opened && !plain.failed);
        const std::vector<std::uint8_t> pcm = pcm_bytes(plain);
        // Each call gives the decode's next bytes, or nothing for an error.
        // A first pass over a fresh record finds the calls that meet the
        // damage and checks every call's destination; a second, over
        // another, takes the whole difference of the first call, of each
        // call at the damage and of the one after it (decoding is the same
        // both times).
        std::set<int> damaged;  // the calls at the damage
        const auto pass = [&](bool whole, auto&& call) {
            std::size_t decoded = 0;
            for (int i = 0; i < 4000; ++i) {
                const bool watch = whole && (i == 0 || damaged.count(i) != 0 || damaged.count(i - 1) != 0);
                std::vector<std::uint8_t> next;
                const bool at_damage = call(i, decoded, next, watch);
                if (::testing::Test::HasFatalFailure()) return decoded;
                if (!whole && at_damage) damaged.insert(i);
                decoded += next.size();
                if (next.empty() && !at_damage) break;
            }
            return decoded;
        };
        const auto reference = [&](std::size_t decoded, std::size_t n) {
            EXPECT_LE(decoded + n, pcm.size());
            const std::size_t end = std::min(decoded + n, pcm.size());
            return std::vector<std::uint8_t>(pcm.begin() + static_cast<std::ptrdiff_t>(std::min(decoded, end)),
                                             pcm.begin() + static_cast<std::ptrdiff_t>(end));
        };
        // The decoder itself answers an error for the damage: ov_read of
        // 4096 bytes into kOut.
        const auto decoder_read = [&](int i, std::size_t decoded, std::vector<std::uint8_t>& next, bool watch,
                                      u32 rec) {
            f.write(kOut, std::vector<std::uint8_t>(4096, 0xEE));
            std::optional<test_support::GuestDiff> diff;
            if (watch) diff.emplace(test_support::GuestDiff::writable(f.memory));
            const auto r = static_cast<std::int32_t>(f.run(0x54ABB0, 0, {rec + 16, kOut, 4096, 0, 2, 1, 0}).eax);
            EXPECT_LE(r, 4096) << i;
            next = reference(decoded, r > 0 ? static_cast<std::size_t>(r) : 0);
            const u32 n = static_cast<u32>(next.size());
            if (diff) {
                test_support::GuestWrites wrote;
                if (n != 0) wrote.bytes(kOut, next);
                EXPECT_TRUE(diff->wrote(wrote)) << i;
            }
            EXPECT_EQ(f.read(kOut, n), next) << i;
            EXPECT_EQ(f.read(kOut + n, 4096 - n), std::vector<std::uint8_t>(4096 - n, 0xEE)) << i;
            return r < 0;
        };
        for (const bool whole : {false, true}) {
            bytes = good;
            const u32 rec = make();
            ASSERT_EQ(f.run(0x413990, rec, {kName, 0, 1}).eax, kOk);
            damage(c);
            const std::size_t decoded = pass(whole, [&](int i, std::size_t d, std::vector<std::uint8_t>& next,
                                                        bool watch) {
                return decoder_read(i, d, next, watch, rec);
            });
            EXPECT_EQ(decoded, pcm.size());
        }
        EXPECT_FALSE(damaged.empty()) << "the decoder met the damage";

        // The game's read of 8192 bytes into a destination that ends 64
        // bytes before the count word, which holds another value first: a
        // read that meets the damage ends short, and the next goes on.
        damaged.clear();
        const u32 to = kOut + kOutBytes - 64 - 8192;
        const auto game_read = [&](int i, std::size_t decoded, std::vector<std::uint8_t>& next, bool watch,
                                   u32 rec) {
            f.write(to, std::vector<std::uint8_t>(8192 + 64, 0xEE));
            f.put32(kOut + kOutBytes, 0xEEEEEEEE);
            std::optional<test_support::GuestDiff> diff;
            if (watch) diff.emplace(test_support::GuestDiff::writable(f.memory));
            const u32 n = read(rec, 8192, to);
            EXPECT_LE(n, 8192u) << i;
            next = reference(decoded, n);
            if (diff) {
                test_support::GuestWrites wrote;
                wrote.u32(kOut + kOutBytes, n);
                if (n != 0) wrote.bytes(to, next);
                EXPECT_TRUE(diff->wrote(wrote)) << i;
            }
            EXPECT_EQ(f.read(to, n), next) << i;
            EXPECT_EQ(f.read(to + n, 8192 + 64 - n), std::vector<std::uint8_t>(8192 + 64 - n, 0xEE))
                << i << ": nothing past the bytes read";
            return n != 0 && n < 8192;
        };
        for (const bool whole : {false, true}) {
            bytes = good;
            const u32 rec = make();
            ASSERT_EQ(f.run(0x413990, rec, {kName, 0, 1}).eax, kOk);
            damage(c);
            const u32 size = f.u32(rec + 8);
            std::size_t reads = 0;
            const std::size_t total = pass(whole, [&](int i, std::size_t d, std::vector<std::uint8_t>& next,
                                                      bool watch) {
                ++reads;
                return game_read(i, d, next, watch, rec);
            });
            EXPECT_EQ(total, pcm.size()) << "a hole loses its samples, the reads go on past it";
            EXPECT_LE(total, size) << "a hole loses samples, never adds any";
            if (!whole) {
                ASSERT_FALSE(damaged.empty());
                EXPECT_LT(static_cast<std::size_t>(*damaged.begin()) + 2, reads)
                    << "a read ended at the error and the next went on";
            }
        }
    }
}

TEST_F(VorbisFileTest, AFaultInAStreamCallIsRaisedAfterTheLibraryReturns) {
    bytes = test_support::encode_ogg_vorbis(test_support::sine_frames(4000, 1, 11025, 300.0), 1, 11025);
    const std::size_t before = vlrx86::body::vorbis::open_count();
    const u32 rec = make();
    fread_faults = true;
    EXPECT_THROW(f.run(0x413990, rec, {kName, 0, 1}), std::runtime_error);
    EXPECT_EQ(freads, 1) << "the library saw a failed read and asked no more";
    EXPECT_EQ(vlrx86::body::vorbis::open_count(), before);
    fread_faults = false;
    EXPECT_EQ(f.run(0x413990, rec, {kName, 0, 1}).eax, kOk) << "the record opens afterwards";
    EXPECT_EQ(f.u32(rec + 8), 4000u * 2);
}

// ov_read of a freshly opened file by the sample width asked: 8-bit samples
// follow the plain 16-bit decode to within the lost low byte, 16-bit ones
// are the decode; any other width is refused before a stream call, the
// destination untouched.
TEST_F(VorbisFileTest, ReadsGiveEightAndSixteenBitSamplesAndRefuseOtherWidths) {
    bytes = test_support::encode_ogg_vorbis(test_support::sine_frames(4000, 1, 11025, 300.0), 1, 11025);
    const auto reference = test_support::decode_ogg_vorbis(bytes);
    ASSERT_TRUE(reference.opened);
    const std::vector<std::uint8_t> pcm = pcm_bytes(reference);
    struct Case {
        const char* name;
        u32 word;
        bool refused;
    } cases[] = {
        {"8-bit", 1, false}, {"16-bit", 2, false}, {"no width", 0, true}, {"24-bit", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const u32 rec = make();
        ASSERT_EQ(f.run(0x413990, rec, {kName, 0, 1}).eax, kOk);
        f.write(kOut, std::vector<std::uint8_t>(4096 + 64, 0xEE));
        const int freads_before = freads;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = static_cast<std::int32_t>(f.run(0x54ABB0, 0, {rec + 16, kOut, 4096, 0, c.word, 1, 0}).eax);
        if (c.refused) {
            EXPECT_EQ(r, -131) << "an invalid argument";
            EXPECT_EQ(freads, freads_before);
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the destination and all else untouched";
            continue;
        }
        ASSERT_GT(r, 0);
        ASSERT_LE(r, 4096);
        ASSERT_EQ(r % static_cast<std::int32_t>(c.word), 0);
        const auto got = f.read(kOut, static_cast<u32>(r));
        if (c.word == 2) {
            // The decode's bytes inside the destination, and nothing else
            // (no stream number asked for).
            EXPECT_TRUE(diff.wrote(
                test_support::GuestWrites().bytes(kOut, std::vector<std::uint8_t>(pcm.begin(), pcm.begin() + r))));
        } else {
            for (std::int32_t i = 0; i < r; ++i)
                ASSERT_NEAR(static_cast<std::int8_t>(got[static_cast<std::size_t>(i)]) * 256,
                            reference.samples[static_cast<std::size_t>(i)], 256) << i;
        }
        EXPECT_EQ(f.read(kOut + static_cast<u32>(r), 64), std::vector<std::uint8_t>(64, 0xEE));
    }
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

// A streaming sound made over the Ogg Vorbis file by the creation routine,
// then polled chunk by chunk: the buffer carries the plain decode's bytes
// in order, looped from the start or padded with silence and stopped.
TEST_F(VorbisFileTest, StreamingSoundOverTheFilePolledLoopedAndOnce) {
    bytes = test_support::encode_ogg_vorbis(test_support::sine_frames(3000, 1, 11025, 500.0), 1, 11025);
    const std::vector<std::uint8_t> pcm = pcm_bytes(test_support::decode_ogg_vorbis(bytes));
    constexpr u32 kDeviceRecord = 0x0C630000, kResult = 0x0C630010, kChunk = 1024, kChunks = 4;
    constexpr u32 kGameWord = 0x74358C;
    f.block(kDeviceRecord, 0x20);
    f.put32(kDeviceRecord, kDevice);
    f.block(kGameWord, 4);
    f.put32(kGameWord, kDeviceRecord);  // the guard byte at +280 lies in the block below: 0, unguarded
    f.block(kDeviceRecord + 0x100, 0x100);
    for (const u32 loop : {1u, 0u}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        com.clear();
        f.registers.edx = kDeviceRecord;
        ASSERT_EQ(f.run(0x411F60, kChunks, {kResult, kName, 3, 0x80, 0, 0, 0, 0, kChunk}).eax, kOk);
        const u32 stream = f.u32(kResult);
        const u32 b = f.u32(f.u32(stream + 4));
        const u32 total = f.u32(f.u32(stream + 12) + 8);
        ASSERT_EQ(total, pcm.size());
        // What the buffer should hold at byte i of the played stream.
        const auto expected = [&](std::uint64_t i) -> std::uint8_t {
            if (loop) return pcm[i % pcm.size()];
            return i < pcm.size() ? pcm[i] : 0;
        };
        for (u32 i = 0; i < kChunk * kChunks; ++i) ASSERT_EQ(f.u8(area_of[b] + i), expected(i)) << "filled at creation";
        // Play: the cursor moves one chunk a poll; each refill writes the
        // chunk the cursor left, one buffer length ahead. Each poll's whole
        // difference: that chunk, the cursor it saw, the progress by the
        // bytes played since, the next write offset and refill position one
        // chunk on, and the silence flag once a single play's file ran out.
        constexpr u32 kBuffer = kChunk * kChunks;
        ASSERT_EQ(f.u32(stream + 8), kBuffer);
        std::uint64_t played = 0;
        bool stopped = false;
        for (u32 poll_n = 0; poll_n < 40 && !stopped; ++poll_n) {
            played += kChunk;
            cursor = static_cast<u32>(played % kBuffer) + 8;
            const u32 last = f.u32(stream + 32), progress = f.u32(stream + 36), write = f.u32(stream + 44),
                      refill = f.u32(stream + 52);
            const std::uint64_t stream_at = played - kChunk + kBuffer;
            std::vector<std::uint8_t> chunk(kChunk);
            for (u32 i = 0; i < kChunk; ++i) chunk[i] = expected(stream_at + i);
            f.registers.esi = stream;
            const auto diff = test_support::GuestDiff::writable(f.memory);
            ASSERT_EQ(f.run(0x412FE0, 0, {loop}).eax, kOk);
            test_support::StatedWrites w(f.memory, diff);
            w.u32(stream + 32, cursor);
            w.u32(stream + 36, progress + (cursor - last + (cursor < last ? kBuffer : 0)));
            w.u32(stream + 44, (write + kChunk) % kBuffer);
            w.u32(stream + 48, loop == 0 && stream_at + kChunk > pcm.size() ? 1 : 0);
            w.u32(stream + 52, (refill + kChunk) % kBuffer);
            ASSERT_TRUE(diff.wrote(w.writes().bytes(area_of[b] + write, chunk))) << poll_n;
            stopped = !calls_of(kStop).empty();
        }
        EXPECT_EQ(stopped, loop == 0) << "a single play stops once all was heard";
        EXPECT_EQ(f.u32(stream + 48), loop ? 0u : 1u);
        EXPECT_EQ(f.run(0x412D60, stream, {1}).eax, stream);
    }
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

// A routine of the test's own that hands one offset to the decoder's seek
// call, as the library would; the offset's two halves and the origin are
// its stack words.
struct SeekCaller {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};
constexpr u32 kSeekCaller = 0x401020;
u32 seek_once(vlrx86::kit::Ctx<SeekCaller>& k, u32 low, u32 high, u32 whence) {
    vlrx86::body::vorbis::GuestIo io = vlrx86::body::ogg::Io<SeekCaller>::make(k);
    const std::int64_t offset = static_cast<std::int64_t>((std::uint64_t{high} << 32) | low);
    return static_cast<u32>(io.seek(io, kHandle, offset, static_cast<int>(whence)));
}
void F_401020(vlrx86::Cpu& c) { vlrx86::kit::plain<SeekCaller, kSeekCaller, 0>(c, seek_once); }

// The game's fseek takes a 32-bit offset: one the library asks beyond it
// is refused before the stream is touched, never cut to its low word.
TEST_F(VorbisFileTest, ASeekBeyondThirtyTwoBitsIsRefusedWithoutAStreamCall) {
    f.image_routine(kSeekCaller, &F_401020);
    bytes.assign(0x30, 0x5A);
    struct Case {
        std::int64_t offset;
        u32 whence;
        bool seeks;  // reaches fseek, with its low word
        u32 answer;  // the seek call's result
        u32 at;      // the stream's position after it (it starts at 0x21)
    };
    const Case cases[] = {
        {INT32_MAX, 0, true, 0, 0x7FFFFFFF},
        {std::int64_t{INT32_MAX} + 1, 0, false, 0xFFFFFFFF, 0x21},
        {std::int64_t{0x100000010}, 0, false, 0xFFFFFFFF, 0x21},  // its low word alone would seek to 0x10
        {INT32_MIN, 2, true, 0xFFFFFFFF, 0x21},                   // passed on: before the start, fseek fails
        {std::int64_t{INT32_MIN} - 1, 2, false, 0xFFFFFFFF, 0x21},
        {-0x11, 1, true, 0, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        at = 0x21;
        f.calls.clear();
        const std::uint64_t word = static_cast<std::uint64_t>(c.offset);
        const auto r = f.run(kSeekCaller, 0, {static_cast<u32>(word), static_cast<u32>(word >> 32), c.whence});
        const auto seeks = f.calls_to(kFseek);
        ASSERT_EQ(seeks.size(), c.seeks ? 1u : 0u);
        if (c.seeks) {
            EXPECT_EQ(seeks[0].args[0], kHandle);
            EXPECT_EQ(seeks[0].args[1], static_cast<u32>(word));
            EXPECT_EQ(seeks[0].args[2], c.whence);
        }
        EXPECT_EQ(r.eax, c.answer);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(at, c.at);
    }
}

}  // namespace
}  // namespace velora::test
