#pragma once
// Heights from a raster that GDAL reads (GeoTIFF elevation models first): its
// first band's values, scaled as the file says, on the grid its geotransform
// lays out; its no-data value, and NaN, are holes.
//
//   if (std::optional<TDataRead> read = ReadDataRaster("dem.tif")) ...  // a raster: a grid or why not
//   else ...                                                           // not a raster GDAL knows
//
// Each node lies at its pixel's centre, so x runs from the geotransform's
// left edge plus half a pixel; the grid is stored rising in x and y whatever
// the raster's order (north-up files fall in y). A rotated geotransform is
// refused. Without a geotransform, x and y count the columns and rows from 0.
// GDAL's own text grid of x, y, z rows (XYZ) is left to the text reader,
// which reads it with lines and columns in its messages.
#include <optional>
#include <string>

#include "plot/data_grid.h"

std::optional<TDataRead> ReadDataRaster(const std::string& path);
