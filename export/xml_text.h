#pragma once
// Text as the content of an XML element: the three characters that would
// end or open markup written as entities, every other byte as it is.
//
//   std::string out = "<text>";
//   AppendXmlText(out, "a < b & c"); // "<text>a &lt; b &amp; c"
#include <string>
#include <string_view>

inline void AppendXmlText(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
}
