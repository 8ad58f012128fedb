#!/usr/bin/env python3
# Writes the small hostile seeds of the settings fuzz target into
# fuzz/corpus/settings_fuzz/: each a file that once made a reader hold far
# more than it needed, hang, or pass on text it should not have.
import pathlib, struct, zlib

out = pathlib.Path(__file__).parent / "corpus" / "settings_fuzz"
settings = b'{"format": "surface3d settings", "version": "1.0", "alfa": "45"}'

def chunk(kind, data, length=None):
    return struct.pack(">I", len(data) if length is None else length) + kind + data + \
        struct.pack(">I", zlib.crc32(kind + data))

png_head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
seeds = {
    # A settings chunk whose length says 2^31 - 1.
    "hostile-chunk-length.png": png_head + struct.pack(">I", 0x7FFFFFFF) + b"iTXtsurface3d\0\0\0\0\0" + settings,
    # A compressed settings text that inflates to 2 MiB.
    "hostile-text-bomb.png": png_head + chunk(b"iTXt", b"surface3d\0\1\0\0\0" + zlib.compress(b" " * (2 << 20), 9)),
    # 300 unknown keys (the limit is 256).
    "hostile-keys.json": b'{"format":"surface3d settings","version":"1.0"' +
        b"".join(b',"k%d":0' % i for i in range(300)) + b"}",
    # Control characters and a sign in the version.
    "hostile-version.json": b'{"format": "surface3d settings", "version": "2.\\r\\n\\u000b\\f0"}',
    "hostile-version-sign.json": b'{"format": "surface3d settings", "version": "1.-5"}',
    # JSON, a NUL byte and anything.
    "hostile-nul.json": settings + b"\0 anything {{{",
}

# A PDF whose document information stands in an object stream that inflates
# to 1 MiB (the limit is 256 KiB), found through a cross-reference stream.
def object_stream_pdf(inflated):
    pdf = bytearray(b"%PDF-1.5\n")
    catalog = len(pdf)
    pdf += b"1 0 obj\n<< /Type /Catalog >>\nendobj\n"
    stream = len(pdf)
    data = zlib.compress(b"2 0 << /Subject (x) >>" + b" " * inflated, 9)
    pdf += b"3 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length %d >>\nstream\n" % len(data)
    pdf += data + b"\nendstream\nendobj\n"
    xref = len(pdf)
    rows = b"".join(struct.pack(">BIB", *r) for r in [(0, 0, 0), (1, catalog, 0), (2, 3, 0), (1, stream, 0), (1, xref, 0)])
    pdf += b"4 0 obj\n<< /Type /XRef /Size 5 /W [1 4 1] /Root 1 0 R /Info 2 0 R /Length %d >>\nstream\n" % len(rows)
    pdf += rows + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(pdf)

seeds["hostile-object-stream.pdf"] = object_stream_pdf(1 << 20)
for name, data in seeds.items():
    (out / name).write_bytes(data)
