/*
 * Formats and throws the errors of the checked byte view: a range error with offset, length and
 * size in hex, and an invalid-argument error for null data.
 */
#include "bridge/bytes.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace velora::driving {

void Bytes::out_of_view(std::size_t offset, std::size_t length, std::size_t size) {
    char msg[96];  // the message is cut at 95 characters
    std::snprintf(msg, sizeof msg, "PC field outside view (+%zx/%zx of %zx)", offset, length, size);
    throw std::out_of_range(msg);
}

void Bytes::null_view() { throw std::invalid_argument("null byte view"); }

}  // namespace velora::driving
