#pragma once
// A document whose surface comes from a data file (TDocument::Data): the
// file read into the drawing options, its grid's bounds and segments into
// the fields, and its checksum compared with the one the settings kept.
// Segment fields that ask for fewer cells than the file's take every k-th
// node, k the smallest stride that gives no more cells than asked (a regular
// subsample: every corner a node); the upper bound then moves to the last
// node taken. Empty segment fields (as the data option leaves them) take the
// file's own.
//
//   TDocument doc;  doc.Data = "terrain.txt";
//   std::string warning;
//   std::string err = LoadData(doc, warning);  // "" or "terrain.txt, line 3, column 7: …"
//   if (!warning.empty()) ...                   // the file changed since the settings were written
//
// A settings file and a picture's settings name the file and its checksum,
// never its values.
#include <string>

#include "document/document.h"

std::string LoadData(TDocument& doc, std::string& warning);

// The checksum's text, as the settings keep it.
std::string ChecksumText(uint64_t checksum);
