#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

#include "base/float_state.h"
#include "formula/formula.h"
#include "plot/contour_levels.h"
#include "plot/grid_heights.h"
#include "scene/composite.h"

namespace {

struct TMember {
    int Number;          // 0 for the panel's formula
    std::string Formula;
    TSurfacePaint Paint;
    bool ByHeight;       // takes the palette, when there is one
};

unsigned CompositeThreads(unsigned wanted)
{
    return wanted ? std::min(wanted, 64u) : std::max(1u, std::thread::hardware_concurrency());
}

// An error of the formula, not of the settings every surface shares.
bool OfFormula(const TPassOutcome& outcome)
{
    return outcome.Failure == TPassFailure::Formula || outcome.Failure == TPassFailure::Point
           || outcome.Failure == TPassFailure::NothingDefined || outcome.Failure == TPassFailure::NothingInRange;
}

TFieldTexts TextsOf(const TFieldTexts& texts, const TMember& member)
{
    TFieldTexts own = texts;
    Text(own, TField::EditRov) = member.Formula;
    return own;
}

std::vector<TMember> MembersOf(const TFieldTexts& texts, const std::vector<TSceneSurface>& further)
{
    std::vector<TMember> members{{0, Text(texts, TField::EditRov), {}, true}};
    for (size_t k = 0; k < further.size() && RoomForAnother(k); ++k)
        if (further[k].Visible)
            members.push_back({static_cast<int>(k + 1), further[k].Formula,
                               PaintOf(further[k].Color), further[k].ByHeight});
    return members;
}

// The lowest and highest heights the members draw, every member's found once
// when first asked for (plot/grid_heights.h); nothing when one of those asked
// about has none.
class THeightsDrawn {
public:
    THeightsDrawn(const std::vector<TMember>& members, const TFieldTexts& texts, const TDrawOptions& options,
                  unsigned threads)
        : members_(members), texts_(texts), options_(options), threads_(threads)
    {
    }
    // Over every member, or over those coloured by height.
    std::optional<THeightRange> operator()(bool byHeightOnly = false)
    {
        if (!found_) Find();
        std::optional<THeightRange> range;
        for (size_t i = 0; i < members_.size(); ++i) {
            if (byHeightOnly && !members_[i].ByHeight) continue;
            if (!own_[i]) return std::nullopt;
            range = range ? THeightRange{std::min(range->Lo, own_[i]->Lo), std::max(range->Hi, own_[i]->Hi)} : *own_[i];
        }
        return range;
    }

private:
    void Find()
    {
        found_ = true;
        own_.assign(members_.size(), std::nullopt);
        // Parameters that are not sound end every pass before it draws.
        std::vector<TParameter> parameters;
        if (!ParameterValues(options_.Parameters, parameters).empty()) return;
        for (size_t i = 0; i < members_.size(); ++i)
            own_[i] = GridHeights(TextsOf(texts_, members_[i]), threads_, options_.Holes, parameters,
                                  members_[i].Number == 0 ? options_.Data.get() : nullptr);
    }

    const std::vector<TMember>& members_;
    const TFieldTexts& texts_;
    const TDrawOptions& options_;
    const unsigned threads_;
    bool found_ = false;
    std::vector<std::optional<THeightRange>> own_;
};

// What the height range keeps of the heights drawn, or all of it.
std::optional<THeightRange> Kept(std::optional<THeightRange> range, const std::optional<THeightRange>& kept)
{
    if (!kept) return range;
    return range ? THeightRange{std::clamp(range->Lo, kept->Lo, kept->Hi), std::clamp(range->Hi, kept->Lo, kept->Hi)}
                 : *kept;
}

// The range a palette is laid over (found over every member when not given).
std::optional<THeightRange> RangeOf(const TDrawOptions& options, THeightsDrawn& drawn)
{
    if (!options.Palette) return std::nullopt;
    return options.ColorRange ? options.ColorRange : Kept(drawn(true), options.ZRange);
}

// The factor the heights are drawn at: K, or with Auto the one that puts
// what the height range keeps of the heights drawn in proportion.
double ScaleOf(const TFieldTexts& texts, const TDrawOptions& options, THeightsDrawn& drawn)
{
    if (!options.ZScale.Auto) return options.ZScale.K;
    const std::optional<TSettings> s = SettingsOf(texts);
    if (!s) return 1; // the pass says what is wrong
    const double side = std::max(std::fabs(s->BoundX2 - s->BoundX1), std::fabs(s->BoundY2 - s->BoundY1));
    return ScaleFor(options.ZScale, side, Kept(drawn(), options.ZRange));
}

// The lines over every member's cells: the same levels on all, laid across
// the heights all of them draw, and drawn at k times their height.
TSurfaceLines Lines(std::vector<TMember>& members, const TDrawOptions& options, THeightsDrawn& drawn, double k)
{
    TSurfaceLines lines;
    if (options.Contours.On())
        lines.Levels = ContourLevels(options.Contours,
                                     options.Contours.Levels.empty() ? Kept(drawn(), options.ZRange) : std::nullopt);
    lines.LevelColor = options.ContourColor;
    lines.ByHeight = options.Palette != nullptr;
    lines.Mesh = options.Mesh;
    lines.Width = options.LineWidth;
    if (!lines.Any()) return {};
    for (double& level : lines.Levels) level *= k;
    for (TMember& member : members) member.Paint.Lines = lines;
    return lines;
}

// The surfaces share the grid and the walk, so cells of the same place lie
// over the same cell of the ground: handed out together, surface by surface,
// in the walk's order, which paints every surface's far cells before its
// near ones. Where they share a cell, a vector file sorts out which is in
// front (export/vector_picture.h). A surface may have no cell at a place (a
// hole, a cell beyond the height range) or several (the pieces of a cut cell).
void HandOutTogether(const std::vector<std::vector<TDrawnCell>>& cells,
                     const std::function<void(const TDrawnCell&)>& drawn)
{
    std::vector<size_t> next(cells.size(), 0);
    for (;;) {
        std::optional<uint64_t> place;
        for (size_t i = 0; i < cells.size(); ++i)
            if (next[i] < cells[i].size() && (!place || cells[i][next[i]].Place < *place))
                place = cells[i][next[i]].Place;
        if (!place) return;
        for (size_t i = 0; i < cells.size(); ++i)
            for (; next[i] < cells[i].size() && cells[i][next[i]].Place == *place; ++next[i]) drawn(cells[i][next[i]]);
    }
}

} // namespace

std::optional<THeightRange> PaletteRange(const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                                         const TDrawOptions& options, unsigned threads)
{
    const std::vector<TMember> members = MembersOf(texts, further);
    THeightsDrawn drawn(members, texts, options, threads);
    return RangeOf(options, drawn);
}

double HeightScale(const TFieldTexts& texts, const std::vector<TSceneSurface>& further, const TDrawOptions& options,
                   unsigned threads)
{
    const std::vector<TMember> members = MembersOf(texts, further);
    THeightsDrawn drawn(members, texts, options, threads);
    return ScaleOf(texts, options, drawn);
}

TPassOutcome DrawScene(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                       const TDrawOptions& given, TPassPlatform platform, TSceneRecord* record)
{
    std::vector<TMember> members = MembersOf(texts, further);
    THeightsDrawn heightsDrawn(members, texts, given, platform.Threads);
    // The passes draw the heights at one settled factor; the palette's range
    // and the levels are heights, laid over the cells as drawn.
    TDrawOptions options = given;
    options.ZScale = {ScaleOf(texts, given, heightsDrawn), false};
    const double k = options.ZScale.K;
    // The paint of the members coloured by height: a palette over the range,
    // if any, grey where the light does not fall, as the panel's formula.
    const std::optional<THeightRange> range = RangeOf(options, heightsDrawn);
    if (range)
        for (TMember& member : members)
            if (member.ByHeight) {
                member.Paint.ByHeight.emplace(*options.Palette, Scaled(*range, k));
                member.Paint.ShadowTint = White;
            }
    const TSurfaceLines lines = Lines(members, options, heightsDrawn, k);
    if (record) record->ColourRange = range, record->Lines = lines;
    if (record && options.ContoursFloor && !lines.Levels.empty())
        platform.Drawn = [&record, &lines, drawn = std::move(platform.Drawn)](const TDrawnCell& cell) {
            ForEachLevelPiece(cell, true, cell.Triangle == -1, lines.Levels, [&](TVector3 a, TVector3 b, double level) {
                record->Floor.push_back({a, b, level});
            });
            if (drawn) drawn(cell);
        };

    platform.Record = record ? &record->Cells : nullptr;
    if (members.size() == 1) {
        const TPassOutcome outcome = Plocha(plot, texts, platform, options, members[0].Paint);
        if (record) record->SurfaceOfPixel.assign(record->Cells.CellOfPixel.size(), 0);
        return outcome;
    }

    // Each pass into a picture of its own, the first into plot's; none repaints
    // and none shows an error, for the scene reports them.
    const size_t count = members.size();
    std::vector<TPassRecord> records(count);
    // Heights from data are the panel's surface's; the further ones are formulas.
    TDrawOptions formulas = options;
    formulas.Data = nullptr;
    // Every pass starts from the state the scene was handed, as Start's would.
    std::vector<std::unique_ptr<TDraw3D>> plots;
    for (size_t i = 1; i < count; ++i) plots.push_back(std::make_unique<TDraw3D>(plot));
    const auto progress = platform.Progress;
    // Each surface's cells in its drawing order, handed out together at the end.
    std::vector<std::vector<TDrawnCell>> handed(platform.Drawn ? count : 0);
    for (size_t i = 0; i < count; ++i) {
        TDraw3D* target = i == 0 ? &plot : plots[i - 1].get();
        TPassPlatform own;
        if (i == 0) own.ShowViewWindow = platform.ShowViewWindow;
        if (progress)
            own.Progress = [&, i](int64_t done, int64_t total) {
                return progress(static_cast<int64_t>(i) * total + done, static_cast<int64_t>(count) * total);
            };
        own.Threads = platform.Threads;
        own.Record = &records[i];
        if (platform.Drawn)
            own.Drawn = [&handed, i](const TDrawnCell& cell) {
                handed[i].push_back(cell);
                handed[i].back().Surface = static_cast<int>(i);
            };
        const TFieldTexts surfaceTexts = TextsOf(texts, members[i]);
        const std::string label = SurfaceLabel(members[i].Number + 1, members[i].Formula);
        TPassOutcome outcome;
        try {
            outcome = Plocha(*target, surfaceTexts, own, i == 0 ? options : formulas, members[i].Paint);
        } catch (const FloatFault& fault) {
            throw TSurfaceFault(fault, label);
        }
        if (outcome.End == TPassEnd::Error && OfFormula(outcome)) outcome.Err = label + ": " + outcome.Err;
        if (outcome.End == TPassEnd::Error && platform.ShowError) platform.ShowError(outcome.Err);
        if (outcome.End != TPassEnd::Drawn) return outcome;
    }

    // Every surface drawn: the same settings, so the same view and grid.
    const TFloatState state;
    // Every pass read them, so they read.
    const TSettings settings = SettingsOf(texts).value();
    TCellPlan plan;
    plan.Make(settings, plot.DX, plot.DY, records[0]);
    std::vector<TPostfix> programs(count);
    std::vector<TDrawnSurface> drawn;
    std::vector<TParameter> parameters;
    ParameterValues(options.Parameters, parameters); // sound: every pass read them
    for (size_t i = 0; i < count; ++i) {
        std::string err;
        programs[i] = CompilePostfix(plot, members[i].Formula, err, parameters);
        drawn.push_back({i == 0 ? &plot : plots[i - 1].get(), &records[i], &programs[i],
                         i == 0 ? options.Data.get() : nullptr});
    }
    const std::vector<uint8_t> winners = PixelWinners(plan, drawn, CompositeThreads(platform.Threads));
    if (record) {
        TPassRecord& cells = record->Cells;
        cells = records[0];
        for (const TPassRecord& r : records) {
            cells.ZMin = std::min(cells.ZMin, r.ZMin);
            cells.ZMax = std::max(cells.ZMax, r.ZMax);
        }
        record->SurfaceOfPixel.resize(winners.size());
        for (size_t p = 0; p < winners.size(); ++p)
            record->SurfaceOfPixel[p] = winners[p] == NoSurface ? 0 : static_cast<uint8_t>(members[winners[p]].Number);
    }
    Composite(drawn, winners, plot.Image, record ? &record->Cells : nullptr, options.Background);
    if (platform.Drawn) HandOutTogether(handed, platform.Drawn);
    if (platform.Repaint) platform.Repaint();
    return {};
}
