// Typed text inside messages: what would break the line or steer the
// terminal becomes an escape, everything else stays byte for byte.
#include <gtest/gtest.h>

#include "base/printable.h"

namespace {

TEST(Printable, EscapesControlsOnly)
{
    struct {
        std::string typed, printed;
    } cases[] = {
        {"surface.png", "surface.png"},
        {"Chybné číslo 1,5 – ∞ 😀", "Chybné číslo 1,5 – ∞ 😀"}, // UTF-8 stays
        {"a\\nb 'q' \"q\"", "a\\nb 'q' \"q\""},               // a typed backslash too
        {"new\nline\ttab\rcr", "new\\nline\\ttab\\rcr"},
        {"\x1b[31mred\x07\x7f", "\\x1b[31mred\\x07\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},                      // U+009B, the one-byte CSI
        {"\x9b" "31m \xff \xc3", "\\x9b31m \\xff \\xc3"},         // not UTF-8
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.typed), c.printed) << c.printed;
}

} // namespace
