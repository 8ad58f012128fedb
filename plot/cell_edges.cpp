#include "plot/cell_edges.h"

#include "plot/z_scale.h"

#include <algorithm>

// The searches. Each keeps two points on its edge, one on either side of what
// it looks for, and halves the stretch between them EdgeSteps times, each time
// replacing the end whose side the halving point's value takes:
//
// - Hole (holes, one end without a value): a point with a value replaces the
//   end with one, a point without replaces the other. The end with a value is
//   the last point found with one: the drawn part reaches it.
// - Across (a height range, one end above it and the other below): a point
//   above or below replaces the end on its side; a point inside the range ends
//   the search, the function passes through the range there, and the cell is
//   cut at the planes as a cell whose corners all lie within reach of them.
//   When no halving point lies inside, the values leap from above the range
//   to below it within 2^-EdgeSteps of the edge: a pole or a jump.
// - Into (one end inside the range, the other beyond it): a point beyond on
//   that side replaces that end, any other point with a value the other end.
//   When that end lies inside the range at the last halving, the function
//   passes the plane there; when it lies beyond the range's other end, the
//   values leap over the whole range at the point found: a pole or a jump.
//
// A point without a value ends a range search as a jump there. At a jump,
// nothing of the cell spans it: the parts of the cell on either side are drawn
// each up to its end of the jump, at the values found there, and the range's
// planes cut them. Where such an end, or the last point with a value before a
// hole, lies beyond the range, the part reaches it only if the corner next
// to it lies inside the range, and then only as far as the values stay
// inside, searched back from the point (Find); next to a corner beyond the
// range on the same side, the part leaves the point out.
// Every decision depends on the values at the points alone, and each point is
// the mean of the two before it, so the outcome is the same for any cell that
// holds the edge, and for any number of threads.

namespace {

constexpr int Triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};

} // namespace

TCellFacets WholeCellFacets(const TCellCorners& cell)
{
    TCellFacets facets;
    if (!std::all_of(cell.Defined, cell.Defined + 4, [](bool d) { return d; })) return facets;
    facets.Count = 2;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) facets.Corner[t][i] = {cell.P[Triangles[t][i]], Triangles[t][i]};
    return facets;
}

TCellEdges::TCellEdges(const TBlockProgram& program, bool holes, std::optional<THeightRange> range,
                       const TDataGrid* data, double zScale)
    : program_(program), data_(data), stack_(program), holes_(holes), range_(range), zScale_(zScale)
{
}

TCellEdges::TSide TCellEdges::SideOf(bool defined, double z) const
{
    if (!defined) return TSide::None;
    if (!range_) return TSide::Inside;
    return z < range_->Lo ? TSide::Below : z > range_->Hi ? TSide::Above : TSide::Inside;
}

bool TCellEdges::Cut(const TCellCorners& cell) const
{
    // Data hold no values between their nodes to search: a cell with a node
    // without data is a hole whole.
    if (data_ && !std::all_of(cell.Defined, cell.Defined + 4, [](bool d) { return d; })) return false;
    for (int e = 0; e < 4; ++e) {
        const int f = (e + 1) % 4;
        const TSide a = SideOf(cell.Defined[e], cell.P[e].Z), b = SideOf(cell.Defined[f], cell.P[f].Z);
        if ((a == TSide::None) != (b == TSide::None) ? holes_ : a != b) return true;
    }
    return false;
}

size_t TCellEdges::Add(const TCellCorners& cell)
{
    TCell entry{cell, {-1, -1, -1, -1}, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
    for (int e = 0; e < 4; ++e) {
        const int f = (e + 1) % 4;
        TSearch s;
        s.End[0] = cell.P[e];
        s.End[1] = cell.P[f];
        s.Side[0] = SideOf(cell.Defined[e], cell.P[e].Z);
        s.Side[1] = SideOf(cell.Defined[f], cell.P[f].Z);
        if ((s.Side[0] == TSide::None) != (s.Side[1] == TSide::None)) {
            if (!holes_) continue;
            s.Kind = TKind::Hole;
        } else if (s.Side[0] == s.Side[1]) {
            continue;
        } else {
            s.Kind = s.Side[0] != TSide::Inside && s.Side[1] != TSide::Inside ? TKind::Across : TKind::Into;
            s.Beyond = s.Side[0] == TSide::Inside ? 1 : 0;
        }
        entry.Search[e] = static_cast<int32_t>(searches_.size());
        searches_.push_back(s);
        ++pending_;
    }
    cells_.push_back(entry);
    ++pendingCells_;
    return cells_.size() - 1;
}

// The halving point `mid`, whose value lies on `side`, replaces an end or ends the search.
void TCellEdges::Step(TSearch& s, const TVector3& mid, TSide side)
{
    int end = -1;
    switch (s.Kind) {
    case TKind::Hole:
        end = (side == TSide::None) == (s.Side[0] == TSide::None) ? 0 : 1;
        break;
    case TKind::Across:
        if (side == TSide::Inside || side == TSide::None) {
            s.Done = true;
            s.Jump = side == TSide::None;
            return;
        }
        end = side == s.Side[0] ? 0 : 1;
        break;
    case TKind::Into: {
        if (side == TSide::None) {
            s.Done = true;
            s.Jump = true;
            return;
        }
        end = side == s.Side[s.Beyond] ? s.Beyond : 1 - s.Beyond;
        break;
    }
    }
    s.End[end] = mid;
    s.Side[end] = side;
}

void TCellEdges::Halve(size_t first)
{
    active_.clear();
    for (size_t i = first; i < searches_.size(); ++i) active_.push_back(static_cast<uint32_t>(i));
    double xs[BlockPoints], ys[BlockPoints], z[BlockPoints];
    TPointEnd ends[BlockPoints];
    for (int step = 0; step < EdgeSteps && !active_.empty(); ++step) {
        for (size_t at = 0; at < active_.size(); at += BlockPoints) {
            const size_t count = std::min(BlockPoints, active_.size() - at);
            for (size_t i = 0; i < count; ++i) {
                const TSearch& s = searches_[active_[at + i]];
                xs[i] = (s.End[0].X + s.End[1].X) * 0.5;
                ys[i] = (s.End[0].Y + s.End[1].Y) * 0.5;
            }
            for (size_t done = 0; done < count;)
                done += data_ ? DataBlock(*data_, xs + done, ys + done, count - done, z + done, ends + done)
                              : EvaluateBlock(program_, stack_, xs + done, ys + done, count - done, z + done, ends + done);
            if (zScale_ != 1) ScaleHeights(z, ends, count, zScale_);
            for (size_t i = 0; i < count; ++i) {
                const bool defined = !(ends[i].Text | ends[i].Fault);
                Step(searches_[active_[at + i]], {xs[i], ys[i], z[i]}, SideOf(defined, z[i]));
            }
        }
        std::erase_if(active_, [this](uint32_t i) { return searches_[i].Done; });
    }
    for (size_t i = first; i < searches_.size(); ++i) {
        TSearch& s = searches_[i];
        if (s.Done) continue;
        // No halving point settled it: an Across search met no value inside
        // the range, an Into search ends at a jump unless its end on the
        // range's side lies inside it.
        if (s.Kind == TKind::Across) s.Jump = true;
        if (s.Kind == TKind::Into) s.Jump = s.Side[1 - s.Beyond] != TSide::Inside;
        s.Done = true;
    }
}

bool TCellEdges::Ends(const TSearch& s) { return s.Kind == TKind::Hole || s.Jump; }

void TCellEdges::Find()
{
    const size_t first = searches_.size() - pending_;
    Halve(first);
    // A point found beyond the range, where the drawn part ends next to a
    // corner inside it, is searched back along its edge for where the values
    // leave the range: the part ends there instead, at the plane, and not
    // where the straight line to the value beyond would reach it. Near a pole
    // that line is all but upright, and the part would stop at the corner.
    const size_t second = searches_.size();
    for (size_t k = cells_.size() - pendingCells_; k < cells_.size(); ++k) {
        TCell& cell = cells_[k];
        for (int e = 0; e < 4; ++e) {
            if (cell.Search[e] < 0 || !Ends(searches_[static_cast<size_t>(cell.Search[e])])) continue;
            for (int end = 0; end < 2; ++end) {
                const TSearch& found = searches_[static_cast<size_t>(cell.Search[e])];
                const int c = (e + end) % 4;
                const TSide corner = SideOf(cell.Corners.Defined[c], cell.Corners.P[c].Z);
                if (corner != TSide::Inside || found.Side[end] == TSide::Inside || found.Side[end] == TSide::None)
                    continue;
                TSearch back;
                back.End[end] = cell.Corners.P[c];
                back.Side[end] = TSide::Inside;
                back.End[1 - end] = found.End[end];
                back.Side[1 - end] = found.Side[end];
                back.Kind = TKind::Into;
                back.Beyond = static_cast<uint8_t>(1 - end);
                cell.Back[e][end] = static_cast<int32_t>(searches_.size());
                searches_.push_back(back);
            }
        }
    }
    Halve(second);
    pending_ = 0;
    pendingCells_ = 0;
}

TCellFacets TCellEdges::Facets(size_t k) const
{
    const TCell& cell = cells_[k];
    // Per edge, where the drawn part stops on it: the point on the side of
    // its first corner (A) and on that of its second (B).
    struct TBreak {
        bool Cut = false;
        std::optional<TVector3> A, B;
    } breaks[4];
    int first = -1;
    for (int e = 0; e < 4; ++e) {
        if (cell.Search[e] < 0) continue;
        const TSearch& s = searches_[static_cast<size_t>(cell.Search[e])];
        if (s.Kind != TKind::Hole && !s.Jump) continue; // passes the range: the planes cut it
        TBreak& b = breaks[e];
        b.Cut = true;
        std::optional<TVector3>* point[2] = {&b.A, &b.B};
        for (int end = 0; end < 2; ++end) {
            // A point beyond the range next to a corner beyond it on the same
            // side is left out: the stretch between them lies beyond, and the
            // part's sides towards the point would stand all but upright.
            const int c = (e + end) % 4;
            const TSide corner = SideOf(cell.Corners.Defined[c], cell.Corners.P[c].Z);
            if (s.Side[end] == TSide::None || (s.Side[end] != TSide::Inside && s.Side[end] == corner)) continue;
            *point[end] = s.End[end];
            if (cell.Back[e][end] < 0) continue;
            const TSearch& back = searches_[static_cast<size_t>(cell.Back[e][end])];
            if (!back.Jump) *point[end] = back.End[end]; // the last point inside the range
        }
        if (first < 0) first = e;
    }
    if (first < 0) return WholeCellFacets(cell.Corners);

    // Around the cell from the first cut edge: each stretch of the outline
    // between two cuts, closed across the cell, is a part.
    TCellFacets facets;
    facets.Broken = true;
    TFacetPoint part[8];
    int points = 0;
    bool defined = true;
    auto startPart = [&](const std::optional<TVector3>& p) {
        points = 0;
        defined = true;
        if (p) part[points++] = {*p, -1};
    };
    startPart(breaks[first].B);
    for (int i = 1; i <= 4; ++i) {
        const int c = (first + i) % 4;
        if (cell.Corners.Defined[c])
            part[points++] = {cell.Corners.P[c], c};
        else
            defined = false;
        if (!breaks[c].Cut) continue;
        if (breaks[c].A) part[points++] = {*breaks[c].A, -1};
        if (defined)
            for (int p = 1; p + 1 < points; ++p) {
                TFacetPoint(&facet)[3] = facets.Corner[facets.Count++];
                facet[0] = part[0];
                facet[1] = part[p];
                facet[2] = part[p + 1];
            }
        startPart(breaks[c].B);
    }
    return facets;
}

void TCellEdges::Clear()
{
    searches_.clear();
    cells_.clear();
    pending_ = 0;
    pendingCells_ = 0;
}
