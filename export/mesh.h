#pragma once
// The surfaces of a document as triangles in the units of x, y and z, for the
// 3D files (mesh_files.h): the cells the pass draws, holes, height-range cuts
// and all, a whole cell as its triangles P1 P2 P3 and P3 P4 P1, a piece of a
// cut cell as one, each in the colour the picture gives its cell. Corners of
// one surface that are the same point bit for bit are one vertex; every
// triangle turns around its ground as the cell's P1 P2 P3 do.
//
//   TPassOutcome outcome;
//   std::optional<TMesh> mesh = MeshOf(doc, outcome);   // none unless the pass drew every cell
//   for (const TMeshSurface& s : mesh->Surfaces) ... s.Vertices[t.V[0]] ...
//
// A cell outside the picture is still a cell of the surface: a 3D file holds
// every cell the pass hands out, whatever the window shows.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/document.h"
#include "plot/render_pass.h"

struct TMeshTriangle {
    std::array<uint32_t, 3> V;
    TColor Color;
};

struct TMeshSurface {
    std::vector<TVector3> Vertices;
    std::vector<TMeshTriangle> Triangles;
};

struct TMesh {
    // One per surface drawn, in the scene's order (the panel's formula first).
    std::vector<TMeshSurface> Surfaces;
    // The grid's smaller step (of DX and DY): how far apart distinct corners are.
    double Step = 0;
};

// Draws doc (without its overlays, at its size, no smoother) and keeps each
// cell the pass hands out. Nothing unless the pass drew every cell; outcome
// then says why.
std::optional<TMesh> MeshOf(const TDocument& doc, TPassOutcome& outcome, const TPassPlatform& platform = {});
