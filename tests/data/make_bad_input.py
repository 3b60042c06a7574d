#!/usr/bin/env python3
"""Writes the small malformed WAV files used by the bad-input tests and as fuzzing seeds.

Each file is named after the fault it carries. Run from this folder; the files are committed, so
this only needs running again when a case is added.
"""
import struct


def chunk(ctype, body, length=None, pad=True):
    n = len(body) if length is None else length
    out = ctype + struct.pack('<I', n) + body
    if pad and len(body) % 2:
        out += b'\0'
    return out


def riff(body, length=None):
    n = 4 + len(body) if length is None else length
    return b'RIFF' + struct.pack('<I', n) + b'WAVE' + body


# 16-bit stereo 8 kHz PCM format.
FMT = chunk(b'fmt ', struct.pack('<HHIIHHH', 1, 2, 8000, 32000, 4, 16, 0))
SAMPLES = struct.pack('<8h', 1, -1, 2, -2, 300, -300, 32767, -32768)
DATA = chunk(b'data', SAMPLES)
INFO = chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Title\0') + chunk(b'IART', b'Band\0'))

files = {
    'valid_pcm16.wav': riff(FMT + INFO + DATA),
    'empty_file.wav': b'',
    'truncated_riff_header.wav': riff(FMT + DATA)[:7],
    'truncated_in_fmt.wav': riff(FMT + DATA)[:12 + 8 + 6],
    'truncated_in_data.wav': riff(FMT + DATA)[:-6],
    'chunk_length_past_eof.wav': riff(FMT + chunk(b'junk', b'abcd', length=4000) + DATA),
    'odd_chunk_padded.wav': riff(FMT + chunk(b'junk', b'abcde') + DATA),
    'odd_chunk_at_eof.wav': riff(FMT + DATA + chunk(b'junk', b'abcde', pad=False)),
    'riff_length_too_long.wav': riff(FMT + DATA, length=100000),
    'riff_length_too_short.wav': riff(FMT + DATA, length=20),
    'missing_fmt.wav': riff(DATA),
    'missing_data.wav': riff(FMT + INFO),
    'zero_length_chunks.wav': riff(chunk(b'junk', b'') + FMT + chunk(b'LIST', b'', length=0) +
                                   chunk(b'data', b'')),
    'zero_length_fmt.wav': riff(chunk(b'fmt ', b'') + DATA),
    'length_4gb_chunk.wav': riff(FMT + chunk(b'junk', b'abcd', length=0xFFFFFFFF) + DATA),
    'length_4gb_data.wav': riff(FMT + chunk(b'data', SAMPLES, length=0xFFFFFFFF)),
    'length_4gb_riff.wav': riff(FMT + DATA, length=0xFFFFFFFF),
    'length_4gb_cart.wav': riff(FMT + chunk(b'cart', b'0101' + b'T' * 60, length=0xFFFFFFF0) + DATA),
    'list_in_list.wav': riff(FMT + chunk(b'LIST', b'adtl' + INFO) + DATA),
    'list_too_short_for_type.wav': riff(FMT + chunk(b'LIST', b'IN') + DATA),
}

for name, content in files.items():
    with open(name, 'wb') as f:
        f.write(content)
