// surface3d-render: draws the surface from the control panel's field texts
// without the windows, into a PNG file, or evaluates the formula at a point.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"
#include "formula/hint.h"
#include "base/float_fault.h"
#include "base/float_state.h"
#include "base/printable.h"
#include "cli/progress_bar.h"
#include "animation/animation_file.h"
#include "document/data_file.h"
#include "document/hints.h"
#include "document/options.h"
#include "document/render.h"
#include "export/picture_file.h"
#include "export/picture_settings.h"
#include "document/settings_file.h"
#include "document/transparent_picture.h"
#include "framing/fit.h"
#include "framing/outside.h"
#include "framing/proportion.h"
#include "framing/view_warnings.h"
#include "plot/render_pass.h"
#include "raster/draw.h"
#include "raster/png_file.h"

namespace {

// The exit status tells a script what went wrong: 1 for an error reported in the program's text, 2
// for a floating-point fault, 64 for a command line that cannot be used.
constexpr int ExitError = 1, ExitFault = 2, ExitUsage = 64;
constexpr const char* Hint = "surface3d-render: try 'surface3d-render --help'";

// Prints "  NAMES  TEXT" with TEXT wrapped into lines of at most 79
// characters under its own column, as help2man reads it.
void PrintEntry(const std::string& names, const std::string& text)
{
    constexpr size_t Column = 26, Width = 79;
    std::string out = "  " + names;
    // The text starts in its column, on a line of its own when the names reach into it.
    out += out.size() + 2 <= Column ? std::string(Column - out.size(), ' ') : "\n" + std::string(Column, ' ');
    size_t used = Column;
    // Wraps greedily, with `used` as the column reached so far. The tests against Column keep a
    // blank or a line break from going before the first word of a line, so a word wider than the
    // column is printed whole instead of being split.
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        const size_t length = end - i;
        if (used > Column && used + 1 + length > Width) {
            out += "\n" + std::string(Column, ' ');
            used = Column;
        } else if (used > Column) {
            out += ' ';
            ++used;
        }
        out += text.substr(i, length);
        used += length;
        i = end + 1;
    }
    std::printf("%s\n", out.c_str());
}

void PrintHelp()
{
    std::printf("Usage: surface3d-render [OPTIONS] -o FILE.png\n"
                "  or:  surface3d-render [OPTIONS] --animate WHAT=FROM..TO --frames N -o FILE.webp\n"
                "  or:  surface3d-render [OPTIONS] --write-settings FILE.json\n"
                "  or:  surface3d-render [OPTIONS] --eval X Y\n\n"
                "Draws z = f(x, y) as a lit, flat-shaded surface in central perspective into a picture file:\n"
                "exactly what the Start button of surface3d draws for the same field texts.\n"
                "The windows open a settings file or a picture given to them: surface3d [FILE].\n\n"
                "Options:\n"
                "The options named after a control-panel field take its text and read it as the panel does.\n");
    const TFieldTexts defaults = DefaultFieldTexts();
    for (const TOption& o : Options()) {
        // Four blanks stand in for "-x, " so that the long names line up whether or not an option
        // has a letter.
        std::string names = (o.Short ? std::string("-") + o.Short + ", " : std::string("    ")) + "--" + o.Name;
        if (o.Value) names += std::string(" ") + o.Value;
        std::string text = o.Help;
        if (o.Field) {
            // EditY2 has no fixed default to print, since Perform works it out from the rest of
            // the window when nobody gives it.
            const std::string value = o.Field == TField::EditY2 ? "computed" : "'" + Text(defaults, *o.Field) + "'";
            text += std::string("; panel: ") + o.Label + "; default " + value;
        } else if (o.Label) {
            text += std::string("; ") + o.Label;
        }
        PrintEntry(names, text);
    }
    PrintEntry("    --fit", "before drawing, set --x1, --x2 and --y1 (--y2 follows) so that everything drawn fits the "
                            "picture with a small margin, at the angles given; when the eye is inside or too near "
                            "the box around the surface, first move it out along its direction (--dist; not with "
                            "--projection parallel, whose eye is at infinity); the window's key F");
    PrintEntry("    --settings FILE", "the settings to start from: a settings file, or a PNG, SVG or PDF that surface3d "
                                      "drew (the options given beside it override it, in any order)");
    PrintEntry("    --write-settings FILE", "write the settings in effect into FILE (JSON), with or without -o");
    PrintEntry("-o, --output FILE", "the picture file to draw into: PNG, or SVG or PDF by its extension; each keeps "
                                    "the settings that drew it; '-' for a PNG on standard output");
    PrintEntry("    --animate WHAT=FROM..TO", "draw an animation: WHAT (alfa, beta, light-alfa, light-beta, dist or a "
                                            "--param's name) goes from FROM to TO over the frames; repeat to move "
                                            "several together; -o then names an animated WebP (lossless), an "
                                            "animated GIF or PNG frames (a name with %d, as frame%03d.png)");
    PrintEntry("    --frames N", "the frames of the animation, 1 to 10000; the first draws FROM, the last TO");
    PrintEntry("    --fps F", "frames a second of the animation, default 25");
    PrintEntry("    --eval X Y", "print f(X, Y) instead of drawing");
    PrintEntry("-h, --help", "this list");
    PrintEntry("    --version", "the program's version");
    std::printf("\nA picture that shows nothing, or only a sliver, of its surface is written all the same, with a\n"
                "warning. An error prints the program's own text, then hints in English where there are any.\n");
    std::printf("\nWhile a pass runs longer than half a second, a bar on stderr shows its progress and the time\n"
                "left, when stderr is a terminal.\n");
}

// The message may quote what was typed: printable, it stays one line.
int Usage(const std::string& message)
{
    std::fprintf(stderr, "surface3d-render: %s\n%s\n", Printable(message).c_str(), Hint);
    return ExitUsage;
}

// Prints the text as it stands, then one line for each hint, and hands the code back so that a
// caller can report and return in one statement.
int Error(const std::string& text, int code, const std::vector<std::string>& hints = {})
{
    std::fprintf(stderr, "surface3d-render: %s\n", text.c_str());
    for (const std::string& hint : hints) std::fprintf(stderr, "surface3d-render: hint: %s\n", hint.c_str());
    return code;
}

std::vector<std::string> Hinted(const std::string& hint)
{
    if (hint.empty()) return {};
    return {hint};
}

// Evaluates the formula at one point without an image. Each step reports through err, which is
// tested before the next step uses the result. The parameters must be read before compiling,
// because the formula may name them. The value goes to stdout and every message to stderr, so a
// script can read the number alone.
int EvalAt(const TDocument& doc, const std::string& xs, const std::string& ys)
{
    const TFieldTexts& texts = doc.Fields;
    const TFloatState state; // the point's coordinates are rounded here
    long double x, y;
    if (!ReadNumber(xs, x) || !ReadNumber(ys, y)) return Usage("--eval takes two decimal numbers");
    TDraw3D plot{};
    std::vector<TParameter> parameters;
    std::string err = ParameterValues(doc.Options.Parameters, parameters);
    if (!err.empty()) return Error(err, ExitError);
    TPostfix program = CompilePostfix(plot, Text(texts, TField::EditRov), err, parameters);
    if (!err.empty()) return Error(err, ExitError, Hinted(FormulaHint(Text(texts, TField::EditRov), err, parameters)));
    plot.X = Store(x);
    plot.Y = Store(y);
    double z = EvaluatePostfix(plot, program, err);
    if (!err.empty()) return Error(err, ExitError, Hinted(FormulaHint(Text(texts, TField::EditRov), err, parameters)));
    // Seventeen significant digits are enough to read back the same double; 0.1 is printed as
    // 0.10000000000000001.
    std::printf("%.17g\n", z);
    return 0;
}

// Draws one picture and writes it, by one of two paths. For a format other than PNG,
// WriteVectorPicture draws and writes in one call; for PNG the surface is drawn into plot first
// and encoded afterwards. On both paths the bar is cleared before anything is printed, and the
// warnings about what the picture shows wait until the file has been written.
int Render(const TDocument& doc, const std::string& out, TPictureFormat format)
{
    TPassPlatform platform;
    TProgressBar progress(STDERR_FILENO);
    platform.Progress = std::ref(progress);
    // The picture keeps the settings that drew it, so that opening it
    // restores them; once it is drawn, the warning says when it cannot.
    TResult<std::string> settings = SettingsText(doc);
    const auto warn = [&] {
        if (!settings)
            std::fprintf(stderr, "surface3d-render: warning: the picture does not keep its settings: %s\n",
                         settings.Reason().c_str());
    };
    // Once the picture is drawn: what it shows is what these settings ask.
    const std::vector<std::string> settingsWarnings = SettingsWarnings(doc.Fields);
    const auto warnSettings = [&] {
        for (const std::string& warning : settingsWarnings)
            std::fprintf(stderr, "surface3d-render: warning: %s\n", warning.c_str());
    };
    // What a picture hides without a word, once it is written.
    const auto warnView = [&](const TDraw3D& plot, const TPassRecord& record) {
        if (SurfaceOutside(plot, record)) std::fprintf(stderr, "surface3d-render: warning: %s\n", OutsideWarning);
        for (const TViewWarning* warning : ViewWarnings(plot, record, doc))
            std::fprintf(stderr, "surface3d-render: warning: %s\n", warning->Warning);
        // Odd settings already say why the ground looks wrong.
        if (settingsWarnings.empty() && OutOfProportion(record))
            std::fprintf(stderr, "surface3d-render: hint: %s\n", ProportionHint);
    };
    if (format != TPictureFormat::Png) {
        // Only SVG and PDF fill in a plot and a record here. Any other format passes a null plot
        // and leaves the record unset, so warnView, which needs both, is skipped for it.
        const bool picture = format == TPictureFormat::Svg || format == TPictureFormat::Pdf;
        TDraw3D shapesPlot{};
        TPassRecord shapesRecord;
        if (picture) platform.Record = &shapesRecord;
        const TResult<TPassOutcome> drawn = WriteVectorPicture(format, doc, settings ? *settings : std::string(), out,
                                                               platform, picture ? &shapesPlot : nullptr);
        progress.Clear();
        // Two kinds of failure arrive here: a pass that ended without drawing carries its text in
        // Err, while a failed result carries a Reason. The first returns before the settings
        // warning, as there is no picture for it to speak of.
        if (drawn && drawn->End != TPassEnd::Drawn) return Error(drawn->Err, ExitError);
        warn();
        if (!drawn) return Error(drawn.Reason(), ExitError);
        warnSettings();
        for (const std::string& warning : FormatWarnings(format, doc))
            std::fprintf(stderr, "surface3d-render: warning: %s\n", warning.c_str());
        if (picture) warnView(shapesPlot, shapesRecord);
        return 0;
    }
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TPassRecord record;
    platform.Record = &record;
    TPassOutcome outcome;
    std::vector<uint8_t> alpha; // with a transparent background
    // Caught here and not left to main because FaultHints needs the document and the plot as the
    // fault left it, and both are gone once this function unwinds.
    try {
        outcome = doc.Options.Transparent ? RenderTransparent(plot, doc, platform, alpha)
                                          : RenderDocument(plot, doc, platform);
    } catch (const FloatFault& fault) {
        progress.Clear();
        return Error(std::string(fault.what()) + ".", ExitFault, FaultHints(doc, fault, plot));
    }
    if (outcome.End != TPassEnd::Drawn) {
        progress.Clear();
        return Error(outcome.Err, ExitError, PassHints(doc, outcome, plot));
    }
    // Settings that could not be put into text do not stop the picture: the list stays empty, the
    // warning is printed, and the PNG is written without them. On success the text is moved out,
    // so settings must not be read for its content after this.
    std::vector<TPngText> texts;
    if (settings)
        texts.push_back({SettingsPngKeyword, std::move(*settings)});
    else {
        progress.Clear();
        warn();
    }
    progress.Writing();
    // Must start out as success, since the standard output branch assigns it only on failure. That
    // branch turns the encoder's failure into the same result type as WritePng, so one test below
    // serves both.
    TResult<> written;
    if (out == "-") {
        if (const std::optional<TWriteFailure> failure = EncodePng(plot.Image, STDOUT_FILENO, texts, alpha))
            written = CannotWrite("standard output", *failure);
    } else
        written = WritePng(plot.Image, out, texts, alpha);
    progress.Clear();
    if (!written) return Error(written.Reason(), ExitError);
    warnSettings();
    warnView(plot, record);
    return 0;
}

// Both callbacks refer to the local bar, so it has to outlive the WriteAnimation call. The
// outcome's Fault flag picks the exit status, which keeps a floating-point fault apart from other
// errors as it is for a picture.
int Animate(const TDocument& doc, const TAnimation& animation, const std::string& out)
{
    TProgressBar progress(STDERR_FILENO);
    TAnimationPlatform platform;
    platform.Progress = std::ref(progress);
    platform.Writing = [&] { progress.Writing(); };
    const TAnimationOutcome outcome = WriteAnimation(doc, animation, out, platform);
    progress.Clear();
    if (!outcome.Err.empty()) return Error(outcome.Err, outcome.Fault ? ExitFault : ExitError);
    return 0;
}

// What the command line asks for beyond the options of the table.
struct TCommandLine {
    // Kept as typed: EvalX and EvalY become numbers only in EvalAt, after the settings and options
    // have been read. An empty Out or SettingsOut means that no such file was asked for.
    std::string Out, EvalX, EvalY, SettingsIn, SettingsOut;
    bool Eval = false, Fit = false;
    // The options are applied after the settings file, whatever their order.
    std::vector<std::pair<const TOption*, std::string>> Given;
    std::vector<TParameterText> Parameters; // those of Given
    std::vector<std::string> Animate;       // WHAT=FROM..TO, read once the document is known
    // Zero means that --frames was not given, which Run compares with whether Animate is empty.
    int32_t Frames = 0;
    double Fps = 25;

};

// The document the command line describes, drawn, evaluated or written as it asks.
int Perform(const TCommandLine& cl)
{
    TDocument doc;
    // Tells whether the top edge is settled. A key in the settings file, an option or a successful
    // --fit sets it; otherwise the edge is computed further down and replaces the text in the
    // document.
    bool y2Given = false;
    const std::string& out = cl.Out;
    if (cl.Eval && (!out.empty() || !cl.SettingsOut.empty())) return Usage("give either -o FILE.png or --eval X Y");
    if (!cl.Eval && out.empty() && cl.SettingsOut.empty()) return Usage("give either -o FILE.png or --eval X Y");
    if (!cl.SettingsIn.empty()) {
        TResult<TSettingsRead> read = ReadSettingsOrPicture(cl.SettingsIn);
        if (!read) return Error(read.Reason(), ExitError);
        for (const std::string& warning : read->Warnings)
            std::fprintf(stderr, "surface3d-render: warning: %s\n", warning.c_str());
        doc = std::move(read->Doc);
        // The top edge a file holds is kept as it stands, as if given.
        for (const std::string& key : read->Keys)
            y2Given |= FindOption(key)->Field == TField::EditY2;
    }
    // A parameter of the command line takes the place of the file's of the same name.
    for (const TParameterText& given : cl.Parameters)
        std::erase_if(doc.Options.Parameters,
                      [&](const TParameterText& p) { return SameParameterName(p.Name, given.Name); });
    // Run has already read these options into a scratch document to check them. Reading them again
    // over the file's values is what lets the command line override the file.
    for (const auto& [option, text] : cl.Given) {
        // A file's surfaces and the command line's together may be too many.
        if (std::string err = option->Read(doc, *option, text); !err.empty()) return Usage(err);
        y2Given |= option->Field == TField::EditY2;
    }
    // Evaluation needs only the formula and the parameters, so it leaves before data, framing and
    // file names are looked at.
    if (cl.Eval) return EvalAt(doc, cl.EvalX, cl.EvalY);
    TAnimation animation;
    for (const std::string& text : cl.Animate)
        if (std::string err = ReadAnimated(text, doc, animation.Animated); !err.empty()) return Usage(err);
    animation.Frames = cl.Frames;
    animation.Fps = cl.Fps;
    const bool animated = !animation.Animated.empty();
    if (animated && doc.Options.Transparent)
        return Usage("--background transparent is for pictures: an animation's frames need a background");
    if (animated && !out.empty() && !AnimationFormatOf(out))
        return Usage("cannot animate into '" + out + "': an animation's file name ends in " + AnimationNames);
    // An empty name may give no format here. That does not matter, because the function returns on
    // an empty name before the format is dereferenced; for a picture with a name, the test below
    // makes sure there is one.
    const std::optional<TPictureFormat> format = PictureFormatOf(out);
    if (!animated && !out.empty() && !format)
        return Usage("cannot write '" + out + "': a picture's file name ends in " + PictureExtensions);
    if (!doc.Data.empty()) {
        std::string warning;
        if (std::string err = LoadData(doc, warning); !err.empty()) return Error(err, ExitError);
        if (!warning.empty()) std::fprintf(stderr, "surface3d-render: warning: %s\n", warning.c_str());
    }
    if (cl.Fit) {
        // What cannot be framed is drawn as given, so that the pass says why.
        if (const TResult<TFraming> framing = FitWindow(doc)) {
            ApplyFraming(doc, *framing);
            // Without this the block below would compute the top edge again and overwrite the one
            // the framing chose.
            y2Given = true;
        }
    }
    if (!y2Given) {
        // The top edge in the picture's proportions, as the panel shows it.
        if (const std::optional<TTopEdge> edge = TopEdge(doc.Fields, doc.Width, doc.Height))
            Text(doc.Fields, TField::EditY2) = edge->Text;
    }
    // Written after framing and the top edge, so the file holds the window really used, and before
    // drawing, so it is there even when the drawing fails.
    if (!cl.SettingsOut.empty())
        if (const TResult<> written = WriteSettingsFile(doc, cl.SettingsOut); !written)
            return Error(written.Reason(), ExitError);
    if (out.empty()) return 0;
    return animated ? Animate(doc, animation, out) : Render(doc, out, *format);
}


// Turns the arguments into a TCommandLine and passes it to Perform. Options that concern the
// program itself are matched by name; the rest are looked up in the option table. The first bad
// argument ends the run, and --help or --version ends it at once without looking at what follows.
int Run(int argc, char** argv)
{
    TCommandLine cl;
    TDocument checked; // the command line's options alone
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        bool hasValue = false;
        // Splits at the first equals sign only, so "--animate=alfa=0..90" gives the name
        // "--animate" and the value "alfa=0..90". Arguments with a single dash are not split.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Takes the value attached with an equals sign, or else the following argument, moving i
        // past it so that the loop does not read it as an option. A value may begin with a dash,
        // which negative numbers and formulas need. It returns false only at the end of the
        // arguments; an attached empty value counts as given.
        auto next = [&](std::string& into) {
            if (hasValue) return into = value, true;
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            PrintHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("surface3d-render %s\n", SURFACE3D_VERSION);
            return 0;
        }
        if (arg == "--eval") {
            // Both numbers must be separate arguments. In "surface3d-render --eval 1 2", i is 1
            // and argc is 4, so i + 2 = 3 is just in range.
            if (hasValue || i + 2 >= argc) return Usage("--eval takes X and Y");
            cl.EvalX = argv[++i];
            cl.EvalY = argv[++i];
            cl.Eval = true;
            continue;
        }
        // With a value attached it is not accepted here and goes on to the table lookup.
        if (arg == "--fit" && !hasValue) {
            cl.Fit = true;
            continue;
        }
        if (arg == "--animate") {
            std::string text;
            if (!next(text)) return Usage("--animate takes WHAT=FROM..TO");
            // Each --animate adds a movement, whereas a repeated --frames, --fps or -o replaces
            // the earlier one.
            cl.Animate.push_back(text);
            continue;
        }
        if (arg == "--frames") {
            std::string text;
            // A missing value is passed on as an empty text, so that ReadFrames words the message
            // for both cases.
            if (!next(text)) text.clear();
            if (std::string err = ReadFrames(text, cl.Frames); !err.empty()) return Usage(err);
            continue;
        }
        if (arg == "--fps") {
            std::string text;
            if (!next(text)) text.clear();
            if (std::string err = ReadFps(text, cl.Fps); !err.empty()) return Usage(err);
            continue;
        }
        if (arg == "-o" || arg == "--output") {
            if (!next(cl.Out)) return Usage("-o takes a file name");
            continue;
        }
        if (arg == "--settings") {
            if (!next(cl.SettingsIn)) return Usage("--settings takes a file name");
            continue;
        }
        if (arg == "--write-settings") {
            if (!next(cl.SettingsOut)) return Usage("--write-settings takes a file name");
            continue;
        }
        // A short option must be exactly a dash and one letter. Something longer, such as a letter
        // with its value attached, finds no option and is refused as unknown.
        const TOption* option = nullptr;
        if (arg.rfind("--", 0) == 0)
            option = FindOption(std::string_view(arg).substr(2));
        else if (arg.size() == 2 && arg[0] == '-')
            option = FindOption(arg[1]);
        if (!option || (option->Kind == TOptionKind::Flag && hasValue)) return Usage("unknown option '" + arg + "'");
        // A flag has no value on the command line, but its reader still takes a text, so it is
        // given "true".
        std::string text = "true";
        if (option->Kind != TOptionKind::Flag && !next(text))
            return Usage(option->Kind == TOptionKind::Text ? arg + " takes a text" : MissingValueText(*option));
        // Checked here, so that a wrong command line is told before any file is read; in
        // order, for an option may set what one before it gave (--surface-color).
        if (std::string err = option->Read(checked, *option, text); !err.empty()) return Usage(err);
        // Keeps the order of the command line, which Perform relies on when it applies the options
        // again. Only a pointer to the table entry is stored, so the entry has to outlive cl.
        cl.Given.emplace_back(option, text);
    }
    // Taken once all options are read, so that Perform can remove the settings file's parameters
    // of the same names before it adds these.
    cl.Parameters = checked.Options.Parameters;
    // Either both are given or neither. With --animate alone the test is false != true, with
    // --frames alone true != false, and both are refused. It depends on ReadFrames not accepting
    // 0, in line with the range in the help.
    if (cl.Animate.empty() != (cl.Frames == 0)) return Usage("--animate and --frames go together");
    if (!cl.Animate.empty() && cl.Eval) return Usage("--eval draws no animation");
    return Perform(cl);
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails with EFBIG, which is reported
    // and leaves no half-written file, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The last stop for faults that Render does not catch itself, such as those thrown during
    // --eval or --fit. Unwinding destroys a progress bar on the way, so its line is erased before
    // the message is printed.
    try {
        return Run(argc, argv);
    } catch (const FloatFault& fault) {
        return Error(std::string(fault.what()) + ".", ExitFault);
    }
}
