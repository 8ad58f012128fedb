// A PNG's texts, read by walking its chunks up to the first pixel chunk:
// each chunk's length is checked before anything is held, a text under
// another keyword is passed over unread, and a compressed text is inflated
// no further than the limit. (libpng only warns past its chunk-size limit,
// and then holds the whole chunk.)
#include <zlib.h>

#include <cstring>

#include "raster/png_file.h"

namespace {

// The keyword (1 to 79 bytes) and its NUL.
constexpr size_t KeywordRoom = 80;
// Room beside the text in its chunk: the keyword, the flags, and the
// language tag and translated keyword, which a writer leaves empty or short.
constexpr size_t TextHeaderRoom = 1 << 10;
// A chunk's length field is 31 bits.
constexpr uint32_t MaxChunkLength = 0x7FFFFFFF;

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian(const unsigned char* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

enum class TDecoded { Text, TooLong, Damaged };

TDecoded Inflate(std::string_view in, size_t maxText, std::string& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return TDecoded::Damaged;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char block[1 << 14];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(block);
        z.avail_out = sizeof block;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(block, sizeof block - z.avail_out);
        if (out.size() > maxText) break;
    }
    inflateEnd(&z);
    if (out.size() > maxText) return TDecoded::TooLong;
    return status == Z_STREAM_END ? TDecoded::Text : TDecoded::Damaged;
}

// The text of a tEXt, zTXt or iTXt chunk whose data (after the keyword and
// its NUL) is rest.
TDecoded Decode(std::string_view type, std::string_view rest, size_t maxText, std::string& out)
{
    bool compressed = type == "zTXt";
    if (type == "zTXt") {
        if (rest.empty() || rest[0] != 0) return TDecoded::Damaged;
        rest.remove_prefix(1);
    } else if (type == "iTXt") {
        if (rest.size() < 2 || static_cast<unsigned char>(rest[0]) > 1 || rest[1] != 0) return TDecoded::Damaged;
        compressed = rest[0] == 1;
        rest.remove_prefix(2);
        for (int field = 0; field < 2; ++field) { // the language tag, the translated keyword
            const size_t end = rest.find('\0');
            if (end == std::string_view::npos) return TDecoded::Damaged;
            rest.remove_prefix(end + 1);
        }
    }
    if (compressed) return Inflate(rest, maxText, out);
    if (rest.size() > maxText) return TDecoded::TooLong;
    out.assign(rest);
    return TDecoded::Text;
}

std::string Find(TInputFile& file, const char* keyword, size_t maxText, std::optional<std::string>& text)
{
    const auto cut = [&] { return file.Error().empty() ? std::string("the picture ends too early") : file.Error(); };
    const std::string tooLong = std::string("the text ") + keyword + " is longer than " + SizeText(maxText);
    const size_t keywordLength = std::strlen(keyword) + 1; // with its NUL
    unsigned char signature[sizeof PngSignature];
    if (file.Read(reinterpret_cast<char*>(signature), sizeof signature) != sizeof signature) return cut();
    if (std::memcmp(signature, PngSignature, sizeof signature) != 0) return "not a PNG file";
    for (;;) {
        unsigned char header[8];
        if (file.Read(reinterpret_cast<char*>(header), sizeof header) != sizeof header) return cut();
        const uint32_t length = BigEndian(header);
        const std::string_view type(reinterpret_cast<const char*>(header) + 4, 4);
        if (length > MaxChunkLength) return "the picture is damaged: a chunk's length is out of range";
        if (type == "IDAT" || type == "IEND") return "";
        const std::string pastHead =
            "its pixels do not start within its first " + SizeText(MaxPngHeadBytes) + ", where its texts stand";
        std::string data;
        size_t wanted = 0;
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            wanted = std::min<size_t>(length, KeywordRoom);
            if (file.Offset() + wanted > MaxPngHeadBytes) return pastHead;
            data.resize(wanted);
            data.resize(file.Read(data.data(), wanted));
        }
        // Its length tells against the keyword's chunk, however soon it ends.
        const bool ours = data.size() >= keywordLength && data.compare(0, keywordLength, keyword, keywordLength) == 0;
        if (ours && length > maxText + TextHeaderRoom) return tooLong;
        if (data.size() < wanted) return cut();
        if (file.Offset() + (length - data.size()) + 4 > MaxPngHeadBytes) return pastHead;
        if (!ours) {
            if (!file.Skip(length - data.size() + 4)) return cut();
            continue;
        }
        const size_t had = data.size();
        data.resize(size_t{length} + 4);
        if (file.Read(data.data() + had, data.size() - had) != data.size() - had) return cut();
        // A damaged chunk is dropped, as libpng drops it.
        uLong crc = crc32(0, header + 4, 4);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), length);
        if (crc != BigEndian(reinterpret_cast<const unsigned char*>(data.data()) + length)) continue;
        std::string decoded;
        const TDecoded outcome =
            Decode(type, std::string_view(data).substr(keywordLength, length - keywordLength), maxText, decoded);
        if (outcome == TDecoded::TooLong) return tooLong;
        if (outcome == TDecoded::Damaged) continue;
        if (text) return std::string("the picture holds more than one text ") + keyword;
        text = std::move(decoded);
    }
}

} // namespace

std::string FindPngText(TInputFile& file, const char* keyword, size_t maxText, std::optional<std::string>& text)
{
    text.reset();
    std::string error = Find(file, keyword, maxText, text);
    if (!error.empty()) text.reset();
    return error;
}
