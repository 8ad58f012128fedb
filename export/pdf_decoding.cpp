/*
 * Registers stream filters with qpdf whose output is counted against a budget kept per thread. For
 * a Flate stream the bytes run through the inflater, then TCounted, then TPredicted if the stream
 * has a predictor, and on to the pipeline qpdf gave. A TInflateBudget makes itself the thread's
 * current one while it lives, and its Spend stops a stream by throwing through these pipelines.
 */
#include "export/pdf_decoding.h"

#define POINTERHOLDER_TRANSITION 4 // none of qpdf's old pointer type
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFStreamFilter.hh>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// The innermost living budget of this thread, not owned; null when there is none.
thread_local TInflateBudget* current = nullptr;

// What a decoder hands on, counted against the thread's budget.
class TCounted : public Pipeline {
public:
    explicit TCounted(Pipeline* onward) : Pipeline("counted", onward) {}
    void write(const unsigned char* data, size_t length) override
    {
        // Spent before the bytes are handed on, so a block that passes the limit goes no further.
        if (current) current->Spend(length);
        getNext()->write(data, length);
    }
    void finish() override { getNext()->finish(); }
};

// Rows of a predicted stream, each undone with the row before it; a row cut
// short at the end is dropped.
class TPredicted : public Pipeline {
public:
    // A PNG row has one more byte in front, its type. The previous row starts as zeros, which is
    // what PNG takes to be above the first row. rowBytes must be above 0, or write could loop
    // without taking a byte.
    TPredicted(Pipeline* onward, bool png, size_t rowBytes, size_t pixelBytes)
        : Pipeline("predicted", onward), png_(png), row_(rowBytes + (png ? 1 : 0)), previous_(rowBytes), pixel_(pixelBytes)
    {
    }
    void write(const unsigned char* data, size_t length) override
    {
        while (length > 0) {
            // Blocks need not end where rows do, so part of a row waits in row_. With rows of 6
            // bytes, blocks of 4 and 8 make two rows: 4 + 2, then 6.
            const size_t take = std::min(length, row_.size() - filled_);
            std::memcpy(row_.data() + filled_, data, take);
            filled_ += take;
            data += take;
            length -= take;
            if (filled_ < row_.size()) break;
            filled_ = 0;
            Undo();
        }
    }
    void finish() override { getNext()->finish(); }

private:
    void Undo()
    {
        const int type = png_ ? row_[0] : 1; // TIFF's predictor 2 is PNG's "sub" for 8-bit samples
        unsigned char* bytes = row_.data() + (png_ ? 1 : 0);
        for (size_t i = 0; i < previous_.size(); ++i) {
            // Bytes are undone in place from the left, so the one a pixel back already has its
            // final value. The first pixel has nothing to its left and takes 0.
            const int left = i >= pixel_ ? bytes[i - pixel_] : 0, up = previous_[i];
            const int upLeft = i >= pixel_ ? previous_[i - pixel_] : 0;
            int add = 0;
            switch (type) {
            case 0: break;
            case 1: add = left; break;
            case 2: add = up; break;
            case 3: add = (left + up) / 2; break;
            case 4: {
                const int p = left + up - upLeft, toLeft = std::abs(p - left), toUp = std::abs(p - up),
                          toUpLeft = std::abs(p - upLeft);
                // The neighbour nearest to p wins, and on a tie left goes before up, and up before
                // upLeft. For left 10, up 20 and upLeft 12, p is 18, the distances are 8, 2 and 6,
                // and up is added.
                add = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
                break;
            }
            default: throw std::runtime_error("a row of an unknown PNG predictor");
            }
            // The sum is kept modulo 256: 250 + 10 gives 4.
            bytes[i] = static_cast<unsigned char>(bytes[i] + add);
        }
        std::memcpy(previous_.data(), bytes, previous_.size());
        getNext()->write(bytes, previous_.size());
    }

    bool png_;
    std::vector<unsigned char> row_, previous_;
    size_t pixel_, filled_ = 0;
};

// The widest predicted row taken: a cross-reference stream's rows are a few bytes.
constexpr int64_t MaxPredictedRow = 1 << 16;

class TFlate : public QPDFStreamFilter {
public:
    // Returning false refuses the stream. Returning true with rowBytes_ still 0 means that no
    // predictor has to be undone.
    bool setDecodeParms(QPDFObjectHandle parms) override
    {
        if (parms.isNull()) return true;
        if (!parms.isDictionary()) return false;
        const auto number = [&](const char* key, int64_t fallback, int64_t& into) {
            QPDFObjectHandle value = parms.getKey(key);
            // A missing entry takes its default; one that is no integer becomes -1 and is refused
            // like a negative number.
            into = value.isNull() ? fallback : value.isInteger() ? value.getIntValue() : -1;
            return into >= 0;
        };
        int64_t predictor, columns, colors, bits;
        if (!number("/Predictor", 1, predictor) || !number("/Columns", 1, columns) || !number("/Colors", 1, colors) ||
            !number("/BitsPerComponent", 8, bits))
            return false;
        if (predictor == 1) return true;
        // All of 10 to 15 are handled alike, as each row names its own type in its first byte.
        png_ = predictor >= 10 && predictor <= 15;
        if (!png_ && !(predictor == 2 && bits == 8)) return false;
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return false;
        // Bounds each factor before the product below: at most 65536 * 64 * 16 bits, far inside 64
        // bits.
        if (columns < 1 || colors < 1 || columns > MaxPredictedRow || colors > 64) return false;
        const int64_t rowBits = columns * colors * bits;
        if (rowBits > 8 * MaxPredictedRow) return false;
        // Rounded up to whole bytes: 9 columns of one 1-bit colour take 2.
        rowBytes_ = static_cast<size_t>((rowBits + 7) / 8);
        // Pixels smaller than a byte still look back one whole byte: 1 colour of 1 bit gives 0,
        // raised to 1.
        pixelBytes_ = static_cast<size_t>(std::max<int64_t>(1, colors * bits / 8));
        return true;
    }
    Pipeline* getDecodePipeline(Pipeline* next) override
    {
        // Built from the far end, since each pipeline needs the one after it. The count sits right
        // behind the inflater, so it includes the type bytes of PNG rows.
        if (rowBytes_ > 0) next = Own(std::make_shared<TPredicted>(next, png_, rowBytes_, pixelBytes_));
        next = Own(std::make_shared<TCounted>(next));
        return Own(std::make_shared<Pl_Flate>("inflate", next, Pl_Flate::a_inflate));
    }

private:
    // The pipelines refer to each other by plain pointers; this list keeps them alive as long as
    // the filter.
    Pipeline* Own(std::shared_ptr<Pipeline> pipeline)
    {
        pipelines_.push_back(pipeline);
        return pipeline.get();
    }
    bool png_ = false;
    size_t rowBytes_ = 0, pixelBytes_ = 1;
    std::vector<std::shared_ptr<Pipeline>> pipelines_;
};

class TRunLength : public QPDFStreamFilter {
public:
    Pipeline* getDecodePipeline(Pipeline* next) override
    {
        counted_ = std::make_shared<TCounted>(next);
        decoder_ = std::make_shared<Pl_RunLength>("run-length", counted_.get(), Pl_RunLength::a_decode);
        return decoder_.get();
    }

private:
    std::shared_ptr<Pipeline> counted_, decoder_;
};

// A stream that needs this filter cannot be decoded.
class TRefused : public QPDFStreamFilter {
public:
    bool setDecodeParms(QPDFObjectHandle) override { return false; }
    Pipeline* getDecodePipeline(Pipeline*) override { return nullptr; }
};

} // namespace

void UseBoundedPdfDecoders()
{
    static std::once_flag once;
    // The registry belongs to the whole process, so it is filled once however many threads ask.
    // Each factory makes a new filter, so that no two streams share a row or a pipeline.
    std::call_once(once, [] {
        // qpdf knows each filter by its full name (it reads /Fl as /FlateDecode).
        QPDF::registerStreamFilter("/FlateDecode", [] { return std::make_shared<TFlate>(); });
        QPDF::registerStreamFilter("/RunLengthDecode", [] { return std::make_shared<TRunLength>(); });
        QPDF::registerStreamFilter("/LZWDecode", [] { return std::make_shared<TRefused>(); });
        QPDF::registerStreamFilter("/DCTDecode", [] { return std::make_shared<TRefused>(); });
    });
}

// outer_ takes the old budget before the body replaces it. While budgets are nested only the inner
// one is charged.
TInflateBudget::TInflateBudget(uint64_t bytes) : left_(bytes), outer_(current) { current = this; }

// Budgets must end on the thread they began on and in reverse order, or current would point to the
// wrong one.
TInflateBudget::~TInflateBudget() { current = outer_; }

void TInflateBudget::Spend(uint64_t bytes)
{
    // Comparing before subtracting keeps left_ from wrapping below 0. Of 100 bytes, 60 leave 40;
    // 50 more throw, and so does a later 1, because passed_ stays set even if qpdf swallows the
    // exception.
    if (passed_ || bytes > left_) {
        passed_ = true;
        throw std::runtime_error("inflated past the limit");
    }
    left_ -= bytes;
}
