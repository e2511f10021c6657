#!/usr/bin/python3
"""Checks the generated test PKI and card images with outside tools (openssl, opj_decompress):
the security object verifies and its hashes match the card's files as the host reads them, the
certificate chains verify, revocation data says what the negative cards need, the PKCS#15 files
carry their fixed-offset values, the JSON images hold the same bytes, and a second run gives the
same output.

    check_images.py IMAGES_DIR
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))
from cardgen import cards, identity  # noqa: E402

IMAGES = None


def run(*args, check=True):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=check)


def card_dir(name):
    return os.path.join(IMAGES, "cards", name)


def card_file(name, path):
    with open(os.path.join(card_dir(name), "files", path + ".bin"), "rb") as f:
        return f.read()


def pki(name):
    return os.path.join(IMAGES, "pki", name)


def der_items(data):
    """The (tag, value) pairs of a run of DER elements (short tags only)."""
    out, i = [], 0
    while i < len(data):
        tag, n = data[i], data[i + 1]
        i += 2
        if n & 0x80:
            count = n & 0x7F
            n = int.from_bytes(data[i:i + count], "big")
            i += count
        out.append((tag, data[i:i + n]))
        i += n
    return out


def verify_sod(name):
    """openssl cms -verify (and smime -verify) of the security object against the security
    object's CA; returns the LDS security object, or None when verification fails."""
    with tempfile.TemporaryDirectory() as tmp:
        signed = os.path.join(tmp, "sod.der")
        content = os.path.join(tmp, "lds.der")
        with open(signed, "wb") as f:
            f.write(card_file(name, "3F005F00EF04")[4:])
        result = run("openssl", "cms", "-verify", "-inform", "DER", "-in", signed, "-CAfile",
                     pki("sod-ca.pem"), "-out", content, check=False)
        # The host verifies with OpenSSL's PKCS#7 code, which `openssl smime` runs: it must agree.
        legacy = run("openssl", "smime", "-verify", "-inform", "DER", "-in", signed, "-CAfile",
                     pki("sod-ca.pem"), "-out", os.devnull, check=False)
        assert (result.returncode == 0) == (legacy.returncode == 0), legacy.stdout
        if result.returncode != 0:
            return None
        with open(content, "rb") as f:
            return f.read()


def group_hashes(lds):
    (_, body), = der_items(lds)
    version, algorithm, groups = der_items(body)[:3]
    assert version == (0x02, b"\x00")
    assert der_items(algorithm[1])[0] == (0x06, bytes.fromhex("608648016503040201"))
    out = {}
    for _, entry in der_items(groups[1]):
        (_, number), (_, digest) = der_items(entry)
        out[int.from_bytes(number, "big")] = digest
    return out


def hashes_from_files(name):
    """The four data-group hashes computed from the card's files the way the host does."""
    spec = cards.CARDS_BY_NAME[name]
    kal = spec.kind == "KAL"
    id_file = card_file(name, "3F005F00EF02")
    sha = lambda data: hashlib.sha256(data).digest()  # noqa: E731
    return {1: sha(identity.pack_id_data(id_file, kal)),
            2: sha(card_file(name, "3F005F00EF01").rstrip(b"\x00")),
            3: sha(card_file(name, "3F005F00EF03").rstrip(b"\x00")),
            4: sha(identity.pack_public_key(id_file, kal))}


NATIONAL = [c.name for c in cards.CARDS if c.profile == "national"]


class SecurityObject(unittest.TestCase):
    def test_good_cards_verify_and_match_their_files(self):
        for name in NATIONAL:
            if cards.CARDS_BY_NAME[name].fault:
                continue
            with self.subTest(card=name):
                lds = verify_sod(name)
                self.assertIsNotNone(lds, "openssl cms -verify failed")
                self.assertEqual(group_hashes(lds), hashes_from_files(name))

    def test_wrong_cards_fail_where_they_should(self):
        # A replaced key pair leaves the security object signed over the key it replaced.
        mismatch = {"sod-bad-id": 1, "sod-bad-photo": 2, "sod-bad-key": 4, "card-key-replaced": 4}
        for name in NATIONAL:
            fault = cards.CARDS_BY_NAME[name].fault
            if not fault or not (fault.startswith("sod-") or fault in mismatch):
                continue
            with self.subTest(card=name):
                lds = verify_sod(name)
                if fault in mismatch:
                    hashes, expected = group_hashes(lds), hashes_from_files(name)
                    differing = [g for g in hashes if hashes[g] != expected[g]]
                    self.assertEqual(differing, [mismatch[fault]])
                else:
                    self.assertIsNone(lds)

    def test_truncated_identity_file_ends_before_the_surname_field_ends(self):
        self.assertEqual(len(card_file("chip1-vob-id-truncated", "3F005F00EF02")), 300)


class Chains(unittest.TestCase):
    def verify(self, *certs, crl=None):
        args = ["openssl", "verify", "-CAfile", pki("root-ca.pem"), "-untrusted",
                pki("citizen-ca.pem")]
        if crl:
            args += ["-crl_check", "-CRLfile", crl]
        return run(*args, *certs, check=False)

    def test_card_and_service_certificates_chain_to_the_root(self):
        certs = [os.path.join(card_dir(n), r + ".crt.pem") for n in NATIONAL
                 if cards.CARDS_BY_NAME[n].cert_status != "expired" for r in ("auth", "sign")]
        result = self.verify(*certs, pki("tsa.pem"), pki("ocsp-responder.pem"))
        self.assertEqual(result.returncode, 0, result.stdout.decode())
        result = run("openssl", "verify", "-CAfile", pki("sod-ca.pem"), pki("sod-signer.pem"))
        self.assertEqual(result.returncode, 0)

    def test_card_files_hold_the_chain(self):
        for name in NATIONAL:
            with self.subTest(card=name):
                with open(pki("citizen-ca.der"), "rb") as f:
                    citizen = f.read()
                with open(pki("root-ca.der"), "rb") as f:
                    root = f.read()
                self.assertEqual(card_file(name, "3F005F00EF10").rstrip(b"\x00"), citizen)
                self.assertEqual(card_file(name, "3F005F00EF11").rstrip(b"\x00"), root)

    def test_revocation_and_expiry(self):
        cases = [("chip1-vob", "OK"), ("chip1-vob-revoked", "certificate revoked"),
                 ("chip1-vob-suspended", "certificate revoked"),
                 ("chip1-vob-expired-certs", "certificate has expired")]
        for name, expected in cases:
            with self.subTest(card=name):
                result = self.verify(os.path.join(card_dir(name), "auth.crt.pem"),
                                     crl=pki("crl/citizen-ca.crl.pem"))
                self.assertIn(expected, result.stdout.decode())

    def test_addresses_are_on_loopback(self):
        text = run("openssl", "x509", "-in", os.path.join(card_dir("chip1-vob"), "sign.crt.pem"),
                   "-noout", "-ext", "crlDistributionPoints,authorityInfoAccess").stdout.decode()
        self.assertIn("URI:http://127.0.0.1:18480/crl/citizen-ca.crl", text)
        self.assertIn("OCSP - URI:http://127.0.0.1:18481/ocsp", text)


class CardFiles(unittest.TestCase):
    def test_token_info_and_private_key_directory_at_fixed_offsets(self):
        for name in NATIONAL:
            spec = cards.CARDS_BY_NAME[name]
            with self.subTest(card=name):
                token = card_file(name, "3F004F005032")
                self.assertEqual(token[7:15], spec.serial)
                self.assertEqual(token[37:40], spec.versions)
                prkdf = card_file(name, "3F005F00EF0D")
                length = prkdf[1]  # the minidriver's reading of the key size
                self.assertEqual(prkdf[0], 0x30)
                self.assertEqual(prkdf[length] * 256 + prkdf[length + 1], 2048)

    def test_serial_numbers_differ_between_cards(self):
        serials = [cards.CARDS_BY_NAME[n].serial for n in NATIONAL]
        self.assertEqual(len(serials), len(set(serials)))

    def test_photo_is_a_jp2_that_openjpeg_decodes(self):
        data = card_file("chip0-kal", "3F005F00EF01")
        image = data[80:].rstrip(b"\x00")
        self.assertEqual(image[:12], bytes.fromhex("0000000C6A5020200D0A870A"))
        with tempfile.TemporaryDirectory() as tmp:
            src, dst = os.path.join(tmp, "p.jp2"), os.path.join(tmp, "p.ppm")
            with open(src, "wb") as f:
                f.write(image)
            run("opj_decompress", "-i", src, "-o", dst)
            with open(dst, "rb") as f:
                header = [line for line in f.read(64).split(b"\n") if not line.startswith(b"#")]
                self.assertEqual(header[:2], [b"P6", b"120 150"])

    def test_identity_fields_read_back(self):
        data = card_file("chip1-kal", "3F005F00EF02")
        field = lambda name: bytes(  # noqa: E731
            data[identity.LAYOUT[name][1][0]:sum(identity.LAYOUT[name][1])]).rstrip(b"\x00")
        self.assertEqual(field("document_type"), b"KAL")
        self.assertEqual(field("surname").decode(), "Mensah-Ẹ̀kwùèmé")
        self.assertEqual(len(field("mrz1")), 30)

    def test_json_images_hold_the_same_files(self):
        for name in NATIONAL:
            with self.subTest(card=name):
                with open(os.path.join(card_dir(name), "image.json"), encoding="utf-8") as f:
                    doc = json.load(f)
                self.assertEqual(doc["format"], "jurn-cardsim-image/1")
                efs = {e["path"].replace("/", ""): bytes.fromhex(e["data"])
                       for e in doc["files"] if e["type"] == "ef"}
                raw = os.listdir(os.path.join(card_dir(name), "files"))
                self.assertEqual(sorted(efs), sorted(r[:-4] for r in raw))
                for path, data in efs.items():
                    self.assertEqual(data, card_file(name, path), path)


class TerminalCertificate(unittest.TestCase):
    def recover(self, cvc, key):
        """openssl's raw RSA public operation on the signature that follows 5F 37 81 80."""
        at = cvc.index(bytes.fromhex("5F378180")) + 4
        with tempfile.TemporaryDirectory() as folder:
            signature = os.path.join(folder, "signature")
            with open(signature, "wb") as f:
                f.write(cvc[at:at + 128])
            return run("openssl", "pkeyutl", "-verifyrecover", "-inkey", key, "-pkeyopt",
                       "rsa_padding_mode:none", "-in", signature).stdout

    def test_the_authority_key_recovers_the_holder_reference_and_the_message_hash(self):
        with open(pki("terminal.cvc"), "rb") as f:
            cvc = f.read()
        self.assertEqual(len(cvc), 209)
        block = self.recover(cvc, pki("keys/cvca.key.pem"))
        self.assertEqual((block[0], block[-1]), (0x6A, 0xBC))
        self.assertEqual(block[14:22], b"TLTERM01")
        remainder = cvc[cvc.index(bytes.fromhex("5F383C")) + 3:][:60]
        self.assertEqual(hashlib.sha1(block[1:107] + remainder).digest(), block[107:127])
        # The certificate holds the terminal's public key (modulus from message byte 34 on).
        text = run("openssl", "rsa", "-in", pki("keys/terminal.key.pem"), "-noout", "-modulus").stdout
        modulus = bytes.fromhex(text.decode().strip().split("=")[1])
        self.assertEqual((block[1:107] + remainder)[34:162], modulus)

    def test_the_rogue_certificate_does_not_recover_with_the_authority_key(self):
        with open(pki("terminal-rogue.cvc"), "rb") as f:
            block = self.recover(f.read(), pki("keys/cvca.key.pem"))
        self.assertNotEqual((block[0], block[-1]), (0x6A, 0xBC))


class Generator(unittest.TestCase):
    def test_same_output_at_every_run(self):
        gen = os.path.join(os.path.dirname(HERE), "jurn-cardgen")
        with tempfile.TemporaryDirectory() as tmp:
            keys = os.path.join(tmp, "keys")
            for out in ("a", "b"):
                run(gen, "--out", os.path.join(tmp, out), "--key-cache", keys,
                    "--card", "chip0-kal", "--card", "blank")
            diff = run("diff", "-r", os.path.join(tmp, "a"), os.path.join(tmp, "b"), check=False)
            self.assertEqual(diff.returncode, 0, diff.stdout.decode()[:2000])

    def test_refuses_addresses_off_loopback(self):
        gen = os.path.join(os.path.dirname(HERE), "jurn-cardgen")
        with tempfile.TemporaryDirectory() as tmp:
            result = run(gen, "--out", os.path.join(tmp, "x"), "--url-base",
                         "http://192.0.2.1:80", check=False)
            self.assertNotEqual(result.returncode, 0)
            self.assertFalse(os.path.exists(os.path.join(tmp, "x")))


if __name__ == "__main__":
    IMAGES = sys.argv.pop(1)
    unittest.main(verbosity=2)
