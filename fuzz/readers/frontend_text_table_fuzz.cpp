// FrontendTextTable::parse on any bytes, then every text it kept.
#include <cstring>

#include "frontend/frontend_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::FrontendTextTable table;
    std::string error;
    if (!table.parse(data, size, &error)) return 0;
    // Every kept text must be readable to its end.
    volatile std::size_t total = 0;
    for (std::uint32_t i = 0; i < table.count(); ++i) total = total + std::strlen(table.get(i));
    return 0;
}
