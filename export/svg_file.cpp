/*
 * Builds the whole SVG in memory, head, settings, drawing and end tag, and only then hands it to
 * ReplaceFile to be written.
 */
#include "export/picture_settings.h"
#include "export/svg_canvas.h"
#include "export/vector_files.h"
#include "raster/replace_file.h"

TResult<> WriteSvg(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                   const std::string& settings, const std::string& path)
{
    std::string svg = SvgHead(plot.Image.Width, plot.Image.Height);
    // Goes in before anything is drawn, because ReadSettingsSvg accepts the settings only as the
    // root's first child element.
    if (!settings.empty()) svg += SvgMetadata(settings);
    svg += '\n';
    {
        TSvgCanvas canvas(svg);
        picture.Draw(canvas, plot, axes);
    }
    svg += "</svg>\n";
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        if (const int error = WriteAll(fd, svg.data(), svg.size())) return TWriteFailure{error, {}};
        return std::nullopt;
    });
}
