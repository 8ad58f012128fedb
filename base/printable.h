#pragma once
// Typed text (a file name, a field's text) as it may appear inside a message
// on a terminal or in a box: control bytes, which would break the message's
// line or steer the terminal, become escapes; everything else stays as typed.
//
//   "cannot write " + Printable(path) + ": " + cause
//   // "/missing/new\nline\x1b[31m.png" prints as /missing/new\nline\x1b[31m.png
//
// Escaped: tab, line feed and carriage return as \t \n \r; the other C0
// controls, DEL, the C1 controls (U+0080 … U+009F, as their UTF-8 bytes) and
// bytes that are not part of valid UTF-8 as \xNN.
#include <string>
#include <string_view>

std::string Printable(std::string_view text);
