/*
 * Chooses a picture format from a file name and writes a document as a vector or mesh file. The
 * vector path renders the surface alone with a collector hooked into the pass, then adds titles,
 * floor lines, colour scale and axes to the collected shapes, using the heights and colour range
 * that pass produced. Mesh formats branch off before any of this. PNG is only recognised here:
 * WriteVectorPicture must not be given it, since it would come out as SVG.
 */
#include "export/picture_file.h"

#include <algorithm>
#include <filesystem>

#include "base/float_state.h"
#include "document/render.h"
#include "export/mesh_files.h"
#include "raster/replace_file.h"
#include "export/solid.h"
#include "export/vector_files.h"
#include "overlay/axes.h"
#include "overlay/floor_lines.h"
#include "raster/draw.h"

std::optional<TPictureFormat> PictureFormatOf(const std::string& path)
{
    // The extension runs from the last dot and keeps it: "a.b.SVG" gives ".SVG". A file named just
    // ".png" has none and so means PNG, while "plot." gives "." and matches no format.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (extension.empty() || extension == ".png") return TPictureFormat::Png;
    if (extension == ".svg") return TPictureFormat::Svg;
    if (extension == ".pdf") return TPictureFormat::Pdf;
    if (extension == ".stl") return TPictureFormat::Stl;
    if (extension == ".obj") return TPictureFormat::Obj;
    if (extension == ".glb") return TPictureFormat::Glb;
    return std::nullopt;
}

std::vector<std::string> FormatWarnings(TPictureFormat format, const TDocument& doc)
{
    if (format == TPictureFormat::Png || doc.Options.Smooth == 1) return {};
    const char* name = format == TPictureFormat::Svg ? "an SVG" : format == TPictureFormat::Pdf ? "a PDF" : "a 3D";
    return {"--smooth " + std::to_string(doc.Options.Smooth) + " does nothing in " + name
            + " file: its shapes keep their edges smooth at any size; only a PNG is drawn larger and averaged"};
}

namespace {

TResult<TPassOutcome> WriteMeshFile(TPictureFormat format, const TDocument& doc, const std::string& path,
                                    const TPassPlatform& platform)
{
    TPassOutcome outcome;
    std::optional<TMesh> mesh = MeshOf(doc, outcome, platform);
    // Without a mesh the outcome MeshOf filled in is the answer: a result that holds a value,
    // whose End the caller must check.
    if (!mesh) return outcome;
    if (doc.Solid) {
        // Tested before anything is written, so a picture with no surface or with two is refused
        // with its count.
        if (mesh->Surfaces.size() != 1)
            return CannotWrite(path, {0, "--solid closes one surface, and the picture has "
                                             + std::to_string(mesh->Surfaces.size())});
        if (const TResult<> closed = CloseSolid(mesh->Surfaces[0], *doc.Solid, mesh->Step); !closed)
            return CannotWrite(path, {0, "cannot close the surface into a solid: " + closed.Reason()});
    }
    // Whatever is neither Stl nor Obj is written as GLB, so only mesh formats may be passed in.
    const TResult<> written = format == TPictureFormat::Stl   ? WriteStl(*mesh, path)
                              : format == TPictureFormat::Obj ? WriteObj(*mesh, path)
                                                              : WriteGlb(*mesh, path);
    if (!written) return Failure(written.Reason());
    return outcome;
}

} // namespace

TResult<TPassOutcome> WriteVectorPicture(TPictureFormat format, const TDocument& doc, const std::string& settings,
                                         const std::string& path, const TPassPlatform& platform, TDraw3D* drawn)
{
    if (format == TPictureFormat::Stl || format == TPictureFormat::Obj || format == TPictureFormat::Glb)
        return WriteMeshFile(format, doc, path, platform);
    const TFloatState state; // the shapes' coordinates are computed here
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TVectorPicture picture;
    picture.SetBackground(doc.Options.Transparent ? std::nullopt : std::optional<TColor>(doc.Options.Background));
    picture.SetClipBorder(doc.Options.ClipBorder);
    // A copy, so the caller's platform keeps its own Drawn, which this pass replaces with the
    // collector.
    TPassPlatform own = platform;
    own.Drawn = picture.Collector();
    TPassRecord kept; // the heights the axes box needs
    // Floor lines and the axes box read the record after the pass, so one must exist even when the
    // caller sets none.
    TPassRecord& record = platform.Record ? *platform.Record : kept;
    own.Record = &record;
    // The surface alone: the overlays come as shapes, and the edges are
    // smooth at any size without drawing the picture larger.
    TDocument surface = doc;
    surface.Options.Axes = false;
    surface.Options.Smooth = 1;
    surface.Options.HideColorScale = true;
    surface.Options.Titles = {};
    std::optional<THeightRange> colourRange;
    TSurfaceLines lines;
    const TPassOutcome outcome = RenderDocument(plot, surface, own, nullptr, &colourRange, &lines);
    if (outcome.End != TPassEnd::Drawn) return outcome;
    picture.SetLines(lines);
    picture.SetTitles(doc.Options.Titles);
    // The options are captured by reference, which holds because doc outlives picture.
    if (doc.Options.ContoursFloor)
        picture.SetFloor(record.ZMin, [&options = doc.Options, colourRange](double level) {
            return FloorLineColor(options, colourRange, level);
        });
    // Asks doc, not surface, whose HideColorScale was forced to true above.
    if (doc.Options.Palette && colourRange && !doc.Options.HideColorScale)
        picture.SetColorScale(THeightColours(*doc.Options.Palette, *colourRange));
    const TAxesBox box = AxesBoxOf(record);
    const TAxesBox* axes = doc.Options.Axes ? &box : nullptr;
    const TResult<> written = format == TPictureFormat::Pdf ? WritePdf(picture, plot, axes, settings, path)
                                                            : WriteSvg(picture, plot, axes, settings, path);
    if (!written) return Failure(written.Reason());
    // Moved only once the writer has read plot; every earlier return leaves *drawn as it was.
    if (drawn) *drawn = std::move(plot);
    return outcome;
}
