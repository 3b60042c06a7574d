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


def nested_lists(n, inner=b''):
    for _ in range(n):
        inner = chunk(b'LIST', b'INFO' + inner)
    return inner


NESTED_70 = nested_lists(70)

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
    # Zero bytes where chunk headers should be: one entry each, however long.
    'riff_header_then_zeros.wav': riff(b'\0' * 4096),
    'zero_padding_between_chunks.wav': riff(FMT + b'\0' * 1000 + DATA),
    'zero_padding_to_riff_end.wav': riff(FMT + DATA + b'\0' * 512),
    # What lies after the end of the RIFF chunk: a LIST appended without updating the RIFF
    # length, zero bytes, bytes that are no chunk header, a header whose length does not fit,
    # and a few stray bytes.
    'list_after_riff_end.wav': riff(FMT + DATA) + INFO,
    'zeros_after_riff_end.wav': riff(FMT + DATA) + b'\0' * 100,
    'garbage_after_riff_end.wav': riff(FMT + DATA) + b'\x01\x02\x03\x04\xff\xff\xff\x7f' + b'garbage!' * 4,
    'list_then_garbage_after_riff_end.wav': riff(FMT + DATA) + INFO + b'\x1b[2Jgarbage',
    'chunk_past_eof_after_riff_end.wav': riff(FMT + DATA) + chunk(b'junk', b'abcd', length=1000),
    'stray_bytes_after_riff_end.wav': riff(FMT + DATA) + b'xyz',
    # Containers nested deeper than the reader's limit, then the audio.
    'nested_lists_70.wav': riff(FMT + NESTED_70 + DATA),
}

for name, content in files.items():
    with open(name, 'wb') as f:
        f.write(content)
