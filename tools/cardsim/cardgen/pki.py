"""The test PKI: every CA, card-holder and service certificate that the tests use.

Dates are fixed, so that the output never changes: the valid material lasts until 2044, the
expired material ended in 2019. Every network address is on loopback, under one base URL that the
command line chooses (CRLs at <base>/crl/<ca>.crl, CA certificates at <base>/ca/<ca>.der), and an
OCSP URL of its own (by default on the next port, so that a file server and `openssl ocsp` can
answer side by side).
"""
import datetime
import hashlib
import ipaddress

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

from . import cvc

DEFAULT_URL_BASE = "http://127.0.0.1:18480"
DEFAULT_OCSP_URL = "http://127.0.0.1:18481/ocsp"

VALID_FROM = datetime.datetime(2024, 1, 1)
CA_VALID_FROM = datetime.datetime(2020, 1, 1)
VALID_UNTIL = datetime.datetime(2044, 12, 31, 23, 59, 59)
CA_VALID_UNTIL = datetime.datetime(2049, 12, 31, 23, 59, 59)
EXPIRED_FROM = datetime.datetime(2015, 1, 1)
EXPIRED_UNTIL = datetime.datetime(2019, 12, 31, 23, 59, 59)
CRL_THIS_UPDATE = datetime.datetime(2024, 6, 1)
CRL_NEXT_UPDATE = datetime.datetime(2044, 6, 1)

# Certificate policy of the test citizen certificates (an arc of our own, test use only).
POLICY_AUTH = "1.3.6.1.4.1.99999.1.1.1"
POLICY_SIGN = "1.3.6.1.4.1.99999.1.1.2"


def serial_for(name):
    """A fixed, positive serial number derived from the certificate's name."""
    # 15 bytes with the top bits set: always the same length, always positive.
    return int.from_bytes(hashlib.sha256(("serial/" + name).encode()).digest()[:15], "big") | 0x40 << 112


def der(cert):
    return cert.public_bytes(serialization.Encoding.DER)


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM)


def _name(cn, extra=()):
    attrs = [x509.NameAttribute(NameOID.COUNTRY_NAME, "TL"),
             x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Torlanda Test PKI")]
    attrs += list(extra)
    attrs.append(x509.NameAttribute(NameOID.COMMON_NAME, cn))
    return x509.Name(attrs)


class Authority:
    """A CA: its certificate and key, and where its CRL and certificate are published."""

    def __init__(self, slug, cert, key, issuer=None):
        self.slug = slug
        self.cert = cert
        self.key = key
        self.issuer = issuer


class Pki:
    def __init__(self, keys, url_base=DEFAULT_URL_BASE, ocsp_url=None):
        self.keys = keys
        self.url_base = url_base.rstrip("/")
        self.ocsp_url = ocsp_url or DEFAULT_OCSP_URL
        self._build()

    def crl_url(self, slug):
        return "%s/crl/%s.crl" % (self.url_base, slug)

    def ca_url(self, slug):
        return "%s/ca/%s.der" % (self.url_base, slug)

    # ---- certificate building -----------------------------------------------------------------

    def _builder(self, subject, public_key, issuer, name, not_before, not_after):
        issuer_name = subject if issuer is None else issuer.cert.subject
        b = (x509.CertificateBuilder()
             .subject_name(subject).issuer_name(issuer_name).public_key(public_key)
             .serial_number(serial_for(name))
             .not_valid_before(not_before).not_valid_after(not_after)
             .add_extension(x509.SubjectKeyIdentifier.from_public_key(public_key), critical=False))
        if issuer is not None:
            b = b.add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(
                issuer.key.public_key()), critical=False)
        return b

    def _revocation_info(self, b, issuer, with_ocsp=True):
        b = b.add_extension(x509.CRLDistributionPoints([x509.DistributionPoint(
            full_name=[x509.UniformResourceIdentifier(self.crl_url(issuer.slug))],
            relative_name=None, reasons=None, crl_issuer=None)]), critical=False)
        access = []
        if with_ocsp:
            access.append(x509.AccessDescription(x509.oid.AuthorityInformationAccessOID.OCSP,
                                                 x509.UniformResourceIdentifier(self.ocsp_url)))
        access.append(x509.AccessDescription(x509.oid.AuthorityInformationAccessOID.CA_ISSUERS,
                                             x509.UniformResourceIdentifier(self.ca_url(issuer.slug))))
        return b.add_extension(x509.AuthorityInformationAccess(access), critical=False)

    @staticmethod
    def _sign(b, issuer_key):
        return b.sign(issuer_key, hashes.SHA256())

    def make_ca(self, slug, cn, issuer=None, path_length=None, not_before=CA_VALID_FROM,
                not_after=CA_VALID_UNTIL, key_name=None):
        key = self.keys.get(key_name or slug)
        b = self._builder(_name(cn), key.public_key(), issuer, slug, not_before, not_after)
        b = b.add_extension(x509.BasicConstraints(ca=True, path_length=path_length), critical=True)
        b = b.add_extension(x509.KeyUsage(
            digital_signature=False, content_commitment=False, key_encipherment=False,
            data_encipherment=False, key_agreement=False, key_cert_sign=True, crl_sign=True,
            encipher_only=False, decipher_only=False), critical=True)
        if issuer is not None:
            b = self._revocation_info(b, issuer)
        cert = self._sign(b, (issuer.key if issuer else key))
        return Authority(slug, cert, key, issuer)

    def make_leaf(self, name, subject, public_key, issuer, usage, eku=(), policies=(),
                  not_before=VALID_FROM, not_after=VALID_UNTIL, revocation=True, ocsp=True,
                  extra=()):
        b = self._builder(subject, public_key, issuer, name, not_before, not_after)
        b = b.add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
        flags = dict(digital_signature=False, content_commitment=False, key_encipherment=False,
                     data_encipherment=False, key_agreement=False, key_cert_sign=False,
                     crl_sign=False, encipher_only=False, decipher_only=False)
        flags.update({u: True for u in usage})
        b = b.add_extension(x509.KeyUsage(**flags), critical=True)
        if eku:
            critical = ExtendedKeyUsageOID.TIME_STAMPING in eku
            b = b.add_extension(x509.ExtendedKeyUsage(list(eku)), critical=critical)
        if policies:
            b = b.add_extension(x509.CertificatePolicies(
                [x509.PolicyInformation(x509.ObjectIdentifier(p), None) for p in policies]),
                critical=False)
        if revocation:
            b = self._revocation_info(b, issuer, with_ocsp=ocsp)
        for ext, critical in extra:
            b = b.add_extension(ext, critical=critical)
        return self._sign(b, issuer.key)

    # ---- the PKI ------------------------------------------------------------------------------

    def _build(self):
        self.root = self.make_ca("root-ca", "Torlanda Test Root CA")
        self.citizen = self.make_ca("citizen-ca", "Torlanda Test Citizen CA 001", self.root,
                                    path_length=0)
        # The security object's CA is a root of its own, as a country signing CA is.
        self.sod_ca = self.make_ca("sod-ca", "Torlanda Test Document Signing CA")
        self.sod_signer_key = self.keys.get("sod-signer")
        self.sod_signer = self.make_leaf(
            "sod-signer", _name("Torlanda Test Document Signer 001"),
            self.sod_signer_key.public_key(), self.sod_ca, ["digital_signature"], revocation=False)
        self.sod_signer_expired = self.make_leaf(
            "sod-signer-expired", _name("Torlanda Test Document Signer 000 (expired)"),
            self.sod_signer_key.public_key(), self.sod_ca, ["digital_signature"],
            not_before=EXPIRED_FROM, not_after=EXPIRED_UNTIL, revocation=False)
        # A CA that no test trusts: security objects signed under it must fail.
        self.rogue_ca = self.make_ca("rogue-ca", "Rogue Document Signing CA")
        self.sod_signer_rogue = self.make_leaf(
            "sod-signer-rogue", _name("Rogue Document Signer"), self.sod_signer_key.public_key(),
            self.rogue_ca, ["digital_signature"], revocation=False)

        # Two CAs that certify each other (cross-certification): following issuers from either
        # never reaches a root. A is first made self-signed only to give B its issuer.
        cross_a = self.make_ca("cross-a", "Torlanda Test Cross CA A")
        self.cross_b = self.make_ca("cross-b", "Torlanda Test Cross CA B", cross_a)
        self.cross_a = self.make_ca("cross-a", "Torlanda Test Cross CA A", self.cross_b)

        self.tsa_key = self.keys.get("tsa")
        self.tsa = self.make_leaf(
            "tsa", _name("Torlanda Test Time-Stamping Authority"), self.tsa_key.public_key(),
            self.root, ["digital_signature", "content_commitment"],
            eku=[ExtendedKeyUsageOID.TIME_STAMPING], ocsp=False)
        self.ocsp_key = self.keys.get("ocsp-responder")
        self.ocsp = self.make_leaf(
            "ocsp-responder", _name("Torlanda Test OCSP Responder"), self.ocsp_key.public_key(),
            self.citizen, ["digital_signature"], eku=[ExtendedKeyUsageOID.OCSP_SIGNING],
            revocation=False, extra=[(x509.OCSPNoCheck(), False)])
        # The card-verifiable root key that GET DATA hands out (key reference 44).
        self.cvca_key = self.keys.get("cvca", 1024)
        # Secure messaging: the test terminal's certificate under that key and its key, and a
        # terminal certificate signed by a key outside the PKI (the card refuses it).
        self.terminal_key = self.keys.get("terminal", 1024)
        self.terminal_cvc = cvc.terminal_certificate(self.cvca_key, self.terminal_key)
        self.rogue_cvca_key = self.keys.get("cvca-rogue", 1024)
        self.terminal_cvc_rogue = cvc.terminal_certificate(self.rogue_cvca_key, self.terminal_key,
                                                           cvc.CHR_ROGUE)

    def citizen_certs(self, tag, holder, auth_key, sign_key, expired=False):
        """The authentication and signature certificates of one card holder."""
        dates = (dict(not_before=EXPIRED_FROM, not_after=EXPIRED_UNTIL) if expired else {})

        def with_role(role):
            return _name(holder.full_name, [
                x509.NameAttribute(NameOID.ORGANIZATIONAL_UNIT_NAME, role),
                x509.NameAttribute(NameOID.SURNAME, holder.surname),
                x509.NameAttribute(NameOID.GIVEN_NAME, holder.given_name),
                x509.NameAttribute(NameOID.SERIAL_NUMBER, "BI" + holder.civil_id)])

        auth = self.make_leaf(
            "%s/auth" % tag, with_role("Autenticação do Cidadão"), auth_key.public_key(), self.citizen,
            ["digital_signature", "key_agreement"],
            eku=[ExtendedKeyUsageOID.CLIENT_AUTH, ExtendedKeyUsageOID.EMAIL_PROTECTION],
            policies=[POLICY_AUTH], **dates)
        sign = self.make_leaf(
            "%s/sign" % tag, with_role("Assinatura Qualificada do Cidadão"), sign_key.public_key(),
            self.citizen, ["content_commitment"], policies=[POLICY_SIGN], **dates)
        return auth, sign

    def tls_servers(self):
        """TLS server certificates for loopback servers of the tests (all with one key), by name:
        "tls-server" for localhost and 127.0.0.1 under the TLS CA ("tls-ca", a root of its own that
        tests trust through SSL_CERT_FILE); "tls-server-other-host" names another host;
        "tls-server-rogue" comes from the rogue CA; "tls-server-citizen-ca" from the citizen CA,
        which a card sends in its client chain and which must not make the server trusted."""
        self.tls_ca = self.make_ca("tls-ca", "Torlanda Test TLS Server CA")
        self.tls_server_key = self.keys.get("tls-server")
        loopback = [x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]
        other = [x509.DNSName("other-host.invalid")]

        def server(name, issuer, names):
            return self.make_leaf(
                name, _name("Torlanda Test TLS Server (%s)" % name), self.tls_server_key.public_key(),
                issuer, ["digital_signature", "key_encipherment"], eku=[ExtendedKeyUsageOID.SERVER_AUTH],
                revocation=False, extra=[(x509.SubjectAlternativeName(names), False)])

        return {
            "tls-server": server("tls-server", self.tls_ca, loopback),
            "tls-server-other-host": server("tls-server-other-host", self.tls_ca, other),
            "tls-server-rogue": server("tls-server-rogue", self.rogue_ca, loopback),
            "tls-server-citizen-ca": server("tls-server-citizen-ca", self.citizen, loopback),
        }

    def crl(self, authority, revoked):
        """revoked: list of (certificate, reason or None)."""
        b = (x509.CertificateRevocationListBuilder()
             .issuer_name(authority.cert.subject)
             .last_update(CRL_THIS_UPDATE).next_update(CRL_NEXT_UPDATE)
             .add_extension(x509.CRLNumber(1), critical=False)
             .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(
                 authority.key.public_key()), critical=False))
        for cert, reason in revoked:
            rb = (x509.RevokedCertificateBuilder().serial_number(cert.serial_number)
                  .revocation_date(CRL_THIS_UPDATE))
            if reason is not None:
                rb = rb.add_extension(x509.CRLReason(reason), critical=False)
            b = b.add_revoked_certificate(rb.build())
        return b.sign(authority.key, hashes.SHA256())


def _openssl_reason(reason):
    """OpenSSL's name of a revocation reason ("certificateHold" for certificate_hold): it reads no
    other spelling, and answers a reason it cannot read without one."""
    first, *rest = reason.split("_")
    return first + "".join(word.capitalize() for word in rest)


def ocsp_index_line(cert, status, reason=None):
    """One line of an `openssl ca`/`openssl ocsp -index` database."""
    expiry = cert.not_valid_after.strftime("%y%m%d%H%M%SZ")
    revoked = ""
    if status == "R":
        revoked = CRL_THIS_UPDATE.strftime("%y%m%d%H%M%SZ") + ("," + _openssl_reason(reason) if reason else "")
    short = {NameOID.SURNAME: "SN", NameOID.GIVEN_NAME: "GN", NameOID.SERIAL_NUMBER: "serialNumber"}
    subject = "/" + "/".join(
        "%s=%s" % (short.get(a.oid, a.rfc4514_attribute_name), a.value) for a in cert.subject)
    return "%s\t%s\t%s\t%X\tunknown\t%s\n" % (status, expiry, revoked, cert.serial_number, subject)


def rsa_sign(key, data, hash_algorithm=hashes.SHA256()):
    return key.sign(data, padding.PKCS1v15(), hash_algorithm)
