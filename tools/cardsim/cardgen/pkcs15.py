"""The PKCS#15 files of the card, laid out as the card layer and the minidriver read them."""
from . import der

PKCS15_AID = bytes.fromhex("A000000063504B43532D3135")
APP_PATH = bytes.fromhex("3F004F00")
PRKDF_PATH = bytes.fromhex("3F005F00EF0D")
CDF_PATH = bytes.fromhex("3F005F00EF0E")
AODF_PATH = bytes.fromhex("3F005F00EF0F")
CARD_LABEL = "Torlanda eID"

# PIN flags: local, initialized, needs-padding.
_PIN_FLAGS = (1, 4, 5)
# Key usage as the card layer's built-in key records have it (0x22 and 0x204), access flags
# sensitive, always-sensitive, never-extractable, local (0x1D).
_AUTH_KEY_USAGE = (1, 5)
_SIGN_KEY_USAGE = (2, 9)
_KEY_ACCESS = (0, 2, 3, 4)


def _path(path):
    return der.seq(der.octets(path))


def ef_dir():
    template = (der.tlv(0x4F, PKCS15_AID) + der.tlv(0x50, CARD_LABEL.encode()) +
                der.tlv(0x51, APP_PATH))
    return der.tlv(0x61, template)


def odf():
    """Private keys under [1], certificates under [5] and PINs under [8]: the tags that the card
    layer takes each directory file from."""
    return (der.context(1, _path(PRKDF_PATH)) + der.context(5, _path(CDF_PATH)) +
            der.context(8, _path(AODF_PATH)))


def token_info(serial, versions):
    """serial: 8 bytes, which land at offsets 7 to 14 of the file; versions: the graphical and
    electrical personalisation and the electrical personalisation interface, which land at
    offsets 37, 38 and 39 (inside a proprietary element [6] that PKCS#15 readers skip)."""
    assert len(serial) == 8 and len(versions) == 3
    body = (der.integer(0) + der.octets(serial) +
            der.context(0, CARD_LABEL.encode(), constructed=False) +
            der.bit_string_named(0, 1))  # read-only, login required
    body += der.tlv(0x86, b"\x00\x00" + bytes(versions))
    out = der.seq(body)
    assert out[7:15] == serial and out[37:40] == bytes(versions), out.hex()
    return out


def _pin(label, pin_id, reference):
    common = der.seq(der.utf8(label), der.bit_string_named(0, 1))  # private, modifiable
    auth = der.seq(der.octets(bytes([pin_id])))
    attrs = der.seq(
        der.bit_string_named(*_PIN_FLAGS), der.enumerated(1),  # ascii-numeric
        der.integer(4), der.integer(8),  # min length, stored length
        der.tlv(0x80, bytes([reference])),  # PIN reference [0]
        der.octets(b"\xff"),  # pad character
        _path(bytes.fromhex("3F00")))
    return der.seq(common, auth, der.context(1, attrs))


def aodf():
    return _pin("Auth PIN", 1, 0x81) + _pin("Signature PIN", 2, 0x82)


def _private_key(label, key_id, pin_reference, usage, key_reference, bits):
    common = der.seq(der.utf8(label), der.bit_string_named(0),  # private
                     der.octets(bytes([pin_reference])))
    key = der.seq(der.octets(bytes([key_id])), der.bit_string_named(*usage),
                  der.bit_string_named(*_KEY_ACCESS), der.integer(key_reference))
    type_attrs = der.context(1, der.seq(_path(bytes.fromhex("3F005F00")), der.integer(bits)))
    obj = der.seq(common, key, type_attrs)
    # The minidriver reads the key size from the last two bytes of the first object, whose
    # length it takes from a one-byte length field.
    assert obj[1] < 0x80 and obj[obj[1]:obj[1] + 2] == bits.to_bytes(2, "big")
    return obj


def prkdf(key_refs, bits=2048):
    """key_refs: the card's references of the authentication and signature keys."""
    return (_private_key("CITIZEN AUTHENTICATION KEY", 0x45, 0x81, _AUTH_KEY_USAGE, key_refs[0],
                         bits) +
            _private_key("CITIZEN SIGNATURE KEY", 0x46, 0x82, _SIGN_KEY_USAGE, key_refs[1], bits))


def _certificate(label, cert_id, path, authority):
    common = der.seq(der.utf8(label))
    attrs = der.octets(bytes([cert_id]))
    if authority:
        attrs += der.boolean(True)
    return der.seq(common, der.seq(attrs), der.context(1, der.seq(_path(path))))


CERT_FILES = [  # (label, id, file, authority); the root last: the application layer skips it
    ("CITIZEN AUTHENTICATION CERTIFICATE", 0x45, "3F005F00EF09", False),
    ("CITIZEN SIGNATURE CERTIFICATE", 0x46, "3F005F00EF08", False),
    ("CITIZEN CA CERTIFICATE", 0x52, "3F005F00EF10", True),
    ("ROOT CA CERTIFICATE", 0x51, "3F005F00EF11", True),
]


def cdf():
    return b"".join(_certificate(label, cid, bytes.fromhex(path), authority)
                    for label, cid, path, authority in CERT_FILES)
