// The card abstraction layer's objects: built from the card's PKCS#15 lists when a card is seen,
// and filled from the certificate file on the first read of any object of an ID.
#include "pkcs11/Cal.h"
#include "pkcs11/CertFields.h"
#include "pkcs11/Objects.h"
#include "pkcs11/P11Log.h"

#include "common/MWException.h"

namespace jurn_p11 {

using namespace Velna;

namespace {

// Longest label, in bytes, that is taken over from the card for keys and certificates.
const size_t MAX_LABEL = 127;

// For values held in vectors. An empty one, such as a field a malformed certificate did not yield,
// is passed on with length 0.
CK_RV SetBytes(tObject* object, CK_ATTRIBUTE_TYPE type, const std::vector<unsigned char>& value) {
    return p11_set_attribute_value(&object->attributes, type, value.data(), value.size());
}

// Makes a private and a public key object from one entry of the card's key list. Both carry the
// same ID, by which cal_read_object() later finds them together with the certificate. What is set
// here comes without reading the certificate file; modulus, exponent and subject follow on the
// first read.
CK_RV AddKeyPair(tSlot* slot, const tPrivKey& key) {
    std::string label = key.csLabel.substr(0, MAX_LABEL);
    // The card list gives bytes and Cryptoki wants bits: 256 bytes become 2048.
    CK_ULONG bits = key.ulKeyLenBytes * 8;
    CK_OBJECT_HANDLE handle = 0;
    CK_RV rv = p11_add_slot_object(slot, OBJECT_PRIVATE_KEY, key.ulID, CK_TRUE, &handle);
    if (rv != CKR_OK)
        return rv;
    // Handles count from 1 and the table from 0, so handle 1 is objects[0].
    tAttributes* attributes = &slot->objects[handle - 1].attributes;
    // The chain stops at the first failure, with its code in rv. The object added above stays in
    // the slot, without the attributes that were still to come.
    if ((rv = p11_set_attribute_value(attributes, CKA_LABEL, label.data(), label.size())) != CKR_OK ||
        (rv = p11_set_ulong(attributes, CKA_KEY_TYPE, CKK_RSA)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_SIGN, CK_TRUE)) != CKR_OK ||
        (rv = p11_set_ulong(attributes, CKA_MODULUS_BITS, bits)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_EXTRACTABLE, CK_FALSE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_ALWAYS_AUTHENTICATE, CK_TRUE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_DERIVE, CK_FALSE)) != CKR_OK)
        return rv;
    rv = p11_add_slot_object(slot, OBJECT_PUBLIC_KEY, key.ulID, CK_FALSE, &handle);
    if (rv != CKR_OK)
        return rv;
    // Has to be taken again: handle now names the public key, and the old pointer would still
    // write to the private one.
    attributes = &slot->objects[handle - 1].attributes;
    if ((rv = p11_set_attribute_value(attributes, CKA_LABEL, label.data(), label.size())) != CKR_OK ||
        (rv = p11_set_ulong(attributes, CKA_KEY_TYPE, CKK_RSA)) != CKR_OK ||
        (rv = p11_set_ulong(attributes, CKA_MODULUS_BITS, bits)) != CKR_OK)
        return rv;
    return CKR_OK;
}

// Adds the certificate with its type and label only. Its value, subject, issuer and serial number
// need the file, whose reading is put off until cal_read_object().
CK_RV AddCertificate(tSlot* slot, const tCert& cert) {
    std::string label = cert.csLabel.substr(0, MAX_LABEL);
    CK_OBJECT_HANDLE handle = 0;
    CK_RV rv = p11_add_slot_object(slot, OBJECT_CERTIFICATE, cert.ulID, CK_FALSE, &handle);
    if (rv != CKR_OK)
        return rv;
    tAttributes* attributes = &slot->objects[handle - 1].attributes;
    if ((rv = p11_set_ulong(attributes, CKA_CERTIFICATE_TYPE, CKC_X_509)) != CKR_OK ||
        (rv = p11_set_attribute_value(attributes, CKA_LABEL, label.data(), label.size())) != CKR_OK)
        return rv;
    return CKR_OK;
}

CK_RV FillCertificate(tObject* object, const cert_fields& fields, const CByteArray& file) {
    CK_RV rv;
    // The file on the card may be longer than the certificate in it, and a damaged one may claim
    // more than was read. The smaller length wins: 1500 claimed in a file of 2048 gives 1500, in
    // one of 1000 gives 1000.
    CK_ULONG valueLength = std::min<CK_ULONG>(fields.certLen, file.Size());
    if ((rv = SetBytes(object, CKA_SUBJECT, fields.subject)) != CKR_OK ||
        (rv = SetBytes(object, CKA_ISSUER, fields.issuer)) != CKR_OK ||
        (rv = SetBytes(object, CKA_SERIAL_NUMBER, fields.serial)) != CKR_OK ||
        (rv = p11_set_attribute_value(&object->attributes, CKA_VALUE, file.GetBytes(), valueLength)) != CKR_OK ||
        (rv = p11_set_bool(&object->attributes, CKA_TRUSTED, CK_TRUE)) != CKR_OK)
        return rv;
    // Set after all attributes succeeded, so an object filled halfway is not marked as loaded.
    object->loaded = true;
    return CKR_OK;
}

// The card's private key itself is not read: modulus and exponent are the public numbers from the
// certificate, which let an application match the key to it. Decrypting, unwrapping and recovery
// are declared unsupported, leaving the signing set in AddKeyPair().
CK_RV FillPrivateKey(tObject* object, const cert_fields& fields) {
    tAttributes* attributes = &object->attributes;
    CK_RV rv;
    if ((rv = SetBytes(object, CKA_SUBJECT, fields.subject)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_SENSITIVE, CK_TRUE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_DECRYPT, CK_FALSE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_SIGN_RECOVER, CK_FALSE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_UNWRAP, CK_FALSE)) != CKR_OK ||
        (rv = SetBytes(object, CKA_MODULUS, fields.modulus)) != CKR_OK ||
        (rv = SetBytes(object, CKA_PUBLIC_EXPONENT, fields.exponent)) != CKR_OK)
        return rv;
    object->loaded = true;
    return CKR_OK;
}

// Takes its numbers from the same certificate as the private key, so the pair agrees. Unlike the
// private key it also gets a CKA_VALUE, holding the public key field of the certificate.
CK_RV FillPublicKey(tObject* object, const cert_fields& fields) {
    tAttributes* attributes = &object->attributes;
    CK_RV rv;
    if ((rv = SetBytes(object, CKA_SUBJECT, fields.subject)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_SENSITIVE, CK_TRUE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_VERIFY, CK_TRUE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_ENCRYPT, CK_FALSE)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_WRAP, CK_FALSE)) != CKR_OK ||
        (rv = SetBytes(object, CKA_MODULUS, fields.modulus)) != CKR_OK ||
        (rv = SetBytes(object, CKA_VALUE, fields.publicKey)) != CKR_OK ||
        (rv = SetBytes(object, CKA_PUBLIC_EXPONENT, fields.exponent)) != CKR_OK ||
        (rv = p11_set_bool(attributes, CKA_TRUSTED, CK_TRUE)) != CKR_OK)
        return rv;
    object->loaded = true;
    return CKR_OK;
}

}  // namespace

// Adds to the slot without clearing it, so the caller must have blanked the old objects, as
// cal_card_changed() does. An error in the middle ends the work and keeps the objects added so
// far. Keys and certificates are listed separately, so a key without a certificate still gets its
// objects.
CK_RV cal_init_objects(CK_SLOT_ID id) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr)
        return CKR_SLOT_ID_INVALID;
    try {
        CReader& reader = cal_reader(*slot);
        unsigned long keys = reader.PrivKeyCount();
        CK_RV rv;
        for (unsigned long i = 0; i < keys; i++) {
            if ((rv = AddKeyPair(slot, reader.GetPrivKey(i))) != CKR_OK)
                return rv;
        }
        unsigned long certs = reader.CertCount();
        for (unsigned long i = 0; i < certs; i++) {
            if ((rv = AddCertificate(slot, reader.GetCert(i))) != CKR_OK)
                return rv;
        }
    } catch (const CMWException& e) {
        return cal_map_error("cal_init_objects()", e.GetError());
    } catch (...) {
        p11_log("cal_init_objects()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

CK_RV cal_read_object(CK_SLOT_ID id, CK_OBJECT_HANDLE handle) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_read_object()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    // Comes before any object lookup, because a changed card makes this call rebuild the object
    // table and a pointer taken earlier would then name another object.
    long status = cal_update_token(id);
    if (!cal_token_usable(status))
        return CKR_TOKEN_NOT_PRESENT;
    // Another card meanwhile: its objects took the place of the one asked for.
    if (status != CARD_STILL_PRESENT)
        return CKR_DEVICE_REMOVED;
    // Objects of an earlier card are blanked in place, so a handle can still lead to an entry that
    // is not in use.
    tObject* object = p11_get_slot_object(slot, handle);
    if (object == nullptr || !object->inUse)
        return CKR_OBJECT_HANDLE_INVALID;
    // The ID links the three objects, so reading any of them fills all of them from one read of
    // the file.
    CK_ULONG objectId = 0;
    if (!p11_get_ulong(object->attributes, CKA_ID, &objectId))
        return CKR_ATTRIBUTE_TYPE_INVALID;
    tObject* certificate = nullptr;
    // The certificate is required, since everything filled in below comes from it.
    CK_RV rv = p11_find_slot_object(slot, CKO_CERTIFICATE, objectId, &certificate);
    if (rv != CKR_OK)
        return rv;
    tObject* privateKey = nullptr;
    tObject* publicKey = nullptr;
    // The results are not checked: a missing key leaves its pointer null, and that key is skipped
    // below.
    p11_find_slot_object(slot, CKO_PRIVATE_KEY, objectId, &privateKey);
    p11_find_slot_object(slot, CKO_PUBLIC_KEY, objectId, &publicKey);
    try {
        CReader& reader = cal_reader(*slot);
        // Found by ID and not by position, so the order of the card's certificate list does not
        // matter. An entry that is not valid gives a device error before its path is used.
        tCert cert = reader.GetCertByID(objectId);
        if (!cert.bValid)
            return CKR_DEVICE_ERROR;
        CByteArray file = reader.ReadFile(cert.csPath, 0, FULL_FILE_LENGTH, false);
        // A malformed certificate leaves the fields it could not reach empty.
        cert_fields fields;
        // Parsed once, and the same fields go to all three objects.
        cert_get_fields(file.GetBytes(), file.Size(), &fields);
        // The certificate is filled first, then the keys. If a key fails, the certificate stays
        // loaded while that key does not, because each object has its own loaded mark.
        if ((rv = FillCertificate(certificate, fields, file)) != CKR_OK)
            return rv;
        if (privateKey != nullptr && (rv = FillPrivateKey(privateKey, fields)) != CKR_OK)
            return rv;
        if (publicKey != nullptr && (rv = FillPublicKey(publicKey, fields)) != CKR_OK)
            return rv;
    } catch (const CMWException& e) {
        return cal_map_error("cal_read_object()", e.GetError());
    } catch (...) {
        p11_log("cal_read_object()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

}  // namespace jurn_p11
