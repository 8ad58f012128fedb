#!/usr/bin/env bash
# Makes a GeoTIFF elevation model of made-up terrain, for the pictures in the
# docs: SIZE x SIZE heights from smooth value noise (a fixed seed, so the same
# file every time), with a lake as no data. x, y and z are in kilometres, x
# and y from the map's centre over 4 km by 4 km, z from 0 to 1.2: the view
# looks at the origin, so the terrain lies round it.
#
#   scripts/make-terrain.sh 400 terrain.tif
#
# Needs Python's numpy and GDAL's gdal_translate (Debian: python3-numpy,
# gdal-bin): numpy writes the heights as raw floats beside an ENVI header,
# which gdal_translate turns into a GeoTIFF with its geotransform and
# no-data value.
set -euo pipefail
size=${1:?usage: make-terrain.sh SIZE OUT.tif}
out=${2:?usage: make-terrain.sh SIZE OUT.tif}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$size" "$work/heights.raw" <<'PY'
import sys
import numpy as np
size, path = int(sys.argv[1]), sys.argv[2]
rng = np.random.default_rng(7)
z = np.zeros((size, size))
# Octaves of value noise: random heights on a coarse lattice, smoothly
# interpolated, each octave twice as fine and half as high.
for octave in range(6):
    cells = 3 * 2 ** octave
    lattice = rng.random((cells + 2, cells + 2))
    t = np.linspace(0, cells, size, endpoint=False)
    i = t.astype(int)
    f = t - i
    f = f * f * (3 - 2 * f)
    rows = lattice[i] * (1 - f)[:, None] + lattice[i + 1] * f[:, None]
    z += 0.5 ** octave * (rows[:, i] * (1 - f) + rows[:, i + 1] * f)
z = 1.2 * (z - z.min()) / (z.max() - z.min())
# A lake: the lowest tenth of the land holds no data.
z[z < np.quantile(z, 0.1)] = -9999
z.astype('<f4').tofile(path)
PY
cat >"$work/heights.hdr" <<HDR
ENVI
samples = $size
lines = $size
bands = 1
header offset = 0
data type = 4
interleave = bsq
byte order = 0
HDR
# The upper left corner at (-2, 2), rows running south, as in elevation models.
gdal_translate -q -of GTiff -a_nodata -9999 -a_ullr -2 2 2 -2 "$work/heights.raw" "$out"
