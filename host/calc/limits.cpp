/*
 * Enforces the bounds declared in limits.h. Each check returns when its size is at or under the
 * limit. Otherwise it throws a CalcError with err::Memory and no position, with a message that
 * gives the limit in MiB, or as a count for items.
 */
#include "calc/limits.h"

#include <string>

#include "calc/errors.h"

namespace calc {

void checkValueSize(std::size_t bytes) {
    if (bytes <= kMaxValueBytes) return;
    // Shifting right by 20 turns bytes into MiB: 64 << 20 bytes reads as 64.
    throw CalcError(err::Memory,
                    "Memory error: the value would be larger than " + std::to_string(kMaxValueBytes >> 20) +
                        " MiB, the most a value may hold");
}

void checkHeldSize(std::size_t bytes) {
    if (bytes <= kMaxHeldBytes) return;
    throw CalcError(err::Memory, "Memory error: the values the calculation holds at once would take more than " +
                                     std::to_string(kMaxHeldBytes >> 20) + " MiB");
}

void checkVariableSize(std::size_t bytes) {
    if (bytes <= kMaxVariableBytes) return;
    throw CalcError(err::Memory, "Memory error: the variables would take more than " +
                                     std::to_string(kMaxVariableBytes >> 20) + " MiB");
}

void checkItemCount(std::size_t items, std::string_view what) {
    if (items <= kMaxItems) return;
    throw CalcError(err::Memory, "Memory error: more than " + std::to_string(kMaxItems) + " " + std::string(what) +
                                     ", the most a function holds of one list or document");
}

}  // namespace calc
