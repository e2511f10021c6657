"""Deterministic RSA keys for the test PKI.

Every key is derived from a seed text (its name), so that the same generator always produces the
same keys, certificates and card images, without committing key files. Only test keys of our own
test PKI are made this way; nothing here is fit for real keys.
"""
import hashlib
import math

from cryptography.hazmat.primitives.asymmetric import rsa

DERIVATION = "v1"
_SMALL_PRIMES = []


def _small_primes(limit):
    if not _SMALL_PRIMES:
        sieve = bytearray([1]) * limit
        sieve[0:2] = b"\x00\x00"
        for i in range(2, int(limit ** 0.5) + 1):
            if sieve[i]:
                sieve[i * i::i] = bytearray(len(sieve[i * i::i]))
        _SMALL_PRIMES.extend(i for i in range(3, limit) if sieve[i])
    return _SMALL_PRIMES


class _Stream:
    """SHA-256 in counter mode over the seed: a reproducible byte stream."""

    def __init__(self, seed):
        self._seed = hashlib.sha256(seed.encode("utf-8")).digest()
        self._counter = 0

    def take(self, n):
        out = bytearray()
        while len(out) < n:
            out += hashlib.sha256(self._seed + self._counter.to_bytes(8, "big")).digest()
            self._counter += 1
        return bytes(out[:n])

    def below(self, bound):
        size = (bound.bit_length() + 7) // 8 + 8
        return int.from_bytes(self.take(size), "big") % bound


_SIEVE_PRODUCT = []


def _sieve_product():
    if not _SIEVE_PRODUCT:
        _SIEVE_PRODUCT.append(math.prod(_small_primes(20000)))
    return _SIEVE_PRODUCT[0]


def _probably_prime(n, stream, rounds=10):
    # A Fermat test first: composites almost always fail it, and it costs one exponentiation.
    if pow(2, n - 1, n) != 1:
        return False
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(rounds):
        a = 2 + stream.below(n - 3)
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def _prime(bits, stream, e):
    while True:
        candidate = int.from_bytes(stream.take(bits // 8), "big")
        candidate |= (3 << (bits - 2)) | 1  # top two bits set: the product has the full size
        # Walk odd numbers from the random start; the sieve check keeps it cheap.
        for step in range(0, 4096, 2):
            n = candidate + step
            if n.bit_length() != bits:
                break
            if (n - 1) % e == 0:
                continue
            if math.gcd(n, _sieve_product()) != 1:
                continue
            if _probably_prime(n, stream):
                return n


def _modinv(a, m):
    return pow(a, -1, m)


def derive_key(seed, bits=2048, e=65537):
    """The RSA private key (cryptography object) for this seed and size."""
    stream = _Stream("jurn-test-pki/%s/%d/%s" % (DERIVATION, bits, seed))
    while True:
        p = _prime(bits // 2, stream, e)
        q = _prime(bits // 2, stream, e)
        if p == q:
            continue
        if p < q:
            p, q = q, p
        n = p * q
        if n.bit_length() != bits:
            continue
        lam = (p - 1) * (q - 1)
        d = _modinv(e, lam)
        numbers = rsa.RSAPrivateNumbers(
            p=p, q=q, d=d, dmp1=d % (p - 1), dmq1=d % (q - 1), iqmp=_modinv(q, p),
            public_numbers=rsa.RSAPublicNumbers(e, n))
        return numbers.private_key()


class KeyStore:
    """Derives keys by name, keeping each derived key as PEM in a cache folder (optional), so that
    a second run with other addresses does not derive every key again."""

    def __init__(self, cache_dir=None):
        self._cache_dir = cache_dir
        self._keys = {}

    def get(self, name, bits=2048):
        import os
        from cryptography.hazmat.primitives import serialization
        # The derivation's version is part of the name: a cache made by another derivation is not used.
        key_id = "%s-%s-%d" % (DERIVATION, name.replace("/", "_"), bits)
        if key_id in self._keys:
            return self._keys[key_id]
        path = os.path.join(self._cache_dir, key_id + ".pem") if self._cache_dir else None
        key = None
        if path and os.path.exists(path):
            with open(path, "rb") as f:
                key = serialization.load_pem_private_key(f.read(), password=None)
        if key is None:
            key = derive_key(name, bits)
            if path:
                os.makedirs(self._cache_dir, exist_ok=True)
                tmp = path + ".tmp%d" % os.getpid()
                with open(tmp, "wb") as f:
                    f.write(pem_private(key))
                os.replace(tmp, path)
        self._keys[key_id] = key
        return key


def pem_private(key):
    from cryptography.hazmat.primitives import serialization
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())
