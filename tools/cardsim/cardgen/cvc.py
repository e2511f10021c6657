"""Secure messaging material of the test PKI: the card's Diffie-Hellman group and the terminal's
card-verifiable certificate, signed by the authority key (the card-verifiable root key 44).

The certificate (209 bytes) carries its content mostly inside the authority's signature, as an
ISO/IEC 9796-2 signature with partial message recovery (scheme 1, SHA-1):

    7F21 81CD
      5F37 8180 <signature: (6A || M1 || SHA-1(M1 || M2) || BC) ^ d mod n>   128 bytes
      5F38 3C   <M2: the last 60 bytes of the message>
      42   08   <CAR>
    message M = M1 (106 bytes) || M2 (60 bytes):
      CPI (1, 0x41) | CAR (8) | serial number (4) | CHR (8) | CHA (7) | algorithm identifier (6)
      | terminal modulus (128) | terminal exponent (4)

so the holder reference lies at bytes 14 to 21 of the recovered block, where the host takes it.
"""
import hashlib

# RFC 5114 section 2.1: the 1024-bit MODP group with a 160-bit prime order subgroup.
DH_P = int(
    "B10B8F96A080E01DDE92DE5EAE5D54EC52C99FBCFB06A3C69A6A9DCA52D23B616073E28675A23D189838EF1E2EE6"
    "52C013ECB4AEA906112324975C3CD49B83BFACCBDD7D90C4BD7098488E9C219A73724EFFD6FAE5644738FAA31A4F"
    "F55BCCC0A151AF5F0DC8B4BD45BF37DF365C1A65E68CFDA76D4DA708DF1FB2BC2E4A4371", 16)
DH_G = int(
    "A4D1CBD5C3FD34126765A442EFB99905F8104DD258AC507FD6406CFF14266D31266FEA1E5C41564B777E690F5504"
    "F213160217B4B01B886A5E91547F9E2749F4D7FBD7D3B9A92EE1909D0D2263F80A76A6A24C087A091F531DBF0A01"
    "69B6A28AD662A4D18E73AFA32D779D5918D08BC8858F4DCEF97C2A24855E6EEB22B3B2E5", 16)
DH_Q = int("F518AA8781A8DF278ABA4E7D64B7CB9D49462353", 16)

CAR = b"TLCVCA01"         # the authority's reference
CHR = b"TLTERM01"         # the test terminal
CHR_ROGUE = b"TLROGUE1"   # a terminal whose certificate a key outside the PKI signed
CHA = bytes.fromhex("F0544C49464401")      # holder authorisation: F0 "TLIFD" 01
ALGORITHM = bytes.fromhex("2B2403050301")  # signature scheme identifier of the certificate
CVC_SIZE = 209


def dh_options():
    """The image options of the card's DH group."""
    return {"dh_p": DH_P.to_bytes(128, "big").hex().upper(),
            "dh_q": DH_Q.to_bytes(20, "big").hex().upper(),
            "dh_g": DH_G.to_bytes(128, "big").hex().upper()}


def _raw_sign(key, block):
    numbers = key.private_numbers()
    n = numbers.public_numbers.n
    m = int.from_bytes(block, "big")
    if m >= n:
        raise ValueError("block not below the modulus")
    return pow(m, numbers.d, n).to_bytes((n.bit_length() + 7) // 8, "big")


def iso9796_block(recovered, digest):
    """6A || recovered part (106 bytes) || SHA-1 (20 bytes) || BC: the 128-byte signature block."""
    assert len(recovered) == 106 and len(digest) == 20
    return b"\x6a" + recovered + digest + b"\xbc"


def terminal_certificate(authority_key, terminal_key, chr_=CHR, serial=1):
    pub = terminal_key.public_key().public_numbers()
    message = (b"\x41" + CAR + serial.to_bytes(4, "big") + chr_ + CHA + ALGORITHM +
               pub.n.to_bytes(128, "big") + pub.e.to_bytes(4, "big"))
    assert len(message) == 166
    m1, m2 = message[:106], message[106:]
    signature = _raw_sign(authority_key, iso9796_block(m1, hashlib.sha1(message).digest()))
    body = b"\x5f\x37\x81\x80" + signature + b"\x5f\x38" + bytes([len(m2)]) + m2 + b"\x42\x08" + CAR
    cert = b"\x7f\x21\x81" + bytes([len(body)]) + body
    assert len(cert) == CVC_SIZE
    return cert
