#!/usr/bin/env python3
"""Makes the byte fixtures of the checksum, compression, bundle, cipher and
archive tests, from the formats alone (hashlib, zlib and a small IDEA of its
own), without the C++ code. Run it in this folder: python3 make_fixtures.py
"""
import hashlib
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TEXT = "綜合所得稅結算申報書：納稅義務人、配偶及受扶養親屬。Tax year 105.\r\n".encode("cp950")
LENGTHS = [0, 1, 7, 8, 13, 4096, 4101]
CBC_LENGTHS = [48, 55, 56, 63, 64, 1000, 4096, 4101]
CBC_PASSWORD = "A123456789"
CBC_CHINESE_PASSWORD = "報稅密碼Pw12"
SALT = "HarborLanterns"
CODE_TABLE_PHRASE = "晴川雲海科技事業集團"
SETTINGS_PHRASE = "pinewood"


def plain(n):
    """The first n bytes of the text repeated."""
    return (TEXT * (n // len(TEXT) + 1))[:n]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# IDEA ------------------------------------------------------------------------

def idea_mul(a, b):
    a = a or 0x10000
    b = b or 0x10000
    return (a * b % 0x10001) & 0xFFFF


def idea_subkeys(key):
    k = int.from_bytes(key, "big")
    subkeys = []
    while len(subkeys) < 52:
        for i in range(8):
            subkeys.append((k >> (112 - 16 * i)) & 0xFFFF)
        k = ((k << 25) | (k >> 103)) & ((1 << 128) - 1)
    return subkeys[:52]


def idea_encrypt(subkeys, block):
    x1, x2, x3, x4 = struct.unpack(">4H", block)
    for r in range(8):
        z = subkeys[6 * r:6 * r + 6]
        y1 = idea_mul(x1, z[0])
        y2 = (x2 + z[1]) & 0xFFFF
        y3 = (x3 + z[2]) & 0xFFFF
        y4 = idea_mul(x4, z[3])
        t1 = idea_mul(y1 ^ y3, z[4])
        t2 = idea_mul((t1 + (y2 ^ y4)) & 0xFFFF, z[5])
        t1 = (t1 + t2) & 0xFFFF
        x1, x2, x3, x4 = y1 ^ t2, y3 ^ t2, y2 ^ t1, y4 ^ t1
    z = subkeys[48:52]
    return struct.pack(">4H", idea_mul(x1, z[0]), (x3 + z[1]) & 0xFFFF, (x2 + z[2]) & 0xFFFF,
                       idea_mul(x4, z[3]))


# The published vector of the IDEA paper.
assert idea_encrypt(idea_subkeys(bytes.fromhex("00010002000300040005000600070008")),
                    bytes.fromhex("0000000100020003")) == bytes.fromhex("11FBED2B01986DE5")


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def stream_encipher(phrase, data):
    subkeys = idea_subkeys(hashlib.md5(phrase.encode("cp950")).digest())
    feedback = idea_encrypt(subkeys, b"\xff" * 8)
    out = bytearray()
    full = len(data) - len(data) % 8
    for i in range(0, full, 8):
        c = idea_encrypt(subkeys, xor(data[i:i + 8], feedback))
        out += c
        feedback = xor(c, feedback)
    if full < len(data):
        out += xor(data[full:], idea_encrypt(subkeys, feedback))
    return bytes(out)


# Record cipher ---------------------------------------------------------------

def crc_text(data):
    return ("%08X" % zlib.crc32(data)).encode("ascii")


def record_encipher(password, data):
    pw = password.encode("cp950")
    key1 = hashlib.md5(pw + SALT.encode("ascii")).digest()
    key2 = hashlib.md5(pw[::-1] + SALT.encode("ascii")).digest()
    k = 16 - (len(data) + 8) % 16
    padded = data + crc_text(data) + bytes([int(str(k), 16)]) * k
    blocks = [padded[i:i + 16] for i in range(0, len(padded), 16)]
    iv = hashlib.md5(padded[16:]).digest()
    chained = []
    previous = iv
    for block in blocks:
        previous = xor(xor(block, previous), key1)
        chained.append(previous)
    return b"".join(xor(c, key2) if i % 2 == 0 else c for i, c in enumerate(chained))


# Export bundle ---------------------------------------------------------------

def bundle_string(name_bytes, long_form=False):
    if len(name_bytes) <= 255 and not long_form:
        return b"\x06" + bytes([len(name_bytes)]) + name_bytes
    return b"\x0c" + struct.pack("<i", len(name_bytes)) + name_bytes


def bundle_integer(value):
    if -128 <= value <= 127:
        return b"\x02" + struct.pack("<b", value)
    if -32768 <= value <= 32767:
        return b"\x03" + struct.pack("<h", value)
    return b"\x04" + struct.pack("<i", value)


def bundle_entry(name, data, long_form=False):
    return bundle_string(name.encode("cp950"), long_form) + bundle_integer(len(data)) + data


# ZLB archive -----------------------------------------------------------------

def zlb_archive(files):
    """files: (name, bytes) in order; level 9 (fcMaximum, ordinal 3)."""
    out = bytearray()
    entries = bytearray()
    for name, data in files:
        deflated = zlib.compress(data, 9)
        packed = len(deflated) < len(data)
        stored = deflated if packed else data
        name_bytes = name.encode("cp950")
        entry = bytearray(532)
        entry[0] = len(name_bytes)
        entry[1:1 + len(name_bytes)] = name_bytes
        struct.pack_into("<iiiIBB", entry, 512, len(data), len(stored), len(out), zlib.crc32(data),
                         0 if packed else 1, 3 if packed else 0)
        entries += entry
        out += stored
    offset = len(out)
    directory = zlib.compress(bytes(entries), 9)
    out += directory
    trailer = struct.pack("<Iiiiib", zlib.crc32(bytes(out)), len(files), 1, len(directory), offset, 1)
    return bytes(out) + trailer + bytes(15)


def main():
    sizes = sorted(set(LENGTHS + CBC_LENGTHS + [70000]))
    for n in sizes:
        write("plain_%d.bin" % n, plain(n))
    write("crc32.txt", "".join("%d %08X\n" % (n, zlib.crc32(plain(n))) for n in sizes).encode("ascii"))
    for n in LENGTHS:
        write("zlib_%d.bin" % n, zlib.compress(plain(n), 9))
        write("idea_code_%d.bin" % n, stream_encipher(CODE_TABLE_PHRASE, plain(n)))
    write("zlib_bomb.bin", zlib.compress(bytes(64 * 1024 * 1024 + 1), 9))
    write("idea_code_table.bin", stream_encipher(CODE_TABLE_PHRASE, zlib.compress(plain(4101), 9)))
    for n in [13, 4101]:
        write("idea_settings_%d.bin" % n, stream_encipher(SETTINGS_PHRASE, plain(n)))
    for n in CBC_LENGTHS:
        write("cbc_%d.bin" % n, record_encipher(CBC_PASSWORD, plain(n)))
    write("cbc_zhpw_4101.bin", record_encipher(CBC_CHINESE_PASSWORD, plain(4101)))

    write("bundle.prn", bundle_entry("a100.dat", plain(100)) + bundle_entry("申報資料.NTX", plain(200)) +
          bundle_entry("報表.Prx", plain(70000)))
    write("bundle_long_string.prn", bundle_entry("long.txt", plain(13), long_form=True))

    noise = random.Random(105).randbytes(1000)
    write("noise_1000.bin", noise)
    write("archive_one.zlb", zlb_archive([("ZVR105.TXT", plain(4101))]))
    write("archive_three.zlb", zlb_archive([("ZVR105.TXT", plain(4101)), ("空白.dat", b""),
                                            ("noise.bin", noise)]))


if __name__ == "__main__":
    main()
