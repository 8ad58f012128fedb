#pragma once
// A PDF rewritten as another program may rewrite one: its objects in
// compressed object streams, its cross-reference a stream with a PNG
// predictor (qpdf's own writer). Compiled as C++17, as qpdf's headers need.
#include <string>

std::string RewriteWithObjectStreams(const std::string& pdf);
