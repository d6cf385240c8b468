#!/usr/bin/python3
"""Packs PNG images into a Windows icon file (.ico), each kept as PNG, as Windows reads
them since Vista:  make-icon.py OUTPUT.ico IMAGE.png...  (each image square, 1-256 px)."""
import struct
import sys

output, images = sys.argv[1], [open(name, "rb").read() for name in sys.argv[2:]]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
directory, data = b"", b""
for png in images:
    width, height = struct.unpack(">II", png[16:24])
    directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png),
                             offset + len(data))
    data += png
with open(output, "wb") as out:
    out.write(header + directory + data)
