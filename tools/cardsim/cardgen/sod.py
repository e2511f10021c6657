"""The document security object (5F00/EF04): four bytes (tag 77 and a two-byte length), then a
CMS SignedData whose content is the LDS security object: version 0, SHA-256, and the hashes of data
groups 1 to 4 (identity data, photo file, fingerprint file, card authentication key)."""
import hashlib

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding

from . import der

OID_SHA256 = "2.16.840.1.101.3.4.2.1"
OID_LDS_SECURITY_OBJECT = "2.23.136.1.1.1"
OID_SIGNED_DATA = "1.2.840.113549.1.7.2"
OID_RSA = "1.2.840.113549.1.1.1"
OID_CONTENT_TYPE = "1.2.840.113549.1.9.3"
OID_MESSAGE_DIGEST = "1.2.840.113549.1.9.4"
OID_SIGNING_TIME = "1.2.840.113549.1.9.5"
SIGNING_TIME = "240601120000Z"


def sha256(data):
    return hashlib.sha256(data).digest()


def lds_security_object(group_hashes):
    """group_hashes: the hash of each data group, in order from data group 1."""
    entries = [der.seq(der.integer(i + 1), der.octets(h)) for i, h in enumerate(group_hashes)]
    return der.seq(der.integer(0), der.seq(der.oid(OID_SHA256), der.null()), der.seq(*entries))


def _algorithm(dotted):
    return der.seq(der.oid(dotted), der.null())


def signed_data(content, signer_cert, signer_key, content_type=OID_LDS_SECURITY_OBJECT):
    """A CMS SignedData (ContentInfo) with the content encapsulated, the signer's certificate
    included and the usual signed attributes (content type, signing time, message digest)."""
    attrs = der.set_of(
        der.seq(der.oid(OID_CONTENT_TYPE), der.set_of(der.oid(content_type))),
        der.seq(der.oid(OID_SIGNING_TIME), der.set_of(der.utc_time(SIGNING_TIME))),
        der.seq(der.oid(OID_MESSAGE_DIGEST), der.set_of(der.octets(sha256(content)))))
    signature = signer_key.sign(attrs, padding.PKCS1v15(), hashes.SHA256())
    issuer_and_serial = der.seq(signer_cert.issuer.public_bytes(),
                                der.integer(signer_cert.serial_number))
    signer_info = der.seq(
        der.integer(1), issuer_and_serial, _algorithm(OID_SHA256),
        b"\xA0" + attrs[1:],  # [0] IMPLICIT SET OF Attribute
        _algorithm(OID_RSA), der.octets(signature))
    cert_der = signer_cert.public_bytes(serialization.Encoding.DER)
    body = der.seq(
        der.integer(3),
        der.set_of(_algorithm(OID_SHA256)),
        der.seq(der.oid(content_type), der.context(0, der.octets(content))),
        der.context(0, cert_der),
        der.set_of(signer_info))
    return der.seq(der.oid(OID_SIGNED_DATA), der.context(0, body))


def build_file(group_hashes, signer_cert, signer_key):
    cms = signed_data(lds_security_object(group_hashes), signer_cert, signer_key)
    return b"\x77\x82" + len(cms).to_bytes(2, "big") + cms
