"""Writes the whole output: the test PKI and every card image, into a fresh folder that replaces
the old one only when everything was written."""
import os
import shutil

from cryptography.hazmat.primitives import serialization

from . import cards, pki as pki_mod
from .rsagen import KeyStore, pem_private


def _write(path, data, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
    with os.fdopen(fd, "wb") as f:
        f.write(data)


def _write_pki(pki, built, root):
    named = {
        "root-ca": pki.root.cert, "citizen-ca": pki.citizen.cert, "sod-ca": pki.sod_ca.cert,
        "rogue-ca": pki.rogue_ca.cert, "sod-signer": pki.sod_signer,
        "sod-signer-expired": pki.sod_signer_expired, "sod-signer-rogue": pki.sod_signer_rogue,
        "tsa": pki.tsa, "ocsp-responder": pki.ocsp, "cross-a": pki.cross_a.cert, "cross-b": pki.cross_b.cert,
    }
    for name, cert in named.items():
        _write(os.path.join(root, name + ".pem"), pki_mod.pem(cert))
        _write(os.path.join(root, name + ".der"), pki_mod.der(cert))
    keys = {"root-ca": pki.root.key, "citizen-ca": pki.citizen.key, "sod-ca": pki.sod_ca.key,
            "rogue-ca": pki.rogue_ca.key, "sod-signer": pki.sod_signer_key, "tsa": pki.tsa_key,
            "ocsp-responder": pki.ocsp_key, "cvca": pki.cvca_key, "terminal": pki.terminal_key}
    for name, key in keys.items():
        _write(os.path.join(root, "keys", name + ".key.pem"), pem_private(key), 0o600)

    # Secure messaging: the terminal's card-verifiable certificates (terminal.key.pem signs).
    _write(os.path.join(root, "terminal.cvc"), pki.terminal_cvc)
    _write(os.path.join(root, "terminal-rogue.cvc"), pki.terminal_cvc_rogue)

    # The certificates directory of the middleware: the CAs that it trusts, also for the
    # security object.
    for name in ("root-ca", "citizen-ca", "sod-ca"):
        _write(os.path.join(root, "certs", name + ".der"), pki_mod.der(named[name]))
    # What the certificates' addresses point at, laid out so that a plain HTTP server over this
    # folder answers them: <base>/ca/<ca>.der and <base>/crl/<ca>.crl.
    for name in ("root-ca", "citizen-ca"):
        _write(os.path.join(root, "ca", name + ".der"), pki_mod.der(named[name]))
    _write(os.path.join(root, "chain.pem"), pki_mod.pem(pki.citizen.cert) + pki_mod.pem(pki.root.cert))

    entries = cards.revocation_entries(built)
    revoked = [(cert, reason) for cert, status, reason in entries if status == "R"]
    citizen_crl = pki.crl(pki.citizen, revoked)
    root_crl = pki.crl(pki.root, [])
    for name, crl in (("citizen-ca", citizen_crl), ("root-ca", root_crl)):
        _write(os.path.join(root, "crl", name + ".crl"), crl.public_bytes(serialization.Encoding.DER))
        _write(os.path.join(root, "crl", name + ".crl.pem"), crl.public_bytes(serialization.Encoding.PEM))

    # Databases for `openssl ocsp -index ... -CA ... -rsigner ...`.
    lines = [pki_mod.ocsp_index_line(cert, status, reason.name if reason else None)
             for cert, status, reason in entries]
    lines.append(pki_mod.ocsp_index_line(pki.ocsp, "V"))
    _write(os.path.join(root, "ocsp", "citizen-ca.index"), "".join(lines).encode())
    _write(os.path.join(root, "ocsp", "root-ca.index"), "".join(
        [pki_mod.ocsp_index_line(pki.citizen.cert, "V"), pki_mod.ocsp_index_line(pki.tsa, "V")]).encode())
    for name in ("citizen-ca", "root-ca"):
        _write(os.path.join(root, "ocsp", name + ".index.attr"), b"unique_subject = no\n")
    _write(os.path.join(root, "urls.txt"), (
        "ocsp = %s\ncrl.citizen-ca = %s\ncrl.root-ca = %s\nca.citizen-ca = %s\nca.root-ca = %s\n" % (
            pki.ocsp_url, pki.crl_url("citizen-ca"), pki.crl_url("root-ca"),
            pki.ca_url("citizen-ca"), pki.ca_url("root-ca"))).encode())


def _write_tls(pki, root):
    """Certificates and the key of the tests' TLS servers, and the TLS CA that trusts them."""
    certs = pki.tls_servers()
    certs["tls-ca"] = pki.tls_ca.cert
    for name, cert in certs.items():
        _write(os.path.join(root, name + ".pem"), pki_mod.pem(cert))
        _write(os.path.join(root, name + ".der"), pki_mod.der(cert))
    for name, key in (("tls-ca", pki.tls_ca.key), ("tls-server", pki.tls_server_key)):
        _write(os.path.join(root, "keys", name + ".key.pem"), pem_private(key), 0o600)


def generate(out_dir, url_base=pki_mod.DEFAULT_URL_BASE, key_cache=None, only=None, ocsp_url=None):
    out_dir = os.path.abspath(out_dir)
    parent = os.path.dirname(out_dir)
    os.makedirs(parent, exist_ok=True)
    work = "%s.tmp-%d" % (out_dir, os.getpid())
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        keys = KeyStore(key_cache)
        pki = pki_mod.Pki(keys, url_base, ocsp_url)
        specs = [cards.CARDS_BY_NAME[n] for n in only] if only else cards.CARDS
        built = [cards.build(spec, pki, keys, os.path.join(work, "cards", spec.name))
                 for spec in specs]
        _write_pki(pki, built, os.path.join(work, "pki"))
        _write_tls(pki, os.path.join(work, "pki"))
        _write(os.path.join(work, "cards.tsv"), "".join(
            "%s\t%s\n" % (s.name, s.description) for s in specs).encode())
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    old = "%s.old-%d" % (out_dir, os.getpid())
    if os.path.exists(out_dir):
        os.rename(out_dir, old)
    os.rename(work, out_dir)
    shutil.rmtree(old, ignore_errors=True)
