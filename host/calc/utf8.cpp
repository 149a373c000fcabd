/*
 * Converts between UTF-8, UTF-16 and code points, and answers per-character questions: case
 * mapping, letter and digit tests, and terminal column width. UTF-8 is read through walk, which
 * reports each code point to a callback, so decode, length and columns replace malformed input the
 * same way, one U+FFFD per bad byte. Writing goes through append. sizeOf repeats append's branch
 * lengths, so encodedSize predicts exactly what encode and fromUtf16 produce. Neither writer ever
 * emits a surrogate or a value past U+10FFFF; both put U+FFFD in their place.
 */
#include "calc/utf8.h"

#include <utility>

namespace calc::utf8 {

namespace {

// Stands in for every malformed byte, unpaired surrogate or out-of-range value, both when reading
// and when writing.
constexpr char32_t kReplacement = 0xFFFD;

// Calls f with each code point of UTF-8 text; every malformed byte is one
// U+FFFD.
template <class F>
void walk(std::string_view text, F f) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            f(b0);
            ++i;
            continue;
        }
        // The lead byte's high bits give the count of continuation bytes and its low bits the top
        // of the code point. minimum is the smallest value that length may carry, which lets the
        // check below catch overlong forms.
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up lands here.
            f(kReplacement);
            ++i;
            continue;
        }
        // The last continuation byte would sit at i + extra, which must be below n. A two-byte
        // lead as the final byte gives i + 1 == n and is rejected.
        if (i + static_cast<std::size_t>(extra) >= n) {
            // Not enough bytes left for the sequence.
            f(kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        // Each continuation byte must match 10xxxxxx and adds six bits. For C3 A9, cp starts at
        // 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and UTF-16 surrogates are rejected; C0 80 decodes
        // to 0, below the minimum 0x80. Only the lead byte is consumed, so each following
        // continuation byte is then reported as its own U+FFFD, and C0 80 yields two.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            f(kReplacement);
            ++i;
            continue;
        }
        f(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

}  // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count bounds the result's length.
    out.reserve(text.size());
    walk(text, [&](char32_t c) { out.push_back(c); });
    return out;
}

void append(std::string& out, char32_t c) {
    // Invalid values are replaced first, so the branches below only see valid scalar values.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For 0xE9 this writes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(std::u32string_view text) {
    std::string out;
    // Reserves one byte per code point, a lower bound; longer sequences grow the string as needed.
    out.reserve(text.size());
    for (char32_t c : text) append(out, c);
    return out;
}

namespace {

std::size_t sizeOf(char32_t c) {
    // Must agree with append: an invalid value counts as the three bytes of U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    return c < 0x80 ? 1 : (c < 0x800 ? 2 : (c < 0x10000 ? 3 : 4));
}

}  // namespace

std::size_t encodedSize(std::u32string_view text) {
    std::size_t size = 0;
    for (char32_t c : text) size += sizeOf(c);
    return size;
}

// Mirrors fromUtf16. A high surrogate followed by a low one is one supplementary code point of
// four bytes; any other surrogate goes to sizeOf, which counts the three bytes of U+FFFD.
std::size_t encodedSize(std::u16string_view text) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            size += 4;
            ++i;
        } else {
            size += sizeOf(c);
        }
    }
    return size;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Combines the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // extra ++i skips the second unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Reached only by a surrogate without its partner, such as a low surrogate first or a
            // high one at the end.
            c = kReplacement;
        }
        append(out, c);
    }
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // decode never yields surrogates or values above 0x10FFFF, so each code point from 0x10000 up
    // splits into a valid pair. For 0x1F600, subtracting 0x10000 leaves 0xF600, giving 0xD800 +
    // 0x3D and 0xDC00 + 0x200.
    for (char32_t c : decode(text)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::size_t length(std::string_view text) {
    std::size_t n = 0;
    // Counts what decode would produce without building it, so each malformed byte counts as one
    // character.
    walk(text, [&](char32_t) { ++n; });
    return n;
}

char32_t lower(char32_t c) {
    // Case pairs are found by fixed offsets or by parity within blocks; anything not listed maps
    // to itself.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    // Latin-1 capitals, skipping 0xD7, sit 0x20 below their small forms. 0x178 is the one capital
    // whose small form, 0xFF, lies in Latin-1.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    // In these runs capitals are even and small letters odd. 0x138 and 0x149 break the
    // alternation, so the runs starting at 0x139 and 0x179 have odd capitals instead.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // 0x3A2 is skipped, so nothing maps onto 0x3C2; upper sends 0x3C2 to 0x3A3.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // These capitals sit 0x50 below their small forms, 0x450 to 0x45F.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return (c % 2 == 0) ? c + 1 : c;
    return c;
}

char32_t upper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    // Inverse of lower's Latin-1 rule, skipping 0xF7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    // Must precede the range below, which would send 0x3C2 to 0x3A2, a value lower never accepts.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return (c % 2 == 1) ? c - 1 : c;
    return c;
}

std::u32string lower(std::u32string_view text) {
    std::u32string out(text);
    for (auto& c : out) c = lower(c);
    return out;
}

std::u32string upper(std::u32string_view text) {
    std::u32string out(text);
    for (auto& c : out) c = upper(c);
    return out;
}

bool isLetter(char32_t c) {
    // Beyond ASCII the test works by exclusion, so unassigned code points and combining marks also
    // count as letters.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Both lie inside the Latin-1 letter range, so they are excluded before the general rule.
    if (c == 0xD7 || c == 0xF7) return false;
    // Everything from Latin-1 letters up is treated as a letter, apart from
    // the punctuation and symbol blocks that calculations use as operators.
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, math operators
    if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
    if (c == 0xFEFF || c == 0xFFFD) return false;
    if (c >= 0xFF00 && c <= 0xFF20) return false;
    return true;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool isEastAsian(char32_t c) {
    // The wide (W) and full-width (F) blocks of Unicode's East Asian Width.
    static constexpr std::pair<char32_t, char32_t> kWide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
        {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
        {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
        {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
        {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
        {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
        {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
        {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
        {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
        {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
        {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    // Every range starts at or above 0x1100, so smaller values skip the scan.
    if (c < 0x1100) return false;
    // The table is sorted and its ranges do not overlap, so the scan stops at the first range
    // starting past c. A new range must keep that order.
    for (const auto& [first, last] : kWide) {
        if (c < first) return false;
        if (c <= last) return true;
    }
    return false;
}

int columns(char32_t c) {
    // Controls, including the C1 block 0x80 to 0x9F, return 2 before any other test.
    if (c < 0x20 || c == 0x7F) return 2;
    if (c >= 0x80 && c < 0xA0) return 2;
    // Combining marks, zero-width spaces and joiners, variation selectors.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF))
        return 0;
    // Checked after the zero-width test, so a zero-width code point is never counted wide. U+FFFD,
    // written for bad bytes, counts as one column.
    return isEastAsian(c) ? 2 : 1;
}

std::size_t columns(std::string_view text) {
    std::size_t total = 0;
    // Goes through decode, so each malformed byte adds one column for its U+FFFD.
    for (const char32_t c : decode(text)) total += static_cast<std::size_t>(columns(c));
    return total;
}

}  // namespace calc::utf8
