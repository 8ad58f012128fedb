#include "export/pdf_subject.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#define POINTERHOLDER_TRANSITION 4 // none of qpdf's old pointer type
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include "export/pdf_decoding.h"

namespace {

// The file (or the bytes held) as qpdf reads it, counted against the
// allowance of the step in progress. qpdf turns some exceptions into
// warnings and carries on, so a read past the allowance is noted here, and
// every read after it throws too.
class TCountedSource : public InputSource {
public:
    TCountedSource(TInputFile& file, std::string_view held) : file_(file), held_(held)
    {
        memory_ = file.Bytes() || !file.Regular();
        if (file.Bytes()) held_ = *file.Bytes();
        size_ = memory_ ? held_.size() : file.Size();
    }
    // Reads from now on may take bytes; past them, past says what was passed.
    void Allow(uint64_t bytes, std::string past)
    {
        allowed_ = bytes;
        read_ = 0;
        past_ = std::move(past);
    }
    bool Passed() const { return passed_; }
    const std::string& Past() const { return past_; }

    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return at_; }
    void rewind() override { at_ = 0; }
    void unreadCh(char) override { at_ -= at_ > 0 ? 1 : 0; }
    void seek(qpdf_offset_t offset, int whence) override
    {
        const qpdf_offset_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at_ : static_cast<qpdf_offset_t>(size_);
        if (offset < -base) throw std::runtime_error("a seek before the start of the file");
        at_ = base + offset;
    }
    size_t read(char* into, size_t length) override
    {
        last_offset = at_;
        if (passed_ || read_ + length > allowed_) {
            passed_ = true;
            throw std::runtime_error("read past the limit");
        }
        read_ += length;
        const uint64_t from = static_cast<uint64_t>(at_);
        size_t got = 0;
        if (from < size_) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(length, size_ - from));
            if (memory_) {
                std::memcpy(into, held_.data() + from, want);
                got = want;
            } else {
                while (got < want) {
                    const ssize_t n = ::pread(file_.Descriptor(), into + got, want - got, static_cast<off_t>(from + got));
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) throw std::runtime_error(std::strerror(errno));
                    if (n == 0) break;
                    got += static_cast<size_t>(n);
                }
            }
        }
        at_ += static_cast<qpdf_offset_t>(got);
        return got;
    }
    // The offset of the next end of line; the source is left past it and
    // any that follow at once.
    qpdf_offset_t findAndSkipNextEOL() override
    {
        char block[1024];
        qpdf_offset_t end = -1;
        while (end < 0) {
            const qpdf_offset_t start = at_;
            const size_t got = read(block, sizeof block);
            if (got == 0) return at_;
            for (size_t i = 0; i < got && end < 0; ++i)
                if (block[i] == '\r' || block[i] == '\n') end = start + static_cast<qpdf_offset_t>(i);
        }
        at_ = end;
        char c;
        while (read(&c, 1) == 1)
            if (c != '\r' && c != '\n') {
                --at_;
                break;
            }
        return end;
    }

private:
    TInputFile& file_;
    std::string_view held_;
    bool memory_ = false, passed_ = false;
    uint64_t size_ = 0, read_ = 0, allowed_ = 0;
    std::string past_;
    qpdf_offset_t at_ = 0;
    std::string name_ = "settings";
};

// The bytes of an object, read ahead a block at a time.
struct TBytes {
    explicit TBytes(TCountedSource& source) : Source(source) {}
    TCountedSource& Source;
    char Block[4096];
    size_t Size = 0, At = 0;
    bool Get(char& c)
    {
        if (At == Size) {
            Size = Source.read(Block, sizeof Block);
            At = 0;
            if (Size == 0) return false;
        }
        c = Block[At++];
        return true;
    }
    void Unget() { --At; } // only right after a Get that gave a byte
};

bool Blank(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool Delimiter(char c) { return c != 0 && std::strchr("()<>[]{}/%", c); }

// The next part of an object: its text for a name, a number or a keyword
// (cut to 64 bytes); "(" or "<" for a whole string; "<<", ">>", "[", "]".
// Empty at the end of the file.
std::string Part(TBytes& in)
{
    char c;
    for (;;) {
        if (!in.Get(c)) return "";
        if (c == '%') { // a comment, to the end of its line
            while (in.Get(c) && c != '\n' && c != '\r') {
            }
            continue;
        }
        if (!Blank(c)) break;
    }
    if (c == '(') {
        for (int depth = 1; depth > 0 && in.Get(c);)
            if (c == '\\') in.Get(c);
            else depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        return "(";
    }
    if (c == '<' || c == '>') {
        char next;
        if (in.Get(next)) {
            if (next == c) return std::string(2, c);
            in.Unget();
        }
        if (c == '<')
            while (in.Get(c) && c != '>') {
            }
        return std::string(1, c);
    }
    std::string text(1, c);
    if (std::strchr("[]{}", c)) return text;
    while (in.Get(c)) {
        if (Blank(c) || Delimiter(c)) {
            in.Unget();
            break;
        }
        if (text.size() < 64) text += c;
    }
    return text;
}

bool Number(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return true;
}

// The parts of the object at offset, up to its "endobj" or the end of the
// dictionary it is, and the object its /Subject refers to when that is a
// reference ("5 0 R"). Stops counting past MaxPdfInfoParts.
int Parts(TCountedSource& source, qpdf_offset_t offset, std::optional<QPDFObjGen>& subject)
{
    source.seek(offset, SEEK_SET);
    TBytes in(source);
    int parts = 0, depth = 0;
    std::vector<std::string> afterSubject; // the parts after /Subject, up to three
    bool inSubject = false;
    for (std::string part = Part(in); !part.empty() && part != "endobj"; part = Part(in)) {
        if (++parts > MaxPdfInfoParts) break;
        if (inSubject && afterSubject.size() < 3) afterSubject.push_back(part);
        if (part == "<<" || part == "[") ++depth;
        if ((part == ">>" || part == "]") && --depth <= 0) break;
        if (depth == 1 && part == "/Subject") {
            inSubject = true;
            afterSubject.clear();
        }
    }
    int number = 0, generation = 0;
    if (afterSubject.size() == 3 && Number(afterSubject[0], number) && Number(afterSubject[1], generation) &&
        afterSubject[2] == "R")
        subject = QPDFObjGen(number, generation);
    return parts;
}

} // namespace

TPdfSubject ReadPdfSubject(TInputFile& file, std::string& subject)
{
    std::string held;
    if (!file.Bytes() && !file.Regular()) {
        // A pipe: held whole, up to the limit and no further.
        char block[1 << 16];
        while (held.size() <= MaxPipedPdfBytes) {
            const size_t got = file.Read(block, sizeof block);
            held.append(block, got);
            if (got < sizeof block) break;
        }
        if (!file.Error().empty()) {
            subject = file.Error();
            return TPdfSubject::Unreadable;
        }
        if (held.size() > MaxPipedPdfBytes) {
            subject = "a PDF from a pipe is held whole, and this one is larger than " + SizeText(MaxPipedPdfBytes);
            return TPdfSubject::PastLimit;
        }
    }
    UseBoundedPdfDecoders();
    const TInflateBudget inflated(MaxPdfInflatedBytes);
    auto source = std::make_shared<TCountedSource>(file, held);
    const std::string infoPast = "its document information takes more than " + SizeText(MaxPdfInfoBytes);
    bool manyParts = false;
    TPdfSubject found = TPdfSubject::Unreadable;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // A file of ours is whole; one that needs mending is not ours.
        pdf.setAttemptRecovery(false);
        source->Allow(MaxPdfCrossReferenceBytes,
                      "finding its document information reads more than " + SizeText(MaxPdfCrossReferenceBytes) + " of it");
        pdf.processInputSource(source);
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        // What qpdf is about to parse is scanned first: the document
        // information and the object its Subject refers to, where they stand
        // in the file itself (in a compressed stream, the inflated budget
        // bounds them).
        const std::map<QPDFObjGen, QPDFXRefEntry> xref = pdf.getXRefTable();
        std::optional<QPDFObjGen> next = info.isIndirect() ? std::optional<QPDFObjGen>(info.getObjGen()) : std::nullopt;
        for (int step = 0; step < 2 && next && !manyParts; ++step) {
            const auto entry = xref.find(*next);
            next.reset();
            if (entry == xref.end() || entry->second.getType() != 1) break;
            source->Allow(MaxPdfInfoBytes, infoPast);
            manyParts = Parts(*source, entry->second.getOffset(), next) > MaxPdfInfoParts;
        }
        if (!manyParts) {
            source->Allow(2 * MaxPdfInfoBytes, infoPast);
            QPDFObjectHandle text = info.isDictionary() ? info.getKey("/Subject") : QPDFObjectHandle::newNull();
            found = text.isString() ? TPdfSubject::Found : TPdfSubject::Missing;
            if (found == TPdfSubject::Found) subject = text.getUTF8Value();
        }
    } catch (const std::exception&) {
        found = TPdfSubject::Unreadable;
    }
    if (manyParts)
        subject = "its document information has more than " + std::to_string(MaxPdfInfoParts) + " parts";
    else if (source->Passed())
        subject = source->Past();
    else if (inflated.Passed())
        subject = "finding its settings inflates more than " + SizeText(MaxPdfInflatedBytes) + " of its streams";
    else if (found == TPdfSubject::Unreadable)
        subject.clear();
    if (manyParts || source->Passed() || inflated.Passed()) return TPdfSubject::PastLimit;
    return found;
}
