// Helpers of the object-runtime tests, whose fake services record every
// call as a line and whose errors are compared by their text.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

namespace velora::driving::test {

// A recorded call: its name, then each word in hex.
inline std::string text(const char* what, std::initializer_list<unsigned long> words) {
    std::string s = what;
    char buf[24];
    for (unsigned long w : words) {
        std::snprintf(buf, sizeof buf, " %lx", w);
        s += buf;
    }
    return s;
}

// The text of what the call raised; empty when it raised nothing.
inline std::string raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace velora::driving::test
