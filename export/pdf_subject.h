#pragma once
// The Subject of a PDF's document information, read with qpdf, which reads
// the cross-reference and that one object, not the pages, and stops at the
// limits below before it holds more.
//
//   TInputFile file("p.pdf");
//   std::string subject;
//   TPdfSubject found = ReadPdfSubject(file, subject);   // Found: subject; PastLimit: subject says which
//
// On its own and in plain standard types: qpdf's headers do not compile as
// C++20 under clang, so this file is compiled as C++17.
#include <cstdint>
#include <string>

#include "base/input_file.h"

// qpdf holds some 150 bytes for each part of an object it parses (a number,
// a name), so what it may read is bounded in two steps. First the header,
// the cross-reference and the trailer: in a file of ours a few dozen objects
// at 20 bytes each, and in a file of 10,000 objects still less than this.
inline constexpr uint64_t MaxPdfCrossReferenceBytes = 256 << 10;
// Then the document information, once a scan has found it to have at most
// MaxPdfInfoParts parts: a file of ours keeps there some ten (its creator,
// its producer, the Subject), other programs' a few dozen.
inline constexpr int MaxPdfInfoParts = 1024;
// Its Subject holds settings of up to 3 MiB as kept (MaxKeptSettingsBytes),
// which cairo writes as UTF-16 in hex, four digits for each byte of ASCII:
// 12 MiB.
inline constexpr uint64_t MaxPdfInfoBytes = 16 << 20;
// A file that another program rewrote may hold its cross-reference and the
// document information in compressed streams, which qpdf inflates whole and
// then parses: as little as the cross-reference it may read (a file of ours
// rewritten so keeps settings of some 60 KiB).
inline constexpr uint64_t MaxPdfInflatedBytes = MaxPdfCrossReferenceBytes;
// A PDF's cross-reference stands at its end, so one from a pipe is held
// whole: up to this (a picture of 1000 by 1000 cells takes 31 MB).
inline constexpr uint64_t MaxPipedPdfBytes = 128 << 20;

enum class TPdfSubject { Found, Missing, Unreadable, PastLimit };

// The Subject of the PDF in file, read from its start.
TPdfSubject ReadPdfSubject(TInputFile& file, std::string& subject);
