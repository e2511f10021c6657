// The object table and the object functions: C_GetAttributeValue, C_FindObjectsInit,
// C_FindObjects and C_FindObjectsFinal.
#include "pkcs11/Objects.h"

#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include <cstring>

namespace jurn_p11 {

namespace {

// The table fixes what an object of this kind can hold. p11_set_attribute_value replaces values
// but adds no entries, so a type absent here cannot be stored later. A listed type without a value
// is still found, with length 0.
const CK_ATTRIBUTE_TYPE PRIVATE_KEY_TEMPLATE[] = {
    CKA_CLASS,           CKA_ID,          CKA_SUBJECT,
    CKA_LABEL,           CKA_TOKEN,       CKA_KEY_TYPE,
    CKA_SENSITIVE,       CKA_SIGN,        CKA_SIGN_RECOVER,
    CKA_DECRYPT,         CKA_UNWRAP,      CKA_MODULUS,
    CKA_MODULUS_BITS,    CKA_EXTRACTABLE, CKA_ALWAYS_AUTHENTICATE,
    CKA_PUBLIC_EXPONENT, CKA_PRIVATE,     CKA_PRIVATE_EXPONENT,
    CKA_PRIME_1,         CKA_PRIME_2,     CKA_EXPONENT_1,
    CKA_EXPONENT_2,      CKA_COEFFICIENT, CKA_DERIVE,
};
// The order of the types does not matter to the lookups, as long as a type occurs once.
const CK_ATTRIBUTE_TYPE PUBLIC_KEY_TEMPLATE[] = {
    CKA_CLASS,   CKA_ID,      CKA_SUBJECT,      CKA_LABEL,           CKA_TOKEN,  CKA_KEY_TYPE,
    CKA_PRIVATE, CKA_TRUSTED, CKA_SENSITIVE,    CKA_ENCRYPT,         CKA_VERIFY, CKA_WRAP,
    CKA_VALUE,   CKA_MODULUS, CKA_MODULUS_BITS, CKA_PUBLIC_EXPONENT, CKA_DERIVE,
};
// The second CKA_CLASS stays empty: lookups see the first one only.
const CK_ATTRIBUTE_TYPE CERTIFICATE_TEMPLATE[] = {
    CKA_CLASS,         CKA_ID,    CKA_SUBJECT, CKA_ISSUER, CKA_TOKEN, CKA_TRUSTED, CKA_CERTIFICATE_TYPE, CKA_PRIVATE,
    CKA_SERIAL_NUMBER, CKA_VALUE, CKA_LABEL,   CKA_CLASS,
};

// N is deduced from the array, so a type added to a table needs no count kept in step.
template <size_t N>
tAttributes FromTemplate(const CK_ATTRIBUTE_TYPE (&types)[N]) {
    // The entries start with empty values; only the types are filled in here.
    tAttributes attributes(N);
    for (size_t i = 0; i < N; i++)
        attributes[i].type = types[i];
    return attributes;
}

// The range runs from 1 (CKO_CERTIFICATE) to 4 (CKO_SECRET_KEY), so CKO_DATA, which is 0, is
// refused. It is one class wider than the test in C_FindObjects: a search for secret keys starts
// normally and then finds nothing.
bool IsSupportedSearchClass(CK_ULONG value) { return value >= CKO_CERTIFICATE && value <= CKO_SECRET_KEY; }

}  // namespace

// The result points into the list itself, so it must not be used after the list is changed or
// swapped.
const tAttribute* p11_find_attribute(const tAttributes& attributes, CK_ATTRIBUTE_TYPE type) {
    for (const tAttribute& attribute : attributes) {
        if (attribute.type == type)
            return &attribute;
    }
    return nullptr;
}

// Leaves *value untouched when it returns false, so callers preset it. An attribute still empty
// from its template fails the size test and counts as having no number.
bool p11_get_ulong(const tAttributes& attributes, CK_ATTRIBUTE_TYPE type, CK_ULONG* value) {
    const tAttribute* attribute = p11_find_attribute(attributes, type);
    if (attribute == nullptr || attribute->value.size() != P11_ULONG_LEN)
        return false;
    // The value is stored as plain bytes with no promised alignment, hence a copy instead of a
    // cast.
    std::memcpy(value, attribute->value.data(), P11_ULONG_LEN);
    return true;
}

// Works on a local copy and hands it over at the end, so the destination keeps its old content on
// every error.
CK_RV p11_copy_object(const CK_ATTRIBUTE* source, CK_ULONG count, tAttributes* destination) {
    // The count is tested before the list is built, so an absurd count cannot ask for a huge
    // allocation.
    if (count > MAX_TEMPLATE_COUNT || (source == nullptr && count > 0))
        return CKR_ARGUMENTS_BAD;
    tAttributes copy(count);
    for (CK_ULONG i = 0; i < count; i++) {
        // A length of CK_UNAVAILABLE_INFORMATION, the largest CK_ULONG, is over the limit too and
        // ends here, before anything is read from the caller's pointer.
        if (source[i].ulValueLen > MAX_ATTRIBUTE_LEN || (source[i].pValue == nullptr && source[i].ulValueLen != 0))
            return CKR_ARGUMENTS_BAD;
        copy[i].type = source[i].type;
        const unsigned char* value = static_cast<const unsigned char*>(source[i].pValue);
        if (source[i].ulValueLen > 0)
            copy[i].value.assign(value, value + source[i].ulValueLen);
    }
    destination->swap(copy);
    return CKR_OK;
}

// A null value or a zero length empties the attribute but keeps its entry, so a later lookup still
// finds the type. The bytes are copied; the caller keeps its buffer.
CK_RV p11_set_attribute_value(tAttributes* attributes, CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length) {
    if (length > MAX_ATTRIBUTE_LEN)
        return CKR_ARGUMENTS_BAD;
    for (tAttribute& attribute : *attributes) {
        if (attribute.type != type)
            continue;
        const unsigned char* bytes = static_cast<const unsigned char*>(value);
        if (bytes == nullptr || length == 0)
            attribute.value.clear();
        else
            attribute.value.assign(bytes, bytes + length);
        return CKR_OK;
    }
    return CKR_ATTRIBUTE_TYPE_INVALID;
}

// Stores the number in the machine's own byte order and width, the form p11_get_ulong reads back
// and a caller's search template is compared with.
CK_RV p11_set_ulong(tAttributes* attributes, CK_ATTRIBUTE_TYPE type, CK_ULONG value) {
    return p11_set_attribute_value(attributes, type, &value, P11_ULONG_LEN);
}

// Stores a single byte, which is the size C_FindObjects expects of a CKA_TOKEN value.
CK_RV p11_set_bool(tAttributes* attributes, CK_ATTRIBUTE_TYPE type, CK_BBOOL value) {
    return p11_set_attribute_value(attributes, type, &value, 1);
}

// Handles count from 1: handle 1 is objects[0], and in a table of 10 entries handle 10 is the last
// and 11 gives null. Free entries are returned as well, so the caller has to look at inUse. The
// pointer may dangle once the table grows; the handle stays usable.
tObject* p11_get_slot_object(tSlot* slot, CK_OBJECT_HANDLE handle) {
    if (handle == 0 || handle > slot->objects.size())
        return nullptr;
    return &slot->objects[handle - 1];
}

// Takes the first free entry, so the handle of an object that is gone can be given out again. With
// entries 0 and 1 in use and entry 2 free, the new object gets handle 3.
CK_RV p11_add_slot_object(tSlot* slot, tObjectKind kind, CK_ULONG id, CK_BBOOL isPrivate, CK_OBJECT_HANDLE* handle) {
    *handle = 0;
    size_t index = 0;
    while (index < slot->objects.size() && slot->objects[index].inUse)
        index++;
    // The index equals the size only when no entry is free. After growing, the same index is the
    // first of the new entries, so no second scan is needed.
    if (index == slot->objects.size()) {
        try {
            slot->objects.resize(slot->objects.size() + OBJECT_TABLE_STEP);
        } catch (const std::bad_alloc&) {
            p11_log("p11_new_slot_object()", "E: unable to allocate memory for slot object table, %d bytes\n",
                    static_cast<int>((slot->objects.size() + OBJECT_TABLE_STEP) * sizeof(tObject)));
            p11_log("p11_add_slot_object()", "E: could not add new slot object during init of objects");
            return CKR_HOST_MEMORY;
        }
    }
    tObject& object = slot->objects[index];
    // Resets the entry first, so that no attributes or flags of an earlier object in this place
    // remain.
    object = tObject();
    object.inUse = true;
    *handle = index + 1;
    // The template has to be in place before the setters below run, because they only fill entries
    // that exist. Each of the three templates contains the four types set there.
    switch (kind) {
    case OBJECT_PRIVATE_KEY:
        object.attributes = FromTemplate(PRIVATE_KEY_TEMPLATE);
        break;
    case OBJECT_PUBLIC_KEY:
        object.attributes = FromTemplate(PUBLIC_KEY_TEMPLATE);
        break;
    case OBJECT_CERTIFICATE:
        object.attributes = FromTemplate(CERTIFICATE_TEMPLATE);
        break;
    }
    CK_ULONG objectClass =
        kind == OBJECT_PRIVATE_KEY ? CKO_PRIVATE_KEY : (kind == OBJECT_PUBLIC_KEY ? CKO_PUBLIC_KEY : CKO_CERTIFICATE);
    CK_RV rv;
    // The chain stops at the first setter that fails and returns its code. For a certificate,
    // CKA_CLASS lands in the first of its two entries.
    if ((rv = p11_set_bool(&object.attributes, CKA_TOKEN, CK_TRUE)) != CKR_OK ||
        (rv = p11_set_ulong(&object.attributes, CKA_CLASS, objectClass)) != CKR_OK ||
        (rv = p11_set_ulong(&object.attributes, CKA_ID, id)) != CKR_OK ||
        (rv = p11_set_bool(&object.attributes, CKA_PRIVATE, isPrivate)) != CKR_OK)
        return rv;
    return CKR_OK;
}

// Class and ID must both match, so objects of different classes can share an ID. An object whose
// CKA_ID does not have the size of a CK_ULONG is passed over.
CK_RV p11_find_slot_object(tSlot* slot, CK_ULONG objectClass, CK_ULONG id, tObject** found) {
    *found = nullptr;
    for (tObject& object : slot->objects) {
        CK_ULONG objectId = 0, value = 0;
        if (object.inUse && p11_get_ulong(object.attributes, CKA_ID, &objectId) && objectId == id &&
            p11_get_ulong(object.attributes, CKA_CLASS, &value) && value == objectClass) {
            *found = &object;
            return CKR_OK;
        }
    }
    return CKR_ATTRIBUTE_TYPE_INVALID;
}

}  // namespace jurn_p11

using namespace jurn_p11;

// Answers every entry of the template even when some fail, and returns the code of the last
// failure. With an unknown type first and a short buffer second, the result is
// CKR_BUFFER_TOO_SMALL, while the remaining entries are still filled in.
CK_RV C_GetAttributeValue(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hObject, CK_ATTRIBUTE_PTR pTemplate,
                          CK_ULONG ulCount) {
    return p11_call("C_GetAttributeValue()", [&]() -> CK_RV {
        // Taken before the session lookup and held to the end of the call, so the session, slot
        // and object pointers are used under one lock.
        P11LockGuard lock;
        p11_log("C_GetAttributeValue()", "S: C_GetAttributeValue(hObject=%d)", static_cast<int>(hObject));
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_GetAttributeValue()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        if (pTemplate == nullptr && ulCount > 0)
            return CKR_ARGUMENTS_BAD;
        tSlot* slot = p11_get_slot(session->slot);
        if (slot == nullptr) {
            p11_log("C_GetAttributeValue()", "E: p11_get_slot(%d) returns null", static_cast<int>(session->slot));
            return CKR_SLOT_ID_INVALID;
        }
        tObject* object = p11_get_slot_object(slot, hObject);
        if (object == nullptr) {
            p11_log("C_GetAttributeValue()", "E: slot %d: object %d does not exist", static_cast<int>(session->slot),
                    static_cast<int>(hObject));
            return CKR_OBJECT_HANDLE_INVALID;
        }
        if (!object->inUse) {
            // A handle of an object that a card change took away.
            p11_log("C_GetAttributeValue()", "E: slot %d: object %d does not exist", static_cast<int>(session->slot),
                    static_cast<int>(hObject));
            return CKR_OBJECT_HANDLE_INVALID;
        }
        // An object that is not loaded yet is read before its attributes are looked up; a search
        // does without this step.
        if (!object->loaded) {
            rv = cal_read_object(session->slot, hObject);
            if (rv != CKR_OK) {
                p11_log("C_GetAttributeValue()", "E: p11_read_object() returned %d", static_cast<int>(rv));
                return rv;
            }
            // Looked up again by handle, since the old pointer would dangle if the table grew
            // during the read.
            object = p11_get_slot_object(slot, hObject);
        }
        CK_RV result = CKR_OK;
        for (CK_ULONG i = 0; i < ulCount; i++) {
            CK_ATTRIBUTE& entry = pTemplate[i];
            const tAttribute* attribute = p11_find_attribute(object->attributes, entry.type);
            if (attribute == nullptr) {
                // The type only: the caller's buffer holds nothing of ours, and may hold anything.
                CK_ATTRIBUTE asked = {entry.type, nullptr, 0};
                p11_log_attribute(&asked);
                p11_log("C_GetAttributeValue()", "E: p11_get_attribute_value (object=%d) returned %s",
                        static_cast<int>(hObject), "CKR_ATTRIBUTE_TYPE_INVALID");
                // Marks this entry as unanswered; the loop then goes on to the next one.
                entry.ulValueLen = CK_UNAVAILABLE_INFORMATION;
                result = CKR_ATTRIBUTE_TYPE_INVALID;
                continue;
            }
            CK_ULONG length = attribute->value.size();
            // A null buffer asks for the length. For a value of 256 bytes, a null buffer gets 256,
            // a buffer of 300 gets the bytes and the length 256, and a buffer of 100 gets
            // CK_UNAVAILABLE_INFORMATION and no bytes.
            if (entry.pValue == nullptr) {
                entry.ulValueLen = length;
            } else if (entry.ulValueLen >= length) {
                // An empty value may have a null data pointer, which memcpy must not be given.
                if (length > 0)
                    std::memcpy(entry.pValue, attribute->value.data(), length);
                entry.ulValueLen = length;
            } else {
                entry.ulValueLen = CK_UNAVAILABLE_INFORMATION;
                result = CKR_BUFFER_TOO_SMALL;
            }
        }
        if (ulCount > 0)
            p11_log_template("I: Template out:", pTemplate, ulCount);
        return result;
    });
}

// Checks the class, then the session, then stores a copy of the template, so the caller may
// release its own after the call. An unsupported class is therefore reported even when the session
// handle is invalid too.
CK_RV C_FindObjectsInit(CK_SESSION_HANDLE hSession, CK_ATTRIBUTE_PTR pTemplate, CK_ULONG ulCount) {
    return p11_call("C_FindObjectsInit()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_FindObjectsInit()", "S: C_FindObjectsInit(session %d)", static_cast<int>(hSession));
        if (pTemplate == nullptr && ulCount > 0)
            return CKR_ARGUMENTS_BAD;
        if (ulCount == 0) {
            p11_log("C_FindObjectsInit()", "I: empty template => search all objects");
        } else {
            p11_log_template("I: Search template:", pTemplate, ulCount);
            // Only the first CKA_CLASS is examined, as in the lookups. The loop is capped because
            // p11_copy_object refuses longer templates anyway.
            for (CK_ULONG i = 0; i < ulCount && i < MAX_TEMPLATE_COUNT; i++) {
                if (pTemplate[i].type != CKA_CLASS)
                    continue;
                CK_ULONG value = 0;
                // A class value of another size is not refused here; it is left to the byte
                // comparison in C_FindObjects.
                if (pTemplate[i].ulValueLen == P11_ULONG_LEN && pTemplate[i].pValue != nullptr) {
                    std::memcpy(&value, pTemplate[i].pValue, P11_ULONG_LEN);
                    if (!IsSupportedSearchClass(value)) {
                        p11_log("C_FindObjectsInit()", "I: CKA_CLASS (%0lx) not supported by this PKCS11 module",
                                value);
                        return CKR_ATTRIBUTE_VALUE_INVALID;
                    }
                }
                break;
            }
        }
        tSession* session = p11_get_session(hSession);
        CK_RV rv = session == nullptr ? CKR_SESSION_HANDLE_INVALID : p11_check_session(session);
        if (rv != CKR_OK) {
            p11_log("C_FindObjectsInit()", "E: Invalid session (%d) (%s)", static_cast<int>(hSession),
                    p11_rv_name(rv).c_str());
            return rv;
        }
        // A running search keeps its template and position; it has to be ended with
        // C_FindObjectsFinal before a new one can start.
        if (session->findActive) {
            p11_log("C_FindObjectsInit()", "W: Session %d: search operation allready exists",
                    static_cast<int>(hSession));
            return CKR_OPERATION_ACTIVE;
        }
        // Built apart from the session, so a failed copy leaves no half-started search behind.
        auto find = std::make_unique<tFindData>();
        rv = p11_copy_object(pTemplate, ulCount, &find->templ);
        if (rv != CKR_OK) {
            p11_log("C_FindObjectsInit()", "E: p11_copy_object() returned %d", static_cast<int>(rv));
            return rv;
        }
        session->find = std::move(find);
        session->findActive = true;
        return CKR_OK;
    });
}

// Hands out the matches in batches and resumes at find.next. With matches at handles 1, 3 and 4
// and room for two, the first call gives 1 and 3 and leaves next at 4, the second gives 4, and the
// third gives a count of 0, which tells the caller that the search is done.
CK_RV C_FindObjects(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE_PTR phObject, CK_ULONG ulMaxObjectCount,
                    CK_ULONG_PTR pulObjectCount) {
    return p11_call("C_FindObjects()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_FindObjects()", "S: C_FindObjects(session %d)", static_cast<int>(hSession));
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_FindObjects()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        if (pulObjectCount == nullptr || (phObject == nullptr && ulMaxObjectCount > 0))
            return CKR_ARGUMENTS_BAD;
        if (!session->findActive) {
            p11_log("C_FindObjects()", "E: For this session no search operation is initiated");
            return CKR_OPERATION_NOT_INITIALIZED;
        }
        if (!session->find) {
            p11_log("C_FindObjects()", "E: Session (%d): search data not initialized correctly",
                    static_cast<int>(hSession));
            return CKR_OPERATION_NOT_INITIALIZED;
        }
        tFindData& find = *session->find;
        CK_ULONG value = 0;
        *pulObjectCount = 0;
        // The count is already 0 here, so a class outside the three supported kinds ends as an
        // empty result and not as an error.
        if (p11_get_ulong(find.templ, CKA_CLASS, &value) && !(value >= CKO_CERTIFICATE && value <= CKO_PRIVATE_KEY))
            return CKR_OK;
        // Objects are created with CKA_TOKEN set to true, so a search for false is answered at
        // once.
        const tAttribute* token = p11_find_attribute(find.templ, CKA_TOKEN);
        if (token != nullptr && token->value.size() == 1 && token->value[0] == CK_FALSE) {
            p11_log("C_FindObjects()", "W: only token objects can be searched for");
            return CKR_OK;
        }
        tSlot* slot = p11_get_slot(session->slot);
        if (slot == nullptr) {
            p11_log("C_FindObjects()", "E: p11_get_slot(%d) returns null", static_cast<int>(session->slot));
            return CKR_SLOT_ID_INVALID;
        }
        // Handle 0 would make the index below wrap around.
        if (find.next == 0) {
            p11_log("C_FindObjects()", "E: invalid object handle, call C_FindObjectsInit() first");
            return CKR_OPERATION_NOT_INITIALIZED;
        }
        // The position also moves past free and unmatched entries, so none is tested twice. It
        // stops on the first untested handle once the buffer is full.
        for (; find.next <= slot->objects.size() && *pulObjectCount < ulMaxObjectCount; find.next++) {
            const tObject& object = slot->objects[find.next - 1];
            if (!object.inUse)
                continue;
            bool match = true;
            // An empty template leaves match true, so each object in use is returned. Otherwise
            // length and bytes must be equal, compared with the attributes as they stand in the
            // table.
            for (const tAttribute& wanted : find.templ) {
                const tAttribute* have = p11_find_attribute(object.attributes, wanted.type);
                if (have == nullptr || have->value != wanted.value) {
                    match = false;
                    break;
                }
            }
            if (match) {
                p11_log("C_FindObjects()", "I: Slot %d: Object %d matches", static_cast<int>(session->slot),
                        static_cast<int>(find.next));
                phObject[(*pulObjectCount)++] = find.next;
            } else {
                p11_log("C_FindObjects()", "I: Slot %d: Object %d no match with search template",
                        static_cast<int>(session->slot), static_cast<int>(find.next));
            }
        }
        return CKR_OK;
    });
}

// Ending a search that was never started, or ending it twice, returns CKR_OK.
CK_RV C_FindObjectsFinal(CK_SESSION_HANDLE hSession) {
    return p11_call("C_FindObjectsFinal()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_FindObjectsFinal()", "S: C_FindObjectsFinal(session %d)", static_cast<int>(hSession));
        tSession* session = p11_get_session(hSession);
        if (session == nullptr || !session->inUse) {
            p11_log("C_FindObjectsFinal()", "E: Invalid session handle (%d)", static_cast<int>(hSession));
            return CKR_SESSION_HANDLE_INVALID;
        }
        // A session whose card went away still ends its search.
        p11_check_session(session);
        if (!session->findActive || !session->find) {
            p11_log("C_FindObjectsFinal()", "I: For this session no search operation is active");
            return CKR_OK;
        }
        // Frees the template copy and clears the flag together, since C_FindObjects wants both and
        // C_FindObjectsInit tests the flag.
        session->find.reset();
        session->findActive = false;
        return CKR_OK;
    });
}
