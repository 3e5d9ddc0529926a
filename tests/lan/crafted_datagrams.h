// Datagrams as a peer's flush lays them out, and the records a stranger
// crafts into them: shared by the in-process sender rules and the
// hostile-peer copies.
#pragma once

#include <cstdint>
#include <vector>

#include "race_rig.h"

namespace lan_test {

// The 16-bit head (big-endian, as sent), the records with the length bits
// set on all but the last, and their one-byte trailers, newest first.
inline Bytes datagram(std::uint16_t head, const std::vector<Bytes>& records) {
    Bytes d = {static_cast<std::uint8_t>(head >> 8), static_cast<std::uint8_t>(head)};
    for (std::size_t i = 0; i < records.size(); ++i) {
        Bytes r = records[i];
        if (i + 1 < records.size()) r[0] = static_cast<std::uint8_t>(r[0] | 0x20);
        d.insert(d.end(), r.begin(), r.end());
    }
    for (std::size_t i = records.size() - 1; i-- > 0;) d.push_back(static_cast<std::uint8_t>(records[i].size()));
    return d;
}

// A "where is the host" record naming `named` as the address to answer.
inline Bytes where_record(const char* named) {
    Bytes b = {18};
    put_le(b, MemoryLan::ip(named), 4);
    put_le(b, 41455, 2);
    put_le(b, 0, 4);
    return b;
}

// A join of `seats` seats whose wire addresses both name `named`.
inline Bytes join_record(u32 join_id, u32 seats, const char* named) {
    Bytes b = {10};
    put_le(b, join_id, 4);
    b.push_back(static_cast<std::uint8_t>(seats));
    b.push_back(0);
    put_le(b, MemoryLan::ip(named), 4);
    put_le(b, 41455, 2);
    put_le(b, MemoryLan::ip(named), 4);
    return b;
}

}  // namespace lan_test
