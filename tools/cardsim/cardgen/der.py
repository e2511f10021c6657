"""A small DER encoder: just what the card files and the security object need."""


def length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def tlv(tag, value):
    """tag is the whole identifier (one or more bytes, e.g. 0x30, 0x7F49)."""
    tag_bytes = tag.to_bytes((tag.bit_length() + 7) // 8 or 1, "big")
    return tag_bytes + length(len(value)) + value


def seq(*items):
    return tlv(0x30, b"".join(items))


def set_of(*items):
    # DER orders SET OF by the encoded elements.
    return tlv(0x31, b"".join(sorted(items)))


def integer(n):
    if n == 0:
        return tlv(0x02, b"\x00")
    body = n.to_bytes((n.bit_length() + 8) // 8, "big", signed=True)
    return tlv(0x02, body)


def octets(data):
    return tlv(0x04, bytes(data))


def null():
    return b"\x05\x00"


def boolean(flag):
    return tlv(0x01, b"\xff" if flag else b"\x00")


def enumerated(n):
    return tlv(0x0A, integer(n)[2:])


def utf8(text):
    return tlv(0x0C, text.encode("utf-8"))


def generalized_time(text):
    return tlv(0x18, text.encode("ascii"))


def utc_time(text):
    return tlv(0x17, text.encode("ascii"))


def oid(dotted):
    parts = [int(p) for p in dotted.split(".")]
    body = bytearray([parts[0] * 40 + parts[1]])
    for p in parts[2:]:
        chunk = [p & 0x7F]
        p >>= 7
        while p:
            chunk.append(0x80 | (p & 0x7F))
            p >>= 7
        body.extend(reversed(chunk))
    return tlv(0x06, bytes(body))


def bit_string_named(*bits):
    """A BIT STRING of named bits (bit 0 is the most significant bit of the first byte)."""
    if not bits:
        return tlv(0x03, b"\x00")
    top = max(bits)
    nbytes = top // 8 + 1
    value = bytearray(nbytes)
    for b in bits:
        value[b // 8] |= 0x80 >> (b % 8)
    unused = nbytes * 8 - (top + 1)
    return tlv(0x03, bytes([unused]) + bytes(value))


def context(n, value, constructed=True):
    return tlv((0xA0 if constructed else 0x80) | n, value)
