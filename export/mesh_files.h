#pragma once
// 3D files of a mesh (mesh.h), in the units of x, y and z, each written whole
// or not at all (raster/replace_file.h):
//
//   TResult<> written = WriteStl(mesh, "saddle.stl");  // or its Reason(): "cannot write saddle.stl: …"
//   written = WriteObj(mesh, "saddle.obj");            // and saddle.mtl beside it
//   written = WriteGlb(mesh, "saddle.glb");
//
// - STL, binary: every surface's triangles in one list (the format has no
//   objects and no colours), each with its normal, in single precision.
// - OBJ: a text object per surface ("o surface-1", …) with its vertices, each
//   as the shortest decimal that reads back as the same double; each cell's
//   colour a material of the .mtl named after its colour ("c_e0a0ff"), the
//   faces grouped by material.
// - glTF 2.0 binary (written by tinygltf): a mesh per surface, each triangle
//   its own three vertices, coloured by COLOR_0 (the cell's colour, in the
//   linear light glTF reads), flat shaded as the viewer computes no smooth
//   normals without NORMAL; the surfaces hang under one node turned so that z
//   is up as glTF's y, and are placed about their middle in single precision.
// Single precision holds magnitudes up to about 3.4e38: a mesh beyond them is
// refused by STL and glTF.
#include <string>

#include "base/result.h"
#include "export/mesh.h"

TResult<> WriteStl(const TMesh& mesh, const std::string& path);
TResult<> WriteObj(const TMesh& mesh, const std::string& path);
TResult<> WriteGlb(const TMesh& mesh, const std::string& path);

// The .mtl beside an OBJ file: its name with the extension replaced.
std::string MaterialPathOf(const std::string& objPath);
