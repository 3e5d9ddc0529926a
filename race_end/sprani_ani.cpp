// The ANI file's timing records, apart from the binder so the file's fuzz
// target reads it alone.
#include <cstring>

#include "race_end/sprani_bind.h"

namespace velora::platform {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
float le_float(const std::uint8_t* p) {
    const std::uint32_t bits = le32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

// Records are appended as they are read, so a failure can leave some behind; use them only when
// this returns true.
bool sprani_ani_timings(std::span<const std::uint8_t> file, const std::string& path,
                        std::vector<FrontendSpriteTiming>& records, std::string& error) {
    records.clear();
    // The first word holds the size of what follows it: a 20-byte file starts with 16. The sum is
    // done in 64 bits so a huge word cannot wrap.
    if (file.size() < 8 || file.size() != std::uint64_t{le32(file.data())} + 4) {
        error = path + ": ani wrapper";
        return false;
    }
    const std::uint8_t* payload = file.data() + 4;
    const std::uint64_t length = file.size() - 4;
    for (std::uint64_t i = 0;; ++i) {
        const std::uint64_t header = le32(payload + 4 * i);
        if (header == 0) return true;
        if (length < header + 8) {
            error = path + ": scene";
            return false;
        }
        const std::uint64_t count = le32(payload + header);
        const std::uint64_t components = le32(payload + header + 4);
        // Components take 36 bytes each, so two at offset 40 need a payload of 112.
        if (count == 0 || length < 36 * count + components) {
            error = path + ": components";
            return false;
        }
        // The last component alone supplies the record's timing.
        const std::uint8_t* last = payload + components + 36 * (count - 1);
        const std::uint32_t size = le32(last);
        FrontendSpriteTiming t;
        t.frames = le_float(last + 8);
        t.second = le_float(last + 12);
        // The low half of the size word is the width and the high half the height, both signed.
        t.width = static_cast<float>(static_cast<std::int16_t>(size & 0xFFFF));
        t.height = static_cast<float>(static_cast<std::int16_t>(size >> 16));
        t.first = le_float(last + 4);
        records.push_back(t);
        // Makes sure table entry i + 1 lies inside the payload before the loop reads it.
        if (length < 4 * (i + 2)) {
            error = path + ": scene table";
            return false;
        }
    }
}

}  // namespace velora::platform
