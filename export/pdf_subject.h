#pragma once
// The Subject of a PDF's document information, read with qpdf, which reads
// the cross-reference table and that one object, not the pages.
//
//   std::string subject;
//   TPdfSubject found = ReadPdfSubject("p.pdf", nullptr, 0, subject);   // a file
//   found = ReadPdfSubject("memory", bytes.data(), bytes.size(), subject);
//
// On its own and in plain standard types: qpdf's headers do not compile as
// C++20 under clang, so this file is compiled as C++17.
#include <cstddef>
#include <string>

enum class TPdfSubject { Found, Missing, Unreadable };

// With bytes null, source is the file's path; otherwise it names the bytes.
TPdfSubject ReadPdfSubject(const std::string& source, const char* bytes, size_t size, std::string& subject);
