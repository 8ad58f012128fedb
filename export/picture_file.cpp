#include "export/picture_file.h"

#include <algorithm>
#include <filesystem>

#include "base/float_state.h"
#include "document/render.h"
#include "export/vector_files.h"
#include "overlay/axes.h"
#include "raster/draw.h"

std::optional<TPictureFormat> PictureFormatOf(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (extension.empty() || extension == ".png") return TPictureFormat::Png;
    if (extension == ".svg") return TPictureFormat::Svg;
    if (extension == ".pdf") return TPictureFormat::Pdf;
    return std::nullopt;
}

std::string WriteVectorPicture(TPictureFormat format, const TDocument& doc, const std::string& settings,
                               const std::string& path, TPassOutcome& outcome, const TPassPlatform& platform)
{
    const TFloatState state; // the shapes' coordinates are computed here
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TVectorPicture picture;
    picture.SetBackground(doc.Options.Background);
    TPassPlatform own = platform;
    own.Drawn = picture.Collector();
    TPassRecord record; // the heights the axes box needs
    own.Record = &record;
    // The surface alone: the overlays come as shapes, and the edges are
    // smooth at any size without drawing the picture larger.
    TDocument surface = doc;
    surface.Options.Axes = false;
    surface.Options.Smooth = 1;
    surface.Options.HideColorScale = true;
    std::optional<THeightRange> colourRange;
    outcome = RenderDocument(plot, surface, own, nullptr, &colourRange);
    if (outcome.End != TPassEnd::Drawn) return "";
    if (doc.Options.Palette && colourRange && !doc.Options.HideColorScale)
        picture.SetColorScale(THeightColours(*doc.Options.Palette, *colourRange));
    const TAxesBox box = AxesBoxOf(record);
    const TAxesBox* axes = doc.Options.Axes ? &box : nullptr;
    return format == TPictureFormat::Pdf ? WritePdf(picture, plot, axes, settings, path)
                                         : WriteSvg(picture, plot, axes, settings, path);
}
