#include "plot/data_raster.h"

#include <gdal.h>
#include <cpl_error.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "base/input_file.h"
#include "base/printable.h"
#include "plot/data_text.h"

namespace {

// GDAL keeps recently read blocks in a cache of its own; the grid is read
// once, a row at a time, so a cache that holds a row of blocks is enough.
constexpr int64_t CacheBytes = int64_t{64} << 20;

void RegisterOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        GDALSetCacheMax64(CacheBytes);
    });
}

// GDAL's messages are kept for ours instead of printed.
struct TQuietErrors {
    TQuietErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~TQuietErrors() { CPLPopErrorHandler(); }
    static std::string Last()
    {
        const char* text = CPLGetLastErrorMsg();
        return text && *text ? std::string(": ") + Printable(text) : std::string();
    }
};

struct TCloseDataset {
    void operator()(GDALDatasetH dataset) const { GDALClose(dataset); }
};

// The shortest text that reads back as the same double: the walk reads its
// bounds from text.
std::string ExactText(double value)
{
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// FNV-1a of the file's bytes, read a block at a time (no copy of the file).
std::optional<uint64_t> FileChecksum(const std::string& path)
{
    TInputFile file(path);
    if (!file.Error().empty()) return std::nullopt;
    uint64_t h = FnvBasis;
    char block[1 << 16];
    for (size_t n; (n = file.Read(block, sizeof block)) > 0;) h = DataChecksumOn(h, {block, n});
    if (!file.Error().empty()) return std::nullopt;
    return h;
}

} // namespace

std::optional<TDataRead> ReadDataRaster(const std::string& path)
{
    RegisterOnce();
    const TQuietErrors quiet;
    const std::string name = Printable(path);
    auto fail = [&](std::string why) { return TDataRead{std::nullopt, "cannot read " + name + ": " + why}; };
    const char* const textGrids[] = {"XYZ", nullptr};
    GDALDriverH driver = GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, nullptr, nullptr);
    if (!driver) return std::nullopt;
    const std::string kind = GDALGetDriverShortName(driver);
    for (const char* const* t = textGrids; *t; ++t)
        if (kind == *t) return std::nullopt;

    const std::unique_ptr<void, TCloseDataset> dataset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                                                  nullptr, nullptr, nullptr));
    if (!dataset) return fail("GDAL cannot read it as a raster (" + kind + ")" + TQuietErrors::Last());
    if (GDALGetRasterCount(dataset.get()) < 1) return fail("the raster has no band of values");
    GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
    const int64_t columns = GDALGetRasterXSize(dataset.get()), rows = GDALGetRasterYSize(dataset.get());
    if (columns < 2 || rows < 2)
        return fail("a grid needs 2 rows and 2 columns of heights at least, and this has " + std::to_string(rows) +
                    " by " + std::to_string(columns));
    if (columns * rows > MaxDataNodes) return fail("more than " + std::to_string(MaxDataNodes) + " heights");

    // x = t[0] + column t[1] + row t[2], y = t[3] + column t[4] + row t[5],
    // at a pixel's corner; its node is at its centre.
    double t[6] = {0, 1, 0, 0, 0, 1};
    const bool placed = GDALGetGeoTransform(dataset.get(), t) == CE_None;
    if (!placed) t[0] = t[3] = -0.5;
    if (t[2] != 0 || t[4] != 0)
        return fail("its grid is turned against x and y (a rotated geotransform); warp it north-up first");
    if (!(t[1] != 0 && t[5] != 0 && std::isfinite(t[0]) && std::isfinite(t[3])))
        return fail("its geotransform has a pixel without width or height");
    const double xFirst = t[0] + 0.5 * t[1], xLast = t[0] + (static_cast<double>(columns) - 0.5) * t[1];
    const double yFirst = t[3] + 0.5 * t[5], yLast = t[3] + (static_cast<double>(rows) - 0.5) * t[5];
    if (!std::isfinite(xLast - xFirst) || !std::isfinite(yLast - yFirst))
        return fail("its coordinates span more than a double holds");

    int hasNoData = 0, hasScale = 0, hasOffset = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    double scale = GDALGetRasterScale(band, &hasScale), offset = GDALGetRasterOffset(band, &hasOffset);
    if (!hasScale) scale = 1;
    if (!hasOffset) offset = 0;

    TDataGrid grid;
    grid.Columns = columns;
    grid.Rows = rows;
    try {
        grid.Z.resize(static_cast<size_t>(columns * rows));
    } catch (const std::bad_alloc&) {
        return fail(std::to_string(columns) + " by " + std::to_string(rows) + " heights are more than memory allows");
    }
    // Read a band of rows at a time, each straight into its place in the
    // grid: rising y, whichever way the raster's rows run.
    const bool falling = t[5] < 0, mirrored = t[1] < 0;
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t row = falling ? rows - 1 - r : r;
        if (GDALRasterIO(band, GF_Read, 0, static_cast<int>(r), static_cast<int>(columns), 1,
                         &grid.Z[static_cast<size_t>(row * columns)], static_cast<int>(columns), 1, GDT_Float64, 0,
                         0) != CE_None)
            return fail("GDAL could not read row " + std::to_string(r + 1) + TQuietErrors::Last());
    }
    for (int64_t row = 0; row < rows; ++row) {
        double* z = &grid.Z[static_cast<size_t>(row * columns)];
        if (mirrored) std::reverse(z, z + columns);
        for (int64_t k = 0; k < columns; ++k) {
            if ((hasNoData && z[k] == noData) || std::isnan(z[k])) {
                z[k] = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            z[k] = z[k] * scale + offset;
            if (!std::isfinite(z[k]))
                return fail("the height at row " + std::to_string((falling ? rows - 1 - row : row) + 1) + ", column " +
                            std::to_string((mirrored ? columns - 1 - k : k) + 1) + " is not a finite number");
        }
    }
    grid.X0 = std::min(xFirst, xLast);
    grid.X1 = std::max(xFirst, xLast);
    grid.Y0 = std::min(yFirst, yLast);
    grid.Y1 = std::max(yFirst, yLast);
    grid.X0Text = ExactText(grid.X0);
    grid.X1Text = ExactText(grid.X1);
    grid.Y0Text = ExactText(grid.Y0);
    grid.Y1Text = ExactText(grid.Y1);
    const std::optional<uint64_t> checksum = FileChecksum(path);
    if (!checksum) return fail("its bytes cannot be read again");
    grid.Checksum = *checksum;
    return TDataRead{std::move(grid), ""};
}
