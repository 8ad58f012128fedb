#pragma once
// The render pass behind Start: settings, set-up, the walk over the grid,
// shading and drawing into plot.Image. A floating-point fault escapes as
// FloatFault; everything else ends in the returned outcome.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plot/cell_edges.h"
#include "plot/draw_options.h"
#include "plot/surface_paint.h"
#include "plot/settings.h"

// What a pass drew, kept only when the front end asks for it: the windows read
// the surface under the mouse from it, the overlays which pixels the surface
// covers and how high it reaches.
struct TPassRecord {
    // Per pixel, row by row (Image.Width entries a row): 0 for the background,
    // else 1 + Row * Columns + Column of the cell that drew the pixel last,
    // rows counted from BoundY1 and columns from BoundX1 as the walk meets them.
    std::vector<uint64_t> CellOfPixel;
    int64_t Columns = 0;
    int64_t Rows = 0;
    // The ground the cells cover, from the first corner of the walk to the
    // far side of its last cell (one step past the bounds when the walk
    // draws an extra column or row), and the lowest and highest z of their
    // corners; meaningful only when the pass drew every cell (TPassEnd::Drawn).
    double XMin = 0, XMax = 0;
    double YMin = 0, YMax = 0;
    double ZMin = 0, ZMax = 0;
    // The heights were drawn at this many times their value (ZMin and ZMax
    // are as drawn; TDrawOptions::ZScale).
    double ZScale = 1;
    // The facets of each cell drawn cut along the edge where the formula has
    // values or jumps (plot/cell_edges.h) that keep a piece, by the cell's
    // tag (1 + Row * Columns + Column), in the tags' order; any other cell
    // drew its triangles P1 P2 P3 and P3 P4 P1, whole or cut.
    struct TCutFacets {
        uint64_t Tag;
        int Count;
        TVector3 Corner[MaxFacets][3];
    };
    std::vector<TCutFacets> Facets;
};

// One cell as the pass drew it: its corners P1 .. P4 in space and as pixels,
// and its colour. The pixels tell which of its triangles P1 P2 P3 and
// P3 P4 P1 reached the picture: one with a corner outside it is left out.
struct TDrawnCell {
    TVertex Corner[4];
    TPixelPoint Pixel[4];
    TColor Color;
    // Where on the ground it lies: the cell's place in the walk (0, 1, ...
    // in drawing order, holes and cells left out counted), the same for
    // every surface drawn on the same grid. A piece of a cut cell also names
    // the facet of its cell it is part of and that facet's corners, in order:
    // 0 for P1 P2 P3 and 1 for P3 P4 P1 of a cell cut at a height range,
    // FirstFacet + f for facet f of one cut along the edge where the formula
    // has values or jumps (plot/cell_edges.h), whose facets are its own; -1
    // for a whole cell.
    uint64_t Place = 0;
    int Triangle = -1;
    TVertex Whole[3] = {};
    // Which surface of a scene drew it (scene/scene.h); 0 for a single pass.
    int Surface = 0;
    // Its sides that carry mesh lines (plot/surface_lines.h MeshSides), P4
    // P1 of a piece (its P4 is its P1) included.
    uint8_t MeshSides = 0;
};

// TDrawnCell::Triangle of the first facet of a cell cut along an edge.
inline constexpr int FirstFacet = 2;

// What the front end supplies. Unset operations are skipped.
struct TPassPlatform {
    std::function<void()> ShowViewWindow;
    std::function<void(const std::string&)> ShowError; // modal; returns when closed
    std::function<void()> Repaint;
    // Called after each row is drawn; returning false cancels the pass.
    std::function<bool(int64_t rowsDone, int64_t rowsTotal)> Progress;
    // Threads that compute corners ahead of the drawing; 0: one per core.
    unsigned Threads = 0;
    // Filled in by the pass when set; its contents are those of this pass only.
    TPassRecord* Record = nullptr;
    // Called with each cell drawn, in drawing order, on the thread that runs
    // the pass: what a vector file needs to draw the same picture.
    std::function<void(const TDrawnCell&)> Drawn;
};

enum class TPassEnd { Drawn, Error, Cancelled };
// What ended a pass with an error; the text shown is TPassOutcome::Err.
enum class TPassFailure : uint8_t {
    None,
    MalformedNumber, // a field's text is no number (TPassOutcome::BadField names it)
    Formula,         // the formula is malformed: the compiler's text, or ErrBadExpressionEval
    Point,           // the formula fails at a point: the evaluator's text for it
    BadWalk,         // ErrBadWalk
    NothingDefined,  // ErrNothingDefined
    NothingInRange,  // ErrNothingInRange
    Parameter,       // a parameter is not sound: ParameterFault's text
};
struct TPassOutcome {
    TPassEnd End = TPassEnd::Drawn;
    std::string Err;                 // the text shown, for TPassEnd::Error
    std::optional<TField> BadField;  // set for a malformed number
    TPassFailure Failure = TPassFailure::None;
};


inline constexpr const char* ErrBadWalk = "Chybné meze nebo počet úseků";
// With holes: the formula fails at a corner of every cell.
inline constexpr const char* ErrNothingDefined = "Nothing to draw: the formula is undefined on every cell of the grid";
// With a height range: no cell reaches into it.
inline constexpr const char* ErrNothingInRange = "Nothing to draw: the surface lies wholly outside the height range";


// options: what the pass reads of them is Unlit, Holes, ZRange, Parameters,
// Data, ClipBorder and ZScale.K (Auto settled by the scene); the colours and
// lines are paint's, as drawn.
TPassOutcome Plocha(TDraw3D& plot, const TFieldTexts& texts, const TPassPlatform& platform,
                    const TDrawOptions& options = {}, const TSurfacePaint& paint = {});

// The set-up between reading the settings and compiling the formula: the
// image cleared, the window mapping, the viewpoint, the light and the steps.
void SetUpPass(TDraw3D& plot, const TSettings& s, TColor background = BackgroundColor, bool parallel = false);
