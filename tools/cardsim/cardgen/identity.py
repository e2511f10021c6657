"""The identity file (5F00/EF02) in its two layouts, and the data-group 1 and 4 packing that the
security object hashes.

Each field is a fixed byte range: its text in UTF-8 (or, for a card whose data are faulty, bytes
that are no UTF-8 text), then zero bytes. The host reads a field as the bytes up to the trailing
zeros, so a text must not end in a zero byte and must fit its range.
"""

# field: (VOB offset, length) and (KAL offset, length); None where the layout has no such field.
LAYOUT = {
    "issuing_entity":     ((0, 20), (0, 20)),
    "country":            ((20, 40), (20, 40)),
    "document_type":      ((60, 17), (60, 17)),
    "document_number":    ((77, 13), (90, 9)),
    "civil_id":           (None, (77, 13)),
    "pan":                ((90, 16), (99, 16)),
    "document_version":   ((106, 14), (115, 14)),
    "kind_of_title":      (None, (129, 72)),
    "validity_begin":     ((120, 10), (201, 10)),
    "local_of_request":   ((130, 34), (211, 48)),
    "validity_end":       ((164, 10), (259, 10)),
    "surname":            ((174, 110), (269, 176)),
    "given_name":         ((284, 50), (445, 80)),
    "gender":             ((334, 1), (525, 1)),
    "nationality":        ((335, 3), (526, 3)),
    "place_of_birth":     (None, (529, 3)),
    "date_of_birth":      ((338, 10), (532, 10)),
    "height":             ((348, 4), (542, 4)),
    "surname_mother":     ((352, 108), (546, 176)),
    "surname_father":     ((460, 108), (722, 176)),
    "given_name_mother":  ((568, 50), (898, 80)),
    "given_name_father":  ((618, 50), (978, 80)),
    "residence":          (None, (1058, 30)),
    "accidental_indications": ((668, 60), (1088, 96)),
    "mrz1":               ((728, 30), (1184, 30)),
    "mrz2":               ((758, 30), (1214, 30)),
    "mrz3":               ((788, 30), (1244, 30)),
}
MODULUS = ((818, 128), (1274, 128))
EXPONENT = ((946, 3), (1402, 3))
FILE_SIZE = (1024, 1536)

# The order in which the host packs the fields for the data-group 1 hash.
PACK_ORDER = ["issuing_entity", "country", "document_type", "document_number", "pan",
              "document_version", "validity_begin", "local_of_request", "validity_end", "surname",
              "given_name", "gender", "nationality", "date_of_birth", "height", "surname_mother",
              "surname_father", "given_name_mother", "given_name_father",
              "accidental_indications"]
PACK_ORDER_KAL_EXTRA = ["civil_id", "kind_of_title", "place_of_birth", "residence"]


def _mrz_check(text):
    weights = (7, 3, 1)
    total = 0
    for i, ch in enumerate(text):
        if ch.isdigit():
            v = int(ch)
        elif ch == "<":
            v = 0
        else:
            v = ord(ch) - ord("A") + 10
        total += v * weights[i % 3]
    return str(total % 10)


def _mrz_name(text):
    ascii_map = str.maketrans("ÁÀÂÃÄÇÉÈÊËÍÌÎÏÑÓÒÔÕÖÚÙÛÜáàâãäçéèêëíìîïñóòôõöúùûü",
                              "AAAAACEEEEIIIINOOOOOUUUUAAAAACEEEEIIIINOOOOOUUUU")
    out = text.translate(ascii_map).upper()
    return "".join(c if "A" <= c <= "Z" else "<" for c in out)


def mrz_td1(holder, doc_code):
    """The three 30-character lines of a TD1 machine-readable zone."""
    def date6(dmy):  # "DD MM YYYY" -> YYMMDD
        d, m, y = dmy.split(" ")
        return y[2:] + m + d
    number = holder.document_number[:9].ljust(9, "<")
    line1 = (doc_code + "<" + "TLD" + number + _mrz_check(number)).ljust(30, "<")[:30]
    birth = date6(holder.date_of_birth)
    expiry = date6(holder.validity_end)
    body = (birth + _mrz_check(birth) + holder.gender + expiry + _mrz_check(expiry) + "TLD")
    body = body.ljust(29, "<")
    composite = line1[5:30] + body[0:7] + body[8:15] + body[18:29]
    line2 = body + _mrz_check(composite)
    name = _mrz_name(holder.surname.replace(" ", "<")) + "<<" + _mrz_name(
        holder.given_name.replace(" ", "<"))
    line3 = name.ljust(30, "<")[:30]
    return line1, line2, line3


def field_bytes(value):
    """A field's bytes: a text in UTF-8, bytes as they stand."""
    return value if isinstance(value, bytes) else value.encode("utf-8")


def field_values(holder, kal, replaced=None):
    """The text of every field; those named in replaced take its value (a text, or bytes that the
    card holds instead of text)."""
    values = {
        "issuing_entity": "República Torlanda",
        "country": "Torlanda",
        "document_type": "KAL" if kal else "VOB",
        "document_number": holder.document_number,
        "civil_id": holder.civil_id,
        "pan": holder.pan,
        "document_version": holder.document_version,
        "kind_of_title": holder.kind_of_title,
        "validity_begin": holder.validity_begin,
        "local_of_request": holder.local_of_request,
        "validity_end": holder.validity_end,
        "surname": holder.surname,
        "given_name": holder.given_name,
        "gender": holder.gender,
        "nationality": "TLD",
        "place_of_birth": holder.place_of_birth,
        "date_of_birth": holder.date_of_birth,
        "height": holder.height,
        "surname_mother": holder.surname_mother,
        "surname_father": holder.surname_father,
        "given_name_mother": holder.given_name_mother,
        "given_name_father": holder.given_name_father,
        "residence": holder.residence,
        "accidental_indications": holder.accidental_indications,
    }
    values["mrz1"], values["mrz2"], values["mrz3"] = mrz_td1(holder, "IR" if kal else "ID")
    values.update(replaced or {})
    return values


def _public_numbers(card_auth_public_key):
    nums = card_auth_public_key.public_numbers()
    modulus = nums.n.to_bytes(128, "big")
    exponent = nums.e.to_bytes(3, "big")
    return modulus, exponent


def build_file(holder, kal, card_auth_public_key, replaced=None):
    col = 1 if kal else 0
    data = bytearray(FILE_SIZE[col])
    for name, text in field_values(holder, kal, replaced).items():
        place = LAYOUT[name][col]
        if place is None:
            continue
        offset, size = place
        raw = field_bytes(text)
        if len(raw) > size:
            raise ValueError("identity field %s does not fit %d bytes: %r" % (name, size, text))
        data[offset:offset + len(raw)] = raw
    modulus, exponent = _public_numbers(card_auth_public_key)
    data[MODULUS[col][0]:MODULUS[col][0] + 128] = modulus
    data[EXPONENT[col][0]:EXPONENT[col][0] + 3] = exponent
    return bytes(data)


def _field(data, place):
    offset, size = place
    return bytes(data[offset:offset + size]).rstrip(b"\x00")


def pack_id_data(data, kal):
    """The data-group 1 input, read back from the file bytes as the host reads them: VOB cards
    (document type "VOB") pack twenty fields, every other card the same twenty and four more."""
    col = 1 if kal else 0
    document_type = _field(data, LAYOUT["document_type"][col])
    names = list(PACK_ORDER)
    if document_type != b"VOB":
        names += PACK_ORDER_KAL_EXTRA
    out = bytearray()
    for name in names:
        place = LAYOUT[name][col]
        if name == "civil_id" and place is None:
            place = LAYOUT["document_number"][col]
        if place is not None:
            out += _field(data, place)
    return bytes(out)


def pack_public_key(data, kal):
    """The data-group 4 input: modulus then exponent, untrimmed."""
    col = 1 if kal else 0
    m, e = MODULUS[col], EXPONENT[col]
    return bytes(data[m[0]:m[0] + m[1]]) + bytes(data[e[0]:e[0] + e[1]])
