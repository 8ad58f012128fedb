// Settings files and pictures built to hurt, each made here in a few lines:
// every reader stops at its stated limit with a message that names the file
// and the limit, or reads what it should; a pipe or a FIFO reads as a file
// does; settings at the limit are written so that they read back, and past
// it are not written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "document/options.h"
#include "export/pdf_subject.h"
#include "export/picture_file.h"
#include "export/picture_settings.h"
#include "pdf_rewrite.h"
#include "raster/draw.h"
#include "raster/png_file.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

const std::string Settings = R"({"format": "surface3d settings", "version": "1.0", "alfa": "45"})";

std::string BigEndian(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string Deflated(const std::string& bytes)
{
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

// A chunk whose length field says length (its data's by default).
std::string Chunk(const std::string& type, const std::string& data, int64_t length = -1)
{
    const std::string typed = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return BigEndian(static_cast<uint32_t>(length < 0 ? data.size() : length)) + typed +
           BigEndian(static_cast<uint32_t>(crc));
}

// A 1 by 1 PNG header, then the chunks as given (the pixels are never read).
std::string Png(const std::string& chunks)
{
    const std::string header = BigEndian(1) + BigEndian(1) + std::string("\x08\x02\0\0\0", 5);
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + chunks;
}

// A PDF of the objects numbered from 1, with a classic cross-reference.
std::string Pdf(const std::vector<std::string>& objects, const std::string& trailer)
{
    std::string pdf = "%PDF-1.4\n", xref = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t i = 0; i < objects.size(); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        xref += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t at = pdf.size();
    return pdf + xref + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer +
           " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

// A PDF whose cross-reference is a stream (entries of the widths given, the
// data as given) and whose object 2, the document information, stands in
// the object stream 3, of the bytes given.
std::string PdfWithStreams(const std::string& objectStream, const std::string& widths, const std::string& entries)
{
    std::string pdf = "%PDF-1.5\n";
    const size_t catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const size_t stream = pdf.size();
    const std::string packed = Deflated(objectStream);
    pdf += "3 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
           " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    const auto row = [](char type, size_t field, int last) {
        return std::string(1, type) + BigEndian(static_cast<uint32_t>(field)) + std::string(1, static_cast<char>(last));
    };
    const std::string rows = entries.empty() ? row(0, 0, 0) + row(1, catalog, 0) + row(2, 3, 0) + row(1, stream, 0) +
                                                   row(1, xref, 0)
                                             : entries;
    const std::string data = Deflated(rows);
    pdf += "4 0 obj\n<< /Type /XRef /Size 5 /W [" + widths + "] /Root 1 0 R /Info 2 0 R /Filter /FlateDecode /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The settings as a PDF string: UTF-16 in hex, as cairo writes it.
std::string PdfText(const std::string& ascii)
{
    std::string hex = "<FEFF";
    for (const char c : ascii) {
        char unit[5];
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned char>(c));
        hex += unit;
    }
    return hex + ">";
}

// A file of count keys, the unknown ones named by three letters each.
std::string Keys(size_t count)
{
    std::string json = R"({"format":"surface3d settings","version":"1.0","alfa":"45")";
    const auto letter = [](size_t i) { return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 52]; };
    for (size_t i = 4; i <= count; ++i) json += std::string(",\"") + letter(i / 2704) + letter(i / 52) + letter(i) + "\":0";
    return json + "}";
}

std::string VersionFile(const std::string& version)
{
    return R"({"format": "surface3d settings", "version": ")" + version + R"(", "alfa": "45"})";
}

class HostileSettings : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-hostile-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // A small picture of doc drawn into name, keeping the settings of kept.
    std::string Draw(const TDocument& doc, const std::string& name, const TDocument* kept = nullptr) const
    {
        const TResult<std::string> settings = SettingsText(kept ? *kept : doc);
        EXPECT_EQ(settings.Reason(), "");
        if (PictureFormatOf(name) == TPictureFormat::Png) {
            TDraw3D plot{};
            SetupImage(plot, 4, 3);
            EXPECT_EQ(WritePng(plot.Image, Path(name), {{SettingsPngKeyword, *settings}}).Reason(), "");
        } else {
            const TResult<TPassOutcome> drawn = WriteVectorPicture(*PictureFormatOf(name), doc, *settings, Path(name));
            EXPECT_EQ(drawn.Reason(), "");
            EXPECT_EQ(drawn->End, TPassEnd::Drawn) << drawn->Err.substr(0, 80);
        }
        return Path(name);
    }
};

TDocument Small()
{
    TDocument doc;
    Text(doc.Fields, TField::EditAlfa) = "45";
    Text(doc.Fields, TField::EditSegmX) = "4";
    Text(doc.Fields, TField::EditSegmY) = "4";
    doc.Width = 40;
    doc.Height = 30;
    return doc;
}

} // namespace

// Each refused at its limit, with the cause that names it, or read ("").
TEST_F(HostileSettings, EachStopsAtItsLimit)
{
    const std::string ours = std::string("surface3d") + '\0';
    const std::string tooLong = "the text surface3d is longer than 1 MiB";
    const std::string inflated = "finding its settings inflates more than 256 KiB of its streams";
    const std::string badVersion = "\"version\" is not a text such as \"1.0\"";
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Cause;
    } cases[] = {
        // A PNG's settings chunk says 2^31 - 1 bytes, in a file of 160.
        {"huge chunk.png", Png(BigEndian(0x7FFFFFFF) + "iTXt" + ours + std::string(2, '\0') + Settings), tooLong},
        {"text inflating to 2 MiB.png",
         Png(Chunk("iTXt", ours + std::string("\x01\0\0\0", 4) + Deflated(std::string(2 << 20, ' ')))), tooLong},
        {"another chunk of 20 MiB.png", Png(BigEndian(20 << 20) + "zzZz"),
         "its pixels do not start within its first 16 MiB, where its texts stand"},
        {"compressed text.png",
         Png(Chunk("iTXt", ours + std::string("\x01\0\0\0", 4) + Deflated(Settings)) + Chunk("IDAT", "")), ""},
        {"plain text.png", Png(Chunk("tEXt", ours + Settings) + Chunk("IDAT", "")), ""},
        // A PDF's document information in an object stream that inflates to 8 MiB.
        {"object stream.pdf", PdfWithStreams("2 0 << /Subject (x) >>" + std::string(8 << 20, ' '), "1 4 1", ""),
         inflated},
        {"a million entries.pdf", PdfWithStreams("", "1 1 0", std::string(1 << 20, '\1') + std::string(1 << 20, '\0')),
         inflated},
        {"object stream read.pdf", PdfWithStreams("2 0 << /Subject " + PdfText(Settings) + " >>", "1 4 1", ""), ""},
        {"document information of 100,000 parts.pdf",
         Pdf({"<< /Type /Catalog >>", "<< /Subject " + PdfText(Settings) + " /K [" + [] {
                  std::string many;
                  for (int i = 0; i < 100000; ++i) many += "1 ";
                  return many;
              }() + "] >>"},
             "/Root 1 0 R /Info 2 0 R"),
         "its document information has more than 1024 parts"},
        {"subject elsewhere.pdf",
         Pdf({"<< /Type /Catalog >>", "<< /Subject 3 0 R >>", PdfText(Settings)}, "/Root 1 0 R /Info 2 0 R"), ""},
        // 110,000 unknown keys in under 1 MB; at the limit, a file reads.
        {"keys.json", Keys(110000), "not a settings file: more than 256 keys"},
        {"256 keys.json", Keys(256), ""},
        // Control characters through the version, and a sign.
        {"version with controls.json", VersionFile("2.\\r\\n\\u000b\\f0"), badVersion},
        {"version with a sign.json", VersionFile("1.-5"), badVersion},
        {"version with a blank.json", VersionFile("1. 0"), badVersion},
        {"version of ten digits.json", VersionFile("1.0000000000"), badVersion},
        {"later minor version.json", VersionFile("1.10"), ""},
        // JSON, a NUL byte and anything.
        {"nul.json", Settings + std::string("\0 {{{ anything", 14),
         "not a settings file: a NUL byte follows the JSON value"},
        {"blanks after.json", Settings + " \n\t\r\n", ""},
        // An SVG whose settings would end past 6 MiB into it.
        {"late metadata.svg", "<svg><!--" + std::string(6 << 20, ' ') + "--><metadata/></svg>",
         "its settings do not end within its first 6 MiB"},
    };
    for (const auto& c : cases) {
        const std::string path = Put(c.Name, c.Bytes);
        const TResult<TSettingsRead> read = ReadSettingsOrPicture(path);
        if (c.Cause.empty()) {
            EXPECT_EQ(read.Reason(), "") << c.Name;
            EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "45") << c.Name;
        } else {
            EXPECT_EQ(read.Reason(), "cannot open " + path + ": " + c.Cause) << c.Name;
        }
        fs::remove(path);
    }
}

// Every cause is printed escaped, whatever the file put into it.
TEST(SettingsFailure, CausesArePrintable)
{
    EXPECT_EQ(SettingsFailure("a\nb.json", "version 2.\r\n\v\f0").Reason,
              "cannot open a\\nb.json: version 2.\\r\\n\\x0b\\x0c0");
}

// A PDF of ours that another program rewrote, its objects compressed and
// its cross-reference a predicted stream, still opens.
TEST_F(HostileSettings, ARewrittenPdfOpens)
{
    const std::string pdf = Slurp(Draw(Small(), "p.pdf"));
    const std::string rewritten = RewriteWithObjectStreams(pdf);
    ASSERT_NE(rewritten.find("/ObjStm"), std::string::npos);
    ASSERT_NE(rewritten.find("/Predictor"), std::string::npos);
    const TResult<TSettingsRead> read = ReadSettingsOrPicture(Put("rewritten.pdf", rewritten));
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "45");
}

// A FIFO and a pipe are read once, as far as a file would be, in every
// format; one past the limit stops there.
TEST_F(HostileSettings, PipesAndFifosRead)
{
    std::signal(SIGPIPE, SIG_IGN); // a reader that stops early closes the pipe
    std::vector<std::pair<std::string, std::string>> files = {
        {"json", Settings}, {"png", Slurp(Draw(Small(), "p.png"))}, {"svg", Slurp(Draw(Small(), "p.svg"))},
        {"pdf", Slurp(Draw(Small(), "p.pdf"))}};
    files.emplace_back("too large", std::string(3 << 20, ' '));
    for (const bool fifo : {true, false})
        for (const auto& [name, bytes] : files) {
            int fds[2] = {-1, -1};
            std::string path = Path("fifo");
            if (fifo)
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            else {
                ASSERT_EQ(::pipe(fds), 0);
                path = "/dev/fd/" + std::to_string(fds[0]);
            }
            std::thread writer([&, data = bytes] {
                const int fd = fifo ? ::open(path.c_str(), O_WRONLY) : fds[1];
                for (size_t at = 0; at < data.size();) {
                    const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
                    if (n <= 0) break;
                    at += static_cast<size_t>(n);
                }
                ::close(fd);
            });
            const TResult<TSettingsRead> read = ReadSettingsOrPicture(path);
            if (!fifo) ::close(fds[0]);
            writer.join();
            fs::remove(Path("fifo"));
            if (name == "too large")
                EXPECT_EQ(read.Reason(), "cannot open " + path + ": larger than 1 MiB, too large for settings");
            else {
                EXPECT_EQ(read.Reason(), "") << name << (fifo ? " from a FIFO" : " from a pipe");
                EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "45") << name;
            }
        }
}

// Settings of exactly the limit write in every format and read back, their
// hidden surfaces of the characters each format writes longest; a byte more
// is not written, and says why.
TEST_F(HostileSettings, SettingsAtTheLimitReadBack)
{
    // U+10FFFF, which SVG and PDF keep as two escapes; '&', which SVG writes as five bytes.
    for (const char* unit : {"\xF4\x8F\xBF\xBF", "&", "x"}) {
        TDocument doc = Small();
        doc.Surfaces = {{"", SurfaceColor(1), true}};
        const size_t room = MaxSettingsBytes - SettingsText(doc)->size();
        std::string& formula = doc.Surfaces[0].Formula;
        while (formula.size() + std::strlen(unit) <= room) formula += unit;
        formula.append(room - formula.size(), 'x');
        ASSERT_EQ(SettingsText(doc)->size(), MaxSettingsBytes);
        for (const char* name : {"at.json", "at.png", "at.svg", "at.pdf"}) {
            // Hidden surfaces must still compile: the picture is drawn from a
            // small document and keeps the settings at the limit.
            const std::string path = std::string(name) == "at.json" ? Path(name) : Draw(Small(), name, &doc);
            if (path == Path("at.json")) {
                ASSERT_EQ(WriteSettingsFile(doc, path).Reason(), "");
            }
            const TResult<TSettingsRead> read = ReadSettingsOrPicture(path);
            ASSERT_EQ(read.Reason(), "") << name;
            EXPECT_EQ(read->Doc.Surfaces[0].Formula, formula) << name;
        }
        formula += "x";
        const TResult<std::string> past = SettingsText(doc);
        EXPECT_FALSE(past);
        EXPECT_EQ(past.Reason(), "the settings are longer than 1 MiB, more than a reader takes");
        EXPECT_EQ(WriteSettingsFile(doc, Path("past.json")).Reason(),
                  "cannot write " + Path("past.json") + ": the settings are longer than 1 MiB, more than a reader takes");
        EXPECT_FALSE(fs::exists(Path("past.json")));
    }
}
