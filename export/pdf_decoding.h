#pragma once
// qpdf's decoders of compressed streams, replaced for the whole process by
// ones that count what they inflate against the budget of the read in
// progress on the thread, so that a stream that inflates to gigabytes stops
// at the budget instead of being held whole.
//
//   UseBoundedPdfDecoders();                    // once, before qpdf decodes
//   TInflateBudget budget(16 << 20);            // while it lives, on this thread
//   ... qpdf reads a document ...
//   if (budget.Passed()) ...                    // whatever qpdf made of the stop
//
// Flate (with the PNG predictors, and the TIFF one for 8-bit samples) and
// run-length are decoded; LZW and DCT, which no cross-reference or object
// stream uses, are not, and a stream that needs them cannot be read. With no
// budget on the thread, nothing is counted. Compiled as C++17 (pdf_subject.h).
#include <cstdint>

void UseBoundedPdfDecoders();

class TInflateBudget {
public:
    explicit TInflateBudget(uint64_t bytes);
    ~TInflateBudget();
    TInflateBudget(const TInflateBudget&) = delete;
    TInflateBudget& operator=(const TInflateBudget&) = delete;

    bool Passed() const { return passed_; }
    // Counts bytes inflated; throws past the budget, and at every call after.
    void Spend(uint64_t bytes);

private:
    uint64_t left_;
    bool passed_ = false;
    TInflateBudget* outer_;
};
