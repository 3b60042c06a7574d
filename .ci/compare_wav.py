#!/usr/bin/env python3
"""Compares two WAV files written by the native and the Windows builds of the tool.

    compare_wav.py exact|pcm|format NATIVE WINDOWS
    compare_wav.py tag FILE      (prints the format tag: 1 for PCM)

Both must have the same chunks in the same order with the same lengths and the same format chunk.
exact: every byte equal. pcm: 16-bit samples within one step of each other (the decoders' rounding
of their floating-point synthesis differs between CPU code paths); other chunks equal. format: only
the layout and the format chunk (encoders may choose differently between equally good frames).
"""
import struct
import sys


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a RIFF WAVE file")
    out, pos = [], 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        out.append((cid, data[pos + 8:pos + 8 + size]))
        pos += 8 + size + (size & 1)
    return data, out


def main():
    if sys.argv[1] == "tag":
        _, cs = chunks(sys.argv[2])
        print(struct.unpack_from("<H", next(body for cid, body in cs if cid == b"fmt "))[0])
        return
    mode, native_path, windows_path = sys.argv[1:4]
    native_bytes, native = chunks(native_path)
    windows_bytes, windows = chunks(windows_path)
    if len(native_bytes) != len(windows_bytes):
        sys.exit(f"lengths differ: {len(native_bytes)} native, {len(windows_bytes)} Windows")
    layout = lambda cs: [(cid, len(body)) for cid, body in cs]
    if layout(native) != layout(windows):
        sys.exit(f"chunk layouts differ:\n  native  {layout(native)}\n  Windows {layout(windows)}")
    fmt = lambda cs: next(body for cid, body in cs if cid == b"fmt ")
    if fmt(native) != fmt(windows):
        sys.exit("format chunks differ")
    if mode == "exact" and native_bytes != windows_bytes:
        first = next(i for i, (a, b) in enumerate(zip(native_bytes, windows_bytes)) if a != b)
        sys.exit(f"files differ from byte {first}")
    if mode == "pcm":
        worst = 0
        for (cid, a), (_, b) in zip(native, windows):
            if cid != b"data":
                if a != b:
                    sys.exit(f"chunk {cid.decode('latin-1')!r} differs")
                continue
            n = len(a) // 2
            sa, sb = struct.unpack(f"<{n}h", a[:2 * n]), struct.unpack(f"<{n}h", b[:2 * n])
            worst = max((abs(x - y) for x, y in zip(sa, sb)), default=0)
        if worst > 1:
            sys.exit(f"decoded samples differ by up to {worst}")
        print(f"  largest sample difference: {worst}")


if __name__ == "__main__":
    main()
