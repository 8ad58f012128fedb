#pragma once
// Picture files by the extension of their name: none or .png a PNG of the
// raster picture, .svg and .pdf the same picture as shapes (vector_files.h),
// .stl, .obj and .glb the surfaces as triangles in space (mesh_files.h).
//
//   std::optional<TPictureFormat> format = PictureFormatOf("surface.svg");  // Svg
//   if (!format) /* refuse the name, saying PictureExtensions */;
//   TResult<TPassOutcome> drawn = WriteVectorPicture(*format, doc, *SettingsText(doc), "surface.svg");
//   // !drawn: the file could not be written (drawn.Reason()); else drawn->End
//   // tells whether the pass drew it all, and only then was a file written.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "document/document.h"
#include "plot/render_pass.h"

enum class TPictureFormat { Png, Svg, Pdf, Stl, Obj, Glb };

// The extensions a picture file may have, for messages.
inline constexpr const char* PictureExtensions = ".png, .svg, .pdf, .stl, .obj or .glb";

// The format a file name's extension asks for, in any case; nothing for an
// extension the program cannot write.
std::optional<TPictureFormat> PictureFormatOf(const std::string& path);

// Draws doc and writes its picture as an SVG or PDF file that keeps the
// settings text (none when empty), or its surfaces as a 3D file (no settings
// kept; doc.Solid closes its one surface into a solid, export/solid.h): the
// pass's outcome, or why the file could not be written. A pass that does not
// draw everything writes nothing. For an SVG or PDF, platform.Record, when
// set, gets the record of the pass that placed the shapes, and `drawn` the
// plot it drew them with (its view and picture), so that the caller can say
// what the picture hides, as for a PNG.
TResult<TPassOutcome> WriteVectorPicture(TPictureFormat format, const TDocument& doc, const std::string& settings,
                                         const std::string& path, const TPassPlatform& platform = {},
                                         TDraw3D* drawn = nullptr);

// What doc asks that a file of this format cannot do, each a sentence for a
// warning: smooth edges in an SVG or PDF, whose shapes are smooth at any size
// and drawn once, or in a 3D file, which has no pixels.
std::vector<std::string> FormatWarnings(TPictureFormat format, const TDocument& doc);
