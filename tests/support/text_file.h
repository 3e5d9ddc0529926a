// Whole-file reads for tests that check what the program wrote.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace velora::test_support {

// The file's bytes, or an empty string when it cannot be opened.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace velora::test_support
