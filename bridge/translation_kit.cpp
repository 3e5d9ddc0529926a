/*
 * Builds the message texts for the faults the kit's call, return and register checks detect, kept
 * out of the templates that run on every call. The stack, call and register reports all end in
 * fault_text, which hands the finished string to the processor's fault hook; a call service's
 * answer has no Cpu at hand, so its failure is thrown directly.
 */
#include "bridge/translation_kit.h"

namespace vlrx86::kit {

std::string site_text(u32 return_address) {
    if (return_address == velora::platform::kReturnSentinel) return "";
    // For a kit caller this is its entry address plus the call's ordinal: call 40 of 523D60 shows
    // as 523D88.
    return " (called from " + hex(return_address) + ")";
}

void fault_text(Cpu& c, u32 x86, const std::string& text) { fault(c, x86, text.c_str()); }

void fault_call(Cpu& c, u32 x86, u32 site, u32 target, bool x87, i64 got, i64 expected) {
    // raw_call passes the site as entry plus ordinal, so subtracting the entry recovers the
    // ordinal.
    std::string text = "call " + std::to_string(site - x86) + " of " + hex(x86) + " to " + hex(target);
    if (x87) {
        // The count is modulo 8, so a callee that pops one value too many reads as 7 left.
        text += " left " + std::to_string(got) + " values on the x87 stack, the verb expects " + std::to_string(expected);
        if (got == 1 && expected == 0) text += " (its result is in ST(0), not EAX: call it with call_st0)";
    } else {
        text += " removed " + std::to_string(got) + " argument bytes, the verb expects " + std::to_string(expected) +
                " (difference " + std::to_string(got - expected) + ")";
    }
    fault_text(c, x86, text);
}

// The difference is entry esp minus current esp: one word still pushed gives 4, one popped too
// many gives -4.
void fault_unbalanced(Cpu& c, u32 x86, u32 entry_ret, i64 difference) {
    const std::string what = difference > 0 ? std::to_string(difference) + " bytes left on the stack"
                                             : std::to_string(-difference) + " bytes removed beyond the entry esp";
    fault_text(c, x86, "ret with " + what + site_text(entry_ret));
}

void fault_ret(Cpu& c, u32 x86, u32 entry_ret) { fault_text(c, x86, kFaultRet + site_text(entry_ret)); }

void fault_preserved(Cpu& c, u32 x86, const char* reg, u32 was, u32 now) {
    fault_text(c, x86, std::string(reg) + " not preserved (" + hex(was) + " at entry, " + hex(now) + " at ret)");
}

namespace detail {
void answer_unreachable(const velora::platform::PcRaceCall& call, const char* what) {
    throw std::logic_error("answer of " + hex(call.address) + ": " + what +
                           " for a caller that takes EAX alone (a native caller without an answer record)");
}
}  // namespace detail

}  // namespace vlrx86::kit
