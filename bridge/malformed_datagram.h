// A received datagram that would be read outside its own bytes: the one
// error type of the native and the translated readers of LAN packets, which
// the receive loops and the search tick catch to drop the datagram alone.
#pragma once

#include <stdexcept>
#include <string>

namespace velora::platform {

struct MalformedDatagram : std::runtime_error {
    explicit MalformedDatagram(const std::string& what) : std::runtime_error("network: " + what) {}
};

}  // namespace velora::platform
