// The network fixture with what the client, stream and value routines need
// around them: the log call with its format words, the stream vtables and
// the value-type names in the image, and the base destructor as a stand-in
// that keeps its contract.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "network_fixture.h"

namespace velora::test {

inline constexpr std::uint32_t kStreamVtable = 0x5EA4E4;
inline constexpr std::uint32_t kBaseVtable = 0x627FF8;

// The value-type names: index i's name is "n<i>", entries 16 and 17 shared.
inline const std::uint32_t kNameAddress[22] = {0x5EA4D4, 0x5EA4CC, 0x5EA4C4, 0x5EA4BC, 0x5EA4B4, 0x5EA4AC,
                                               0x5EA4A4, 0x5EA49C, 0x5EA494, 0x5EA48C, 0x5EA484, 0x5EA478,
                                               0x5EA46C, 0x5EA464, 0x5EA45C, 0x5EA44C, 0x5EA4DC, 0x5EA4DC,
                                               0x5EA43C, 0x5EA434, 0x5EA428, 0x5EA418};

struct FullLog {
    std::uint32_t site[4];
    std::uint32_t text, format;
    std::vector<std::uint32_t> words;
};

// The first n format words of a log call (the call service carries more).
inline std::vector<std::uint32_t> words(const FullLog& l, std::size_t n) {
    return std::vector<std::uint32_t>(l.words.begin(), l.words.begin() + static_cast<std::ptrdiff_t>(std::min(n, l.words.size())));
}

class ClientFixture : public NetworkTest {
protected:
    ClientFixture() = default;
    // Over the bulk set, with the network set chained behind it.
    explicit ClientFixture(NetSet set) : NetworkTest(set) {}
    std::vector<FullLog> full;

    void SetUp() override {
        NetworkTest::SetUp();
        std::vector<std::uint8_t> names(kStreamVtable - 0x5EA418, 0);
        for (int i = 21; i >= 0; --i) {
            const std::string n = "n" + std::to_string(i == 17 ? 16 : i);
            for (std::size_t j = 0; j <= n.size(); ++j)
                names[kNameAddress[i] - 0x5EA418 + j] = j < n.size() ? static_cast<std::uint8_t>(n[j]) : 0;
        }
        f.image(0x5EA418, names);
        f.image32(kStreamVtable, {kDeleter});
        f.image32(kBaseVtable, {kDeleter});
        // The hash maps' load bounds and the unsigned correction, as the
        // image holds them (the maps' constructor runs within the set): the
        // ceiling is the image's 1.0.
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x62806C, {bits(1.0f), bits(4294967296.0f)});
        log_watch.seen = [this](TranslatedFixture& x, const PcRaceCall& c) {
            FullLog l;
            for (int i = 0; i < 4; ++i) l.site[i] = x.u32(c.args[0] + 4 * i);
            l.text = c.args[1];
            l.format = c.args[2];
            for (std::uint32_t i = 3; i < c.count; ++i) l.words.push_back(c.args[i]);
            full.push_back(l);
            logs.push_back({{l.site[0], l.site[1], l.site[2], l.site[3]}, l.text, l.format});
            return 0u;
        };
        f.stand_in(0x525140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, kBaseVtable);
            return 0u;
        });
    }

    std::uint32_t stream(std::uint32_t capacity_bits, std::uint32_t typed) {
        const std::uint32_t s = f.bump(36);
        f.run(0x523A50, s, {capacity_bits, typed});
        return s;
    }
    std::uint32_t image_stream(const std::vector<std::uint8_t>& bytes, std::uint32_t bits, std::uint32_t whole) {
        const std::uint32_t data = f.bump(static_cast<std::uint32_t>(bytes.size()) + 4);
        f.write(data, bytes);
        const std::uint32_t s = f.bump(36);
        f.run(0x523B00, s, {data, bits, whole});
        return s;
    }
    void write_bits(std::uint32_t s, std::uint32_t value, std::uint32_t n) {
        const std::uint32_t src = f.bump(4);
        f.put32(src, value);
        f.run(0x5236E0, s, {src, n});
    }
    std::vector<std::uint8_t> content(std::uint32_t s) { return f.read(f.u32(s + 8), f.u32(s + 16)); }
    std::string bits_of(std::uint32_t s, std::uint32_t from, std::uint32_t n) {
        std::string out;
        for (std::uint32_t k = from; k < from + n; ++k)
            out += ((f.u8(f.u32(s + 8) + k / 8) >> (k % 8)) & 1) ? '1' : '0';
        return out;
    }
};

}  // namespace velora::test
