#include "scene/composite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <thread>

#include "base/float_state.h"
#include "formula/evaluate_block.h"
#include "plot/z_scale.h"
#include "geometry/parallel.h"

// The depth test. A pixel's centre is the point whose continuous column and
// row are the pixel's own numbers (MapX and MapY round to the nearest). The
// cell that drew the pixel last drew it with one of its two triangles, P1 P2
// P3 and then P3 P4 P1; the facet is the second when the centre lies in its
// image, else the first when it lies in that one's, else (a cell smaller than
// a pixel, or a pixel filled by the rounding of its corners) the one the
// centre lies less far outside of.
//
// CentralProject puts a point P at E + t (P - E) with t = s / d, d = N . (P - E)
// and s = -N . E: t grows as P comes nearer the eye along its ray, and is
// negative behind it. On a plane, d is affine in P, and then t is affine in
// the picture: a point of the facet seen at screen weights b_i (the centre's
// barycentric coordinates in the image of the triangle) has t = sum b_i t_i.
// So the ray through the centre meets the facet's plane at
// t = sum b_i t_i, and of several facets on that ray the one with the
// greatest t is nearest. Outside its facet the weights are clamped to the
// triangle (the plane is not followed beyond its corners), and a triangle
// whose image has no area gets equal weights.
//
// With the eye at infinity a point keeps its place, P, on the way to the
// plane, and its nearness is its distance along the view direction, N . P:
// affine in P, and so again affine in the picture.
//
// Ties go to the surface listed first. Every number is a double computed the
// same way for a pixel whatever thread takes it, so the picture does not
// depend on the threads.

namespace {

struct TCornerView {
    double Column, Row; // continuous pixel position
    double T;           // nearness, as above
};

// The views of the facets of a cell drawn cut along an edge (its facets are
// not its triangles), in drawing order.
struct TCutView {
    int Count;
    TCornerView F[MaxFacets][3];
};
// The views of a cell's corners P1 .. P4, or of its facets when it was cut.
struct TCellView {
    TCornerView P[4];
    const TCutView* Cut = nullptr;
};

// The chain CentralProject (or, with the eye at infinity, the point itself),
// PlaneToUV, MapX, MapY in doubles without the rounding to pixels.
class TViewOf {
public:
    explicit TViewOf(const TDraw3D& plot)
        : e_(plot.Eye), n_(plot.ViewDir), s_(-(n_.X * e_.X + n_.Y * e_.Y + n_.Z * e_.Z)),
          parallel_(IsParallel(plot)), plot_(plot)
    {
    }

    TCornerView Corner(double x, double y, double z) const
    {
        if (parallel_) return OnPlane(x, y, z, n_.X * x + n_.Y * y + n_.Z * z);
        const double dx = x - e_.X, dy = y - e_.Y, dz = z - e_.Z;
        const double d = n_.X * dx + n_.Y * dy + n_.Z * dz;
        const double t = s_ / d;
        return OnPlane(e_.X + t * dx, e_.Y + t * dy, e_.Z + t * dz, t);
    }

private:
    TCornerView OnPlane(double ox, double oy, double oz, double nearness) const
    {
        const double u = plot_.ProjXU * ox + plot_.ProjYU * oy + plot_.ProjZU * oz;
        const double v = plot_.ProjXV * ox + plot_.ProjYV * oy + plot_.ProjZV * oz;
        return {plot_.ScaleX * u + plot_.OffsetX, plot_.OffsetY - plot_.ScaleY * v, nearness};
    }

    TVector3 e_, n_;
    double s_;
    bool parallel_;
    const TDraw3D& plot_;
};

constexpr double Farthest = -std::numeric_limits<double>::infinity();

// The centre's weights in triangle a b c, and the least of them (negative
// when the centre lies outside).
struct TWeights {
    double B[3];
    double Least;
};

TWeights WeightsIn(const TCornerView& a, const TCornerView& b, const TCornerView& c, double column, double row)
{
    const double area = (b.Column - a.Column) * (c.Row - a.Row) - (c.Column - a.Column) * (b.Row - a.Row);
    if (area == 0) return {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 0};
    const double wa = ((b.Column - column) * (c.Row - row) - (c.Column - column) * (b.Row - row)) / area;
    const double wb = ((c.Column - column) * (a.Row - row) - (a.Column - column) * (c.Row - row)) / area;
    const double wc = 1 - wa - wb;
    return {{wa, wb, wc}, std::min({wa, wb, wc})};
}

double NearnessIn(const TWeights& w, const TCornerView& a, const TCornerView& b, const TCornerView& c)
{
    double b0 = std::max(w.B[0], 0.0), b1 = std::max(w.B[1], 0.0), b2 = std::max(w.B[2], 0.0);
    const double sum = b0 + b1 + b2;
    return (b0 * a.T + b1 * b.T + b2 * c.T) / sum;
}

// A cell cut along an edge: the facet drawn last whose image holds the
// centre, else the one it lies least far outside of (of two equally far, the
// one drawn later), as for the two triangles of a whole cell.
double Nearness(const TCutView& cut, double column, double row)
{
    int best = -1;
    TWeights bestWeights{};
    for (int f = cut.Count - 1; f >= 0; --f) {
        const TCornerView(&c)[3] = cut.F[f];
        const TWeights w = WeightsIn(c[0], c[1], c[2], column, row);
        if (w.Least >= 0 || best < 0 || w.Least > bestWeights.Least) best = f, bestWeights = w;
        if (w.Least >= 0) break;
    }
    if (best < 0) return Farthest;
    const TCornerView(&c)[3] = cut.F[best];
    const double t = NearnessIn(bestWeights, c[0], c[1], c[2]);
    return t == t ? t : Farthest; // NaN: a corner the view cannot place
}

double Nearness(const TCellView& cell, double column, double row)
{
    if (cell.Cut) return Nearness(*cell.Cut, column, row);
    const TCornerView &p1 = cell.P[0], &p2 = cell.P[1], &p3 = cell.P[2], &p4 = cell.P[3];
    const TWeights second = WeightsIn(p3, p4, p1, column, row);
    if (second.Least >= 0) return NearnessIn(second, p3, p4, p1);
    const TWeights first = WeightsIn(p1, p2, p3, column, row);
    const double t = first.Least >= 0 || first.Least > second.Least ? NearnessIn(first, p1, p2, p3)
                                                                     : NearnessIn(second, p3, p4, p1);
    return t == t ? t : Farthest; // NaN: a corner the view cannot place
}

// The cells of one surface met along a row of the picture where surfaces
// overlap, each once per run of pixels it drew, and their corners' views.
struct TRowCells {
    std::vector<uint64_t> Tags;
    std::vector<uint32_t> OfPixel; // index into Tags, for the pixels that need it
    std::vector<TCellView> Views;
    std::deque<TCutView> Cuts;     // those of the cells cut along an edge (TCellView::Cut)
};

class TRowWork {
public:
    TRowWork(const TCellPlan& plan, const std::vector<TDrawnSurface>& drawn,
             const std::vector<TBlockProgram>& programs, const std::vector<std::vector<uint64_t>>& cutTags)
        : plan_(plan), drawn_(drawn), programs_(programs), cutTags_(cutTags), width_(drawn[0].Plot->Image.Width),
          count_(drawn.size()), cells_(drawn.size())
    {
        for (const TBlockProgram& program : programs) stacks_.emplace_back(program);
        for (const TDrawnSurface& s : drawn) views_.emplace_back(*s.Plot);
        for (TRowCells& cells : cells_) cells.OfPixel.resize(static_cast<size_t>(width_));
        covering_.resize(static_cast<size_t>(width_));
    }

    void Row(int32_t r, uint8_t* winners)
    {
        const size_t base = static_cast<size_t>(r) * static_cast<size_t>(width_);
        bool overlap = false;
        for (int32_t c = 0; c < width_; ++c) {
            uint8_t count = 0, only = NoSurface;
            for (size_t k = 0; k < count_; ++k)
                if (drawn_[k].Record->CellOfPixel[base + static_cast<size_t>(c)]) {
                    if (!count++) only = static_cast<uint8_t>(k);
                }
            covering_[static_cast<size_t>(c)] = count;
            winners[c] = only;
            overlap |= count > 1;
        }
        if (!overlap) return;
        for (size_t k = 0; k < count_; ++k) Cells(k, base);
        for (int32_t c = 0; c < width_; ++c) {
            if (covering_[static_cast<size_t>(c)] < 2) continue;
            double best = Farthest;
            uint8_t winner = NoSurface;
            for (size_t k = 0; k < count_; ++k) {
                if (!drawn_[k].Record->CellOfPixel[base + static_cast<size_t>(c)]) continue;
                const TRowCells& cells = cells_[k];
                const double t = Nearness(cells.Views[cells.OfPixel[static_cast<size_t>(c)]], c, r);
                // Strictly nearer: a tie keeps the surface listed first.
                if (winner == NoSurface || t > best) best = t, winner = static_cast<uint8_t>(k);
            }
            winners[c] = winner;
        }
    }

private:
    // The cells surface k drew at the row's overlapping pixels, with the views of their corners.
    void Cells(size_t k, size_t base)
    {
        TRowCells& cells = cells_[k];
        cells.Tags.clear();
        cells.Cuts.clear();
        const uint64_t* record = drawn_[k].Record->CellOfPixel.data() + base;
        for (int32_t c = 0; c < width_; ++c) {
            const uint64_t tag = record[c];
            if (covering_[static_cast<size_t>(c)] < 2 || !tag) continue;
            if (cells.Tags.empty() || cells.Tags.back() != tag) cells.Tags.push_back(tag);
            cells.OfPixel[static_cast<size_t>(c)] = static_cast<uint32_t>(cells.Tags.size() - 1);
        }
        cells.Views.resize(cells.Tags.size());
        constexpr size_t PerBlock = BlockPoints / 4;
        for (size_t first = 0; first < cells.Tags.size(); first += PerBlock) {
            const size_t n = std::min(PerBlock, cells.Tags.size() - first);
            for (size_t i = 0; i < n; ++i) {
                const TCellSpot spot = plan_.Spot(cells.Tags[first + i]);
                const double xs[4] = {spot.X1, spot.X2, spot.X2, spot.X4};
                const double ys[4] = {spot.Y1, spot.Y1, spot.Y3, spot.Y3};
                for (int p = 0; p < 4; ++p) x_[4 * i + p] = xs[p], y_[4 * i + p] = ys[p];
            }
            const size_t points = 4 * n;
            for (size_t done = 0; done < points;)
                done += drawn_[k].Data ? DataBlock(*drawn_[k].Data, x_ + done, y_ + done, points - done, z_ + done,
                                                   ends_ + done)
                                       : EvaluateBlock(programs_[k], stacks_[k], x_ + done, y_ + done, points - done,
                                                       z_ + done, ends_ + done);
            if (const double scale = drawn_[k].Record->ZScale; scale != 1) ScaleHeights(z_, ends_, points, scale);
            // The facets the pass drew each cell with: those it recorded for
            // a cell cut along an edge, else its triangles.
            const std::vector<uint64_t>& cut = cutTags_[k];
            for (size_t i = 0; i < n; ++i) {
                TCellView& view = cells.Views[first + i];
                view.Cut = nullptr;
                const uint64_t tag = cells.Tags[first + i];
                if (const auto at = std::lower_bound(cut.begin(), cut.end(), tag); at != cut.end() && *at == tag) {
                    view.Cut = &CutView(cells, drawn_[k].Record->Facets[static_cast<size_t>(at - cut.begin())], k);
                    continue;
                }
                for (int p = 0; p < 4; ++p) {
                    const size_t j = 4 * i + p;
                    // A drawn cell's corners have their values; anything else lies behind all.
                    view.P[p] = ends_[j].Text | ends_[j].Fault ? TCornerView{0, 0, Farthest}
                                                               : views_[k].Corner(x_[j], y_[j], z_[j]);
                }
            }
        }
    }

    // The views of a cut cell's facets, kept with the row's cells.
    const TCutView& CutView(TRowCells& cells, const TPassRecord::TCutFacets& facets, size_t k)
    {
        TCutView& view = cells.Cuts.emplace_back();
        view.Count = facets.Count;
        for (int f = 0; f < facets.Count; ++f)
            for (int p = 0; p < 3; ++p) {
                const TVector3& c = facets.Corner[f][p];
                view.F[f][p] = views_[k].Corner(c.X, c.Y, c.Z);
            }
        return view;
    }

    const TCellPlan& plan_;
    const std::vector<TDrawnSurface>& drawn_;
    const std::vector<TBlockProgram>& programs_;
    const std::vector<std::vector<uint64_t>>& cutTags_; // by surface, the tags of its record's Facets
    const int32_t width_;
    const size_t count_;
    std::vector<TBlockStack> stacks_;
    std::vector<TViewOf> views_;
    std::vector<TRowCells> cells_;
    std::vector<uint8_t> covering_;
    double x_[BlockPoints], y_[BlockPoints], z_[BlockPoints];
    TPointEnd ends_[BlockPoints];
};

} // namespace

std::vector<uint8_t> PixelWinners(const TCellPlan& plan, const std::vector<TDrawnSurface>& drawn, unsigned threads)
{
    const TImage& image = drawn[0].Plot->Image;
    std::vector<uint8_t> winners(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height), NoSurface);
    if (image.Width <= 0 || image.Height <= 0) return winners;
    std::vector<TBlockProgram> programs;
    std::vector<std::vector<uint64_t>> cutTags;
    for (const TDrawnSurface& s : drawn) {
        programs.emplace_back(*s.Plot, *s.Program);
        cutTags.emplace_back();
        for (const TPassRecord::TCutFacets& f : s.Record->Facets) cutTags.back().push_back(f.Tag);
    }
    // Rows taken in turn by whichever thread is free; each row's answer is its own.
    std::atomic<int32_t> next{0};
    auto work = [&] {
        const TFloatState state;
        TRowWork rows(plan, drawn, programs, cutTags);
        for (int32_t r; (r = next++) < image.Height;)
            rows.Row(r, winners.data() + static_cast<size_t>(r) * static_cast<size_t>(image.Width));
    };
    std::vector<std::thread> crew;
    for (unsigned i = 1; i < std::max(threads, 1u); ++i) crew.emplace_back(work);
    work();
    for (std::thread& t : crew) t.join();
    return winners;
}

void Composite(const std::vector<TDrawnSurface>& drawn, const std::vector<uint8_t>& winners, TImage& image,
               TPassRecord* record, TColor background)
{
    const size_t width = static_cast<size_t>(image.Width);
    for (int32_t r = 0; r < image.Height; ++r) {
        uint8_t* out = image.ScanLine(r);
        for (size_t c = 0; c < width; ++c) {
            const size_t pixel = static_cast<size_t>(r) * width + c;
            const uint8_t k = winners[pixel];
            if (k == NoSurface) {
                out[3 * c] = background.B, out[3 * c + 1] = background.G, out[3 * c + 2] = background.R;
                if (record) record->CellOfPixel[pixel] = 0;
                continue;
            }
            const uint8_t* in = drawn[k].Plot->Image.ScanLine(r) + 3 * c;
            std::copy(in, in + 3, out + 3 * c);
            if (record) record->CellOfPixel[pixel] = drawn[k].Record->CellOfPixel[pixel];
        }
    }
}
