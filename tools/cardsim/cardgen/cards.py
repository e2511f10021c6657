"""The card images: which cards exist, and how one card's files are put together."""
import json
import os

from cryptography import x509

from . import cvc, identity, photo, pki as pki_mod, pkcs15, sod
from .holders import HOLDERS
from .rsagen import pem_private

ATR = {
    (0, "VOB"): "3B7F95000080318065B0831100C81200848290 00",
    (0, "KAL"): "3B7F95000080318065B0831100C81210848290 00",
    (1, "VOB"): "3BD8960080 31FE44005312 00840F90001F",
    (1, "KAL"): "3BD8960080 31FE44005312 10840F90000F",
}
GEMSAFE_ATR = "3B7D95000080318065B0831100C883009000"
BLANK_ATR = "3B021450"

# Secrets of every test card (test material, documented in the README). On chip version 0 the
# activation code is the signature PUK (both are reference 85).
PINS = {"pin.auth": "1234", "pin.sign": "123456", "puk.auth": "12345678",
        "puk.sign": "87654321", "activation": "4321"}

CERT_FILE_SIZE = 2000
NOTES_SIZE = 1000
FINGERPRINT_FILE_SIZE = 2048
TRACE_SIZE = 16
ACTIVATION_DATA = bytes.fromhex("20240601")


class CardSpec:
    def __init__(self, name, description, chip=1, kind="VOB", holder="ana", serial=None,
                 keyset=None, atr=None, profile="national", fingerprints="both",
                 activated=True, notes="", cert_status="good", fault=None, versions=(1, 2, 1),
                 tries_left=None, identity_fields=None):
        self.name = name
        self.description = description
        self.chip = chip
        self.kind = kind
        self.holder = holder
        self.serial = bytes.fromhex(serial) if serial else None
        self.keyset = keyset or name
        self.atr = (atr or ATR.get((chip, kind), "")).replace(" ", "")
        self.profile = profile
        self.fingerprints = fingerprints
        self.activated = activated
        self.notes = notes
        self.cert_status = cert_status
        self.fault = fault
        self.versions = bytes(versions)
        # Tries left of some PINs and PUKs at insertion, by label ("Auth PIN", "Signature PUK" ...).
        self.tries_left = tries_left or {}
        # Identity fields written with other values than the holder's, by field name: a text, or
        # bytes that are no UTF-8 text. The security object is signed over them.
        self.identity_fields = identity_fields or {}


def _variant(name, description, serial, **changes):
    base = dict(chip=1, kind="VOB", holder="ana", keyset="chip1-vob")
    base.update(changes)
    return CardSpec(name, description, serial=serial, **base)


CARDS = [
    CardSpec("chip0-vob", "chip version 0, national identity card", chip=0, kind="VOB",
             holder="joao", serial="1931425364758697"),
    CardSpec("chip0-kal", "chip version 0, residence permit; no fingerprints", chip=0,
             kind="KAL", holder="chloe", serial="1932435465768798", fingerprints="none"),
    CardSpec("chip1-vob", "chip version 1, national identity card (the demo card)", chip=1,
             kind="VOB", holder="ana", serial="2931425364758697",
             notes="Notas públicas do cartão de teste: grupo sanguíneo A+."),
    CardSpec("chip1-kal", "chip version 1, residence permit; right fingerprint only", chip=1,
             kind="KAL", holder="kofi", serial="2932435465768798", fingerprints="right"),
    CardSpec("chip0-vob-marks", "chip version 0, national identity card; names with quotes, \"<\", "
             "\"&\", \";\" and a line break", chip=0, kind="VOB", holder="rui",
             serial="1934455667788990"),
    CardSpec("chip1-vob-markup", "chip version 1, national identity card; names (and so the "
             "certificates' subjects) that are HTML mark-up", chip=1, kind="VOB", holder="lia",
             serial="2934455667788991", keyset="chip1-vob"),
    CardSpec("gemsafe", "chip version 0 card with a Gemsafe answer-to-reset", chip=0,
             kind="VOB", holder="ines", serial="1933445566778899", atr=GEMSAFE_ATR),
    CardSpec("blank", "a card of no known kind: every applet selection answers 6A82",
             profile="iso", atr=BLANK_ATR),
    _variant("chip1-vob-not-activated", "not activated yet (trace byte 5 is 00)",
             "2941425364758691", activated=False),
    _variant("chip1-vob-sod-bad-id", "identity file changed after the security object was signed",
             "2941425364758692", fault="sod-bad-id"),
    _variant("chip1-vob-sod-bad-photo", "photo changed after the security object was signed",
             "2941425364758693", fault="sod-bad-photo"),
    _variant("chip1-vob-sod-bad-key", "card authentication key changed after signing",
             "2941425364758694", fault="sod-bad-key"),
    _variant("chip1-vob-cloned", "a copy of a card's files with a key pair of its own: the card "
             "authentication key pair was replaced after the security object was signed",
             "2941425364758613", fault="card-key-replaced"),
    _variant("chip1-vob-sod-expired-signer", "security object signed with an expired certificate",
             "2941425364758695", fault="sod-expired-signer"),
    _variant("chip1-vob-sod-rogue-signer",
             "security object signed under a CA outside the test PKI", "2941425364758696",
             fault="sod-rogue-signer"),
    _variant("chip1-vob-sod-truncated", "security object file cut in the middle",
             "2941425364758697", fault="sod-truncated"),
    _variant("chip1-vob-id-truncated", "identity file cut after 300 bytes",
             "2941425364758698", fault="id-truncated"),
    _variant("chip1-vob-pins-blocked", "both PINs blocked, as on a card not yet activated; one try "
             "left of each PUK", "2941425364758614",
             tries_left={"Auth PIN": 0, "Signature PIN": 0, "Auth PUK": 1,
                         "Signature PUK": 1}),
    _variant("chip1-kal-latin1-type", "chip version 1, residence permit whose document type is "
             "Latin-1, not UTF-8, text", "2942435465768701", kind="KAL", holder="kofi",
             keyset="chip1-kal", identity_fields={"document_type": "Título".encode("latin-1")}),
    _variant("chip1-vob-revoked", "both citizen certificates revoked (key compromise)",
             "2941425364758699", cert_status="revoked"),
    _variant("chip1-vob-suspended", "both citizen certificates on hold",
             "2941425364758611", cert_status="suspended"),
    _variant("chip1-vob-expired-certs", "both citizen certificates expired in 2019",
             "2941425364758612", cert_status="expired"),
]
CARDS_BY_NAME = {c.name: c for c in CARDS}


def _wsq_stub(label, seed):
    """A fingerprint record with the WSQ start and end markers around a comment segment (no real
    fingerprint image; the host looks only at the markers)."""
    text = ("JURN synthetic fingerprint: %s" % label).encode()
    filler = bytes((seed * 31 + i * 7) % 0xFE for i in range(96))  # never 0xFF
    comment = text + b" " + filler
    return b"\xFF\xA0" + b"\xFF\xA8" + (len(comment) + 2).to_bytes(2, "big") + comment + b"\xFF\xA1"


def _fingerprint_file(which, seed):
    if which == "none":
        content = b"\xAB\xCD\xAB\xCD"
    elif which == "right":
        content = b"\xAB\xCD" + _wsq_stub("right index finger", seed + 1)
    else:
        content = _wsq_stub("left index finger", seed) + _wsq_stub("right index finger", seed + 1)
    return content + bytes(FINGERPRINT_FILE_SIZE - len(content))


def _pad(data, size):
    if len(data) > size:
        raise ValueError("%d bytes do not fit a file of %d" % (len(data), size))
    return data + bytes(size - len(data))


class BuiltCard:
    """What the PKI needs to know about a card after it is built (for CRLs and OCSP)."""

    def __init__(self, spec, auth_cert=None, sign_cert=None):
        self.spec = spec
        self.auth_cert = auth_cert
        self.sign_cert = sign_cert


def _pin(ref, label, value, tries, puk=None):
    pin = {"ref": "%02X" % ref, "label": label, "value": value, "encoding": "ascii", "pad": "FF",
           "stored_length": 8, "min_length": 4, "max_length": 8, "max_tries": tries,
           "tries_left": tries}
    if puk is not None:
        pin["puk"] = "%02X" % puk
    return pin


def _pins(chip, tries_left=None):
    """PIN 81 opens the authentication key, PIN 82 the signature key. Chip version 0 keeps the
    PUKs under 84 and 85, chip version 1 under 83 and 84. The activation code is 85 on both: on
    chip version 0 that is the signature PUK's reference, so there one object serves both."""
    auth_puk, sign_puk = (0x84, 0x85) if chip == 0 else (0x83, 0x84)
    pins = [_pin(0x81, "Auth PIN", PINS["pin.auth"], 3, auth_puk),
            _pin(0x82, "Signature PIN", PINS["pin.sign"], 3, sign_puk),
            _pin(auth_puk, "Auth PUK", PINS["puk.auth"], 5),
            _pin(sign_puk, "Signature PUK", PINS["puk.sign"], 5)]
    if chip != 0:
        pins.append(_pin(0x85, "Card Activation Code", PINS["activation"], 3))
    for pin in pins:
        if pin["label"] in (tries_left or {}):
            pin["tries_left"] = tries_left[pin["label"]]
    return pins


def _keys(chip, auth_key, sign_key, card_auth_key):
    """Chip version 0 knows the keys as 01 and 02; chip version 1 as 81 and 82 (the card layer)
    and as 83 and 84 (the minidriver)."""
    refs = {"auth": [0x01], "sign": [0x02]} if chip == 0 else {"auth": [0x81, 0x83],
                                                               "sign": [0x82, 0x84]}
    keys = []
    for role, key, pin in (("auth", auth_key, 0x81), ("sign", sign_key, 0x82)):
        for ref in refs[role]:
            keys.append({"ref": "%02X" % ref, "algorithm": "rsa", "pkcs8": _pkcs8(key).hex().upper(),
                         "pins": ["%02X" % pin], "attributes": {"role": role}})
    # The card authentication key (used by secure messaging) under a reference of its own.
    keys.append({"ref": "%02X" % CARD_AUTH_KEY_REF, "algorithm": "rsa",
                 "pkcs8": _pkcs8(card_auth_key).hex().upper(), "pins": [],
                 "attributes": {"role": "card-auth"}})
    return keys


def _pkcs8(key):
    from cryptography.hazmat.primitives import serialization
    return key.private_bytes(serialization.Encoding.DER, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())


# The card authentication key answers to 77, as the internal authentication names it.
CARD_AUTH_KEY_REF = 0x77

# Who may read and update each elementary file (everything else: read always, update never).
ACCESS = {
    "3F000003": ("always", "pin:85"),
    "3F005F00EF03": ("pin:81", "never"),
    "3F005F00EF05": ("always", "pin:81"),
    "3F005F00EF06": ("pin:81", "pin:81"),
    "3F005F00EF07": ("always", "pin:81"),
}
DIRECTORIES = ["3F00", "3F004F00", "3F005F00"]


def _file_entries(files):
    entries = [{"path": _slashed(d), "type": "df"} for d in DIRECTORIES]
    entries[1]["aid"] = pkcs15.PKCS15_AID.hex().upper()
    for path, data in sorted(files.items()):
        read, update = ACCESS.get(path, ("always", "never"))
        entries.append({"path": _slashed(path), "type": "ef", "read": read, "update": update,
                        "size": len(data), "data": data.hex().upper()})
    return entries


def _slashed(path):
    return "/".join(path[i:i + 4] for i in range(0, len(path), 4))


def image_document(spec, files=None, pins=None, keys=None, options=None):
    doc = {"format": "jurn-cardsim-image/1", "profile": spec.profile,
           "label": "%s: %s" % (spec.name, spec.description), "atr": spec.atr,
           "protocols": ["T=0"] if spec.chip == 0 or spec.profile != "national" else ["T=0", "T=1"]}
    if spec.profile == "national":
        doc["behaviour"] = ({"read_max": 256, "read_short_eof": "ok"} if spec.chip == 0 else
                            {"read_max": 231, "read_le_too_long": "6C", "read_short_eof": "ok"})
        doc["options"] = options
        doc["files"] = _file_entries(files)
        doc["pins"] = pins
        doc["keys"] = keys
    else:
        doc["files"] = [{"path": "3F00", "type": "df"}]
    return doc


def build(spec, pki, keys, out_dir):
    os.makedirs(out_dir)
    if spec.profile != "national":
        _write(os.path.join(out_dir, "image.json"), _json(image_document(spec)))
        return BuiltCard(spec)

    kal = spec.kind == "KAL"
    holder = HOLDERS[spec.holder]
    seed = sum(spec.serial)
    auth_key = keys.get("%s/auth" % spec.keyset)
    sign_key = keys.get("%s/sign" % spec.keyset)
    card_auth_key = keys.get("%s/card-auth" % spec.keyset, 1024)
    auth_cert, sign_cert = pki.citizen_certs(spec.name, holder, auth_key, sign_key,
                                             expired=spec.cert_status == "expired")

    replaced = spec.identity_fields
    id_file = identity.build_file(holder, kal, card_auth_key.public_key(), replaced)
    photo_seed = seed
    image = photo.jp2_image(photo_seed)
    photo_file = photo.build_file(image)
    fingerprint_file = _fingerprint_file(spec.fingerprints, seed)

    hashes = [sod.sha256(identity.pack_id_data(id_file, kal)),
              sod.sha256(photo_file.rstrip(b"\x00")),
              sod.sha256(fingerprint_file.rstrip(b"\x00")),
              sod.sha256(identity.pack_public_key(id_file, kal))]
    signer = {"sod-expired-signer": pki.sod_signer_expired,
              "sod-rogue-signer": pki.sod_signer_rogue}.get(spec.fault, pki.sod_signer)
    sod_file = sod.build_file(hashes, signer, pki.sod_signer_key)

    # Faults are applied after the security object is signed, so that it no longer matches.
    if spec.fault == "sod-bad-id":
        id_file = _replace_field(id_file, kal, "given_name", "Ana Lúcia")
    elif spec.fault == "sod-bad-photo":
        photo_seed = seed + 1
        photo_file = photo.build_file(photo.jp2_image(photo_seed))
    elif spec.fault == "sod-bad-key":
        other = keys.get("%s/card-auth-other" % spec.keyset, 1024)
        id_file = identity.build_file(holder, kal, other.public_key(), replaced)
    elif spec.fault == "card-key-replaced":
        # The identity file names the new public key and the card signs with its private half.
        card_auth_key = keys.get("%s/card-auth-other" % spec.keyset, 1024)
        id_file = identity.build_file(holder, kal, card_auth_key.public_key(), replaced)
    elif spec.fault == "sod-truncated":
        sod_file = sod_file[:len(sod_file) // 2]
    elif spec.fault == "id-truncated":
        id_file = id_file[:300]

    trace = bytearray(TRACE_SIZE)
    if spec.activated:
        trace[0:6] = ACTIVATION_DATA + b"\x00\x01"
    notes = _pad(spec.notes.encode("utf-8"), NOTES_SIZE)
    key_refs = (1, 2) if spec.chip == 0 else (0x81, 0x82)

    files = {
        "3F002F00": pkcs15.ef_dir(),
        "3F000003": bytes(trace),
        "3F004F005031": pkcs15.odf(),
        "3F004F005032": pkcs15.token_info(spec.serial, spec.versions),
        "3F005F00EF0D": pkcs15.prkdf(key_refs),
        "3F005F00EF0E": pkcs15.cdf(),
        "3F005F00EF0F": pkcs15.aodf(),
        "3F005F00EF01": photo_file,
        "3F005F00EF02": id_file,
        "3F005F00EF03": fingerprint_file,
        "3F005F00EF04": sod_file,
        "3F005F00EF05": notes,
        "3F005F00EF06": bytes(NOTES_SIZE),
        "3F005F00EF07": bytes(NOTES_SIZE),
        "3F005F00EF08": _pad(pki_mod.der(sign_cert), CERT_FILE_SIZE),
        "3F005F00EF09": _pad(pki_mod.der(auth_cert), CERT_FILE_SIZE),
        "3F005F00EF10": _pad(pki_mod.der(pki.citizen.cert), CERT_FILE_SIZE),
        "3F005F00EF11": _pad(pki_mod.der(pki.root.cert), CERT_FILE_SIZE),
    }
    cvca = pki.cvca_key.public_key().public_numbers()
    options = {"chip": str(spec.chip), "document": spec.kind,
               "root_ca_key_modulus": cvca.n.to_bytes(128, "big").hex().upper(),
               "root_ca_key_exponent": cvca.e.to_bytes(3, "big").hex().upper()}
    options.update(cvc.dh_options())
    doc = image_document(spec, files, _pins(spec.chip, spec.tries_left),
                         _keys(spec.chip, auth_key, sign_key, card_auth_key), options)
    _write(os.path.join(out_dir, "image.json"), _json(doc))

    # The same files and keys as plain files, for outside tools (openssl, hexdump, ...).
    os.makedirs(os.path.join(out_dir, "files"))
    for path, data in files.items():
        _write(os.path.join(out_dir, "files", path + ".bin"), data)
    os.makedirs(os.path.join(out_dir, "keys"))
    for role, key in (("auth", auth_key), ("sign", sign_key), ("card-auth", card_auth_key)):
        _write(os.path.join(out_dir, "keys", role + ".key.pem"), pem_private(key), private=True)
    _write(os.path.join(out_dir, "auth.crt.pem"), pki_mod.pem(auth_cert))
    _write(os.path.join(out_dir, "sign.crt.pem"), pki_mod.pem(sign_cert))
    # The identity fields that the layout holds, as the generator wrote them: one "name<tab>text"
    # line each, a backslash in the text written as two and a line break as a backslash and "n";
    # a field that is no UTF-8 text as the card holds it.
    fields = identity.field_values(holder, kal, replaced)
    lines = b"".join(b"%s\t%s\n" % (name.encode(), identity.field_bytes(fields[name]).replace(
        b"\\", b"\\\\").replace(b"\n", b"\\n")) for name in sorted(fields)
        if identity.LAYOUT[name][1 if kal else 0] is not None)
    _write(os.path.join(out_dir, "identity.tsv"), lines)
    # The picture in the photo file before JPEG 2000 compression.
    _write(os.path.join(out_dir, "photo.ppm"), photo.source_ppm(photo_seed))
    return BuiltCard(spec, auth_cert, sign_cert)


def _json(doc):
    return (json.dumps(doc, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def _replace_field(data, kal, field, text):
    offset, size = identity.LAYOUT[field][1 if kal else 0]
    raw = text.encode("utf-8")
    out = bytearray(data)
    out[offset:offset + size] = raw + bytes(size - len(raw))
    return bytes(out)


def _write(path, data, private=False):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600 if private else 0o644)
    with os.fdopen(fd, "wb") as f:
        f.write(data)


def revocation_entries(built_cards):
    """(certificate, status, CRL reason) of every citizen certificate."""
    reasons = {"revoked": x509.ReasonFlags.key_compromise,
               "suspended": x509.ReasonFlags.certificate_hold}
    out = []
    for card in built_cards:
        if card.auth_cert is None:
            continue
        for cert in (card.auth_cert, card.sign_cert):
            reason = reasons.get(card.spec.cert_status)
            out.append((cert, "R" if reason else "V", reason))
    return out
