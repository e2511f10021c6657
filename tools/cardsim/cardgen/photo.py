"""The holder's photo file (5F00/EF01): CBEFF header, facial record header, facial information,
image information, then a JPEG 2000 (JP2) image made with OpenJPEG's opj_compress, zero-padded.
"""
import math
import os
import subprocess
import tempfile

WIDTH, HEIGHT = 120, 150
FILE_SIZE = 13000
HEADER_SIZE = 80
MAX_IMAGE = FILE_SIZE - HEADER_SIZE


def _portrait(seed):
    """A synthetic portrait (RGB rows): no real face, only shapes that look like one."""
    hue = (seed * 53) % 360
    skin = [(236, 200, 170), (198, 150, 115), (150, 105, 75), (244, 215, 190)][seed % 4]
    hair = [(60, 40, 25), (20, 20, 20), (170, 120, 60), (120, 120, 120)][(seed // 4) % 4]
    bg_a = tuple(int(200 + 40 * math.cos(math.radians(hue + k * 120))) for k in range(3))
    pixels = bytearray()
    cx, cy = WIDTH / 2, HEIGHT * 0.46
    for y in range(HEIGHT):
        for x in range(WIDTH):
            shade = 0.85 + 0.15 * y / HEIGHT
            colour = tuple(int(c * shade) for c in bg_a)
            # shoulders
            if y > HEIGHT * 0.78 and abs(x - cx) < (y - HEIGHT * 0.70) * 1.6:
                colour = (40 + seed * 17 % 80, 60, 110)
            # hair behind the head
            if ((x - cx) / 40) ** 2 + ((y - cy + 8) / 50) ** 2 < 1:
                colour = hair
            # face
            if ((x - cx) / 32) ** 2 + ((y - cy) / 42) ** 2 < 1:
                colour = skin
                if y < cy - 28:
                    colour = hair
            # eyes
            for ex in (cx - 12, cx + 12):
                if ((x - ex) / 5) ** 2 + ((y - cy + 6) / 3) ** 2 < 1:
                    colour = (250, 250, 250)
                if ((x - ex) / 2) ** 2 + ((y - cy + 6) / 2) ** 2 < 1:
                    colour = (40, 70, 90)
            # mouth
            if abs(y - (cy + 22 - ((x - cx) / 10) ** 2)) < 1.5 and abs(x - cx) < 11:
                colour = (160, 60, 60)
            pixels += bytes(colour)
    return bytes(pixels)


def source_ppm(seed):
    """The portrait that jp2_image encodes, as a binary PPM file (kept beside each card image, so
    that tests can compare a decoded photo with it)."""
    return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + _portrait(seed)


def jp2_image(seed, opj_compress="opj_compress"):
    """The portrait as a JP2 file made by opj_compress (deterministic for one OpenJPEG build)."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "portrait.ppm")
        dst = os.path.join(tmp, "portrait.jp2")
        with open(src, "wb") as f:
            f.write(source_ppm(seed))
        for ratio in (12, 20, 30, 50, 80):
            subprocess.run([opj_compress, "-i", src, "-o", dst, "-r", str(ratio)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(dst, "rb") as f:
                image = f.read()
            if len(image) <= MAX_IMAGE:
                return image
    raise RuntimeError("the photo does not fit its file")


def _be(n, size):
    return n.to_bytes(size, "big")


def headers(image_length):
    """The 80 bytes before the image. The host does not interpret them; they follow the facial
    record format (ISO/IEC 19794-5) inside a biometric information template."""
    record = 14 + 20 + 12 + image_length
    block = record  # biometric data block 5F2E holds the facial record
    bit_content = 12 + 5 + block  # BHT (A1) + 5F2E header + data
    bgit_content = 3 + 5 + bit_content
    dg2_content = 5 + bgit_content
    cbeff = (b"\x75\x82" + _be(dg2_content, 2) +
             b"\x7F\x61\x82" + _be(bgit_content, 2) +
             b"\x02\x01\x01" +
             b"\x7F\x60\x82" + _be(bit_content, 2) +
             b"\xA1\x0A\x81\x01\x02\x82\x01\x00\x87\x02\x01\x01" +
             b"\x5F\x2E\x82" + _be(block, 2))
    assert len(cbeff) == 34
    facial_header = b"FAC\x00" + b"010\x00" + _be(record, 4) + _be(1, 2)
    facial_info = (_be(20 + 12 + image_length, 4) + _be(0, 2) +
                   b"\x00" + b"\x00" + b"\x00" + b"\x00\x00\x00" + b"\x00\x00" +
                   b"\x00\x00\x00" + b"\x00\x00\x00")
    image_info = (b"\x01" + b"\x01" + _be(WIDTH, 2) + _be(HEIGHT, 2) + b"\x01" + b"\x02" +
                  _be(0, 2) + _be(0, 2))
    out = cbeff + facial_header + facial_info + image_info
    assert len(out) == HEADER_SIZE
    return out


def build_file(image):
    data = headers(len(image)) + image
    return data + bytes(FILE_SIZE - len(data))
