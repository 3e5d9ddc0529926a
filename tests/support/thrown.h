// The text of the exception a test expects, so a table can hold the error
// texts beside the cases that raise them.
#pragma once

#include <string>

namespace velora::test_support {

// Runs fn and returns the text of the exception of type E it throws, or a
// marker when it throws nothing.
template <class E, class Fn>
std::string thrown(Fn&& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

}  // namespace velora::test_support
