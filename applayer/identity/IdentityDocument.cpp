/*
 * Gives the identity file, trace file, photo and personal notes as text getters and as XML, CSV
 * and TLV. The XML is driven by a selection: APL_QVXML_Doc writes the root element and lets the
 * identity and notes views each render a fragment, with the caller's selection attached for that
 * call alone. The attached pointer decides what APL_DocEId writes: a bare fragment when it is set,
 * otherwise a whole document made by attaching a full selection to itself. Because that pointer is
 * state of the view, one view must not be rendered from two threads at once. CSV and TLV ignore
 * the selection.
 */
#include "applayer/identity/IdentityDocument.h"

#include "applayer/card/EIDCard.h"
#include "applayer/identity/IdentityFile.h"
#include "applayer/card/NotesFile.h"
#include "applayer/identity/PhotoFile.h"
#include "applayer/identity/PhotoQuarn.h"
#include "applayer/identity/SelectedFields.h"
#include "applayer/card/TraceFile.h"
#include "common/TLVBuffer.h"

#include <functional>

namespace Velna {

namespace {

// The one notes file that the selected-fields document exports, whatever other notes views the
// card gives out.
const char PUBLIC_NOTES_PATH[] = "3F005F00EF05";
const unsigned char TLV_TAG_IDENTITY = 1;

// One selectable XML element: the field looked up in the selection, the tag written, and a
// function that reads the value from the document at rendering time.
struct tElement {
    XMLUserData field;
    const char* name;
    std::function<std::string(APL_DocEId&)> value;
};

// An enclosing element and its members; both are written in table order, not in the order of
// selection.
struct tGroup {
    const char* name;
    std::vector<tElement> elements;
};

std::string text(const char* value) { return value != nullptr ? value : ""; }

// The table is built on the first call and then shared by all documents, which works because the
// functions capture nothing and get the document as an argument. Only a field with a row here can
// reach the XML through the groups; the photo and the notes are handled elsewhere. The name
// element joins given name and surname with a space, so "ANA" and "LIMA" give "ANA LIMA", and two
// empty names still give one space.
const std::vector<tGroup>& selectableGroups() {
    static const std::vector<tGroup> groups = {
        {"basicInformation",
         {{XML_NAME, "name", [](APL_DocEId& d) { return text(d.getGivenName()) + " " + d.getSurname(); }},
          {XML_GIVEN_NAME, "givenName", [](APL_DocEId& d) { return text(d.getGivenName()); }},
          {XML_SURNAME, "surname", [](APL_DocEId& d) { return text(d.getSurname()); }},
          {XML_EXPIRY_DATE, "expiryDate", [](APL_DocEId& d) { return text(d.getValidityEndDate()); }}}},
        {"CivilInformation",
         {{XML_GENDER, "sex", [](APL_DocEId& d) { return text(d.getGender()); }},
          {XML_HEIGHT, "height", [](APL_DocEId& d) { return text(d.getHeight()); }},
          {XML_NATIONALITY, "nationality", [](APL_DocEId& d) { return text(d.getNationality()); }},
          {XML_DATE_OF_BIRTH, "dateOfBirth", [](APL_DocEId& d) { return text(d.getDateOfBirth()); }},
          {XML_GIVEN_NAME_FATHER, "givenNameFather", [](APL_DocEId& d) { return text(d.getGivenNameFather()); }},
          {XML_SURNAME_FATHER, "surnameFather", [](APL_DocEId& d) { return text(d.getSurnameFather()); }},
          {XML_GIVEN_NAME_MOTHER, "givenNameMother", [](APL_DocEId& d) { return text(d.getGivenNameMother()); }},
          {XML_SURNAME_MOTHER, "surnameMother", [](APL_DocEId& d) { return text(d.getSurnameMother()); }},
          {XML_ACCIDENTAL_INDICATIONS, "notes", [](APL_DocEId& d) { return text(d.getAccidentalIndications()); }}}},
        {"IdentificationNumbers",
         {{XML_DOCUMENT_NO, "DocumentNo", [](APL_DocEId& d) { return text(d.getDocumentNumber()); }},
          {XML_MRZ1, "mrz1", [](APL_DocEId& d) { return text(d.getMRZ1()); }},
          {XML_MRZ2, "mrz2", [](APL_DocEId& d) { return text(d.getMRZ2()); }},
          {XML_MRZ3, "mrz3", [](APL_DocEId& d) { return text(d.getMRZ3()); }}}},
        {"CardValues",
         {{XML_CARD_VERSION, "cardVersion", [](APL_DocEId& d) { return text(d.getDocumentVersion()); }},
          {XML_CARD_NUMBER_PAN, "cardNumberPAN", [](APL_DocEId& d) { return text(d.getDocumentPAN()); }},
          {XML_ISSUING_DATE, "issuingDate", [](APL_DocEId& d) { return text(d.getValidityBeginDate()); }},
          {XML_ISSUING_ENTITY, "issuingEntity", [](APL_DocEId& d) { return text(d.getIssuingEntity()); }},
          {XML_DOCUMENT_TYPE, "documentType", [](APL_DocEId& d) { return text(d.getDocumentType()); }},
          {XML_LOCAL_OF_REQUEST, "localOfRequest", [](APL_DocEId& d) { return text(d.getLocalofRequest()); }},
          {XML_VERSION, "version", [](APL_DocEId&) { return std::string("0"); }}}},
    };
    return groups;
}

// The content goes in as it is, so callers must escape free text first; base64 needs no escaping.
std::string element(const std::string& name, const std::string& content) {
    return "<" + name + ">" + content + "</" + name + ">\n";
}

// The view's XML with the selection attached for this one rendering.
template <class tView>
CByteArray renderAttached(tView* view, const APL_XmlUserRequestedInfo& selection) {
    // The destructor detaches on every way out, also when getXML throws. Without it the view would
    // keep a pointer to a selection that may be a local of the caller, and its next rendering
    // would read freed memory. It sets null rather than restoring an earlier selection.
    struct tDetach {
        tView* view;
        ~tDetach() { view->attach(nullptr); }
    } detach{view};
    view->attach(&selection);
    // The result is built before the guard detaches. No declaration is asked for, as the text goes
    // inside another document.
    return view->getXML(true);
}

}  // namespace

APL_DocEId::APL_DocEId(APL_EIDCard* card) : m_card(card) {}

APL_DocEId::~APL_DocEId() = default;

// All the plain field getters come through here and differ only in the member pointer they pass.
// No copy is made, so the result is good only while the string behind fields() stays unchanged. An
// empty field and a file that cannot be shown look the same to the caller.
const char* APL_DocEId::shown(std::string tIdentityFields::*field) {
    APL_EidFile_ID* file = m_card->getFileID();
    return file->canShowData() ? (file->fields().*field).c_str() : "";
}

const char* APL_DocEId::getDocumentVersion() { return shown(&tIdentityFields::documentVersion); }
const char* APL_DocEId::getDocumentType() { return shown(&tIdentityFields::documentType); }
const char* APL_DocEId::getCountry() { return shown(&tIdentityFields::country); }
const char* APL_DocEId::getGivenName() { return shown(&tIdentityFields::givenName); }
const char* APL_DocEId::getSurname() { return shown(&tIdentityFields::surname); }
const char* APL_DocEId::getGender() { return shown(&tIdentityFields::gender); }
const char* APL_DocEId::getDateOfBirth() { return shown(&tIdentityFields::dateOfBirth); }
const char* APL_DocEId::getNationality() { return shown(&tIdentityFields::nationality); }
const char* APL_DocEId::getDocumentPAN() { return shown(&tIdentityFields::documentPAN); }
const char* APL_DocEId::getValidityBeginDate() { return shown(&tIdentityFields::validityBeginDate); }
const char* APL_DocEId::getValidityEndDate() { return shown(&tIdentityFields::validityEndDate); }
const char* APL_DocEId::getHeight() { return shown(&tIdentityFields::height); }
const char* APL_DocEId::getDocumentNumber() { return shown(&tIdentityFields::documentNumber); }
const char* APL_DocEId::getIssuingEntity() { return shown(&tIdentityFields::issuingEntity); }
const char* APL_DocEId::getLocalofRequest() { return shown(&tIdentityFields::localOfRequest); }
const char* APL_DocEId::getGivenNameFather() { return shown(&tIdentityFields::givenNameFather); }
const char* APL_DocEId::getSurnameFather() { return shown(&tIdentityFields::surnameFather); }
const char* APL_DocEId::getGivenNameMother() { return shown(&tIdentityFields::givenNameMother); }
const char* APL_DocEId::getSurnameMother() { return shown(&tIdentityFields::surnameMother); }
const char* APL_DocEId::getMRZ1() { return shown(&tIdentityFields::mrz1); }
const char* APL_DocEId::getMRZ2() { return shown(&tIdentityFields::mrz2); }
const char* APL_DocEId::getMRZ3() { return shown(&tIdentityFields::mrz3); }
const char* APL_DocEId::getAccidentalIndications() { return shown(&tIdentityFields::accidentalIndications); }
const char* APL_DocEId::getCivilianIdNumber() { return shown(&tIdentityFields::civilianIdNumber); }
const char* APL_DocEId::getResidence() { return shown(&tIdentityFields::residence); }
const char* APL_DocEId::getPlaceOfBirth() { return shown(&tIdentityFields::placeOfBirth); }
const char* APL_DocEId::getKindOfTitle() { return shown(&tIdentityFields::kindOfTitle); }

const char* APL_DocEId::getValidation() {
    APL_EidFile_Trace* trace = m_card->getFileTrace();
    return trace->canShowData() ? trace->getValidation() : "";
}

const char* APL_DocEId::getParents() {
    // The first operand goes through text() because two character pointers cannot be added. "RUI",
    // "LIMA", "ANA" and "COSTA" give "RUI LIMA * ANA COSTA"; with all four names empty the
    // asterisk and its spaces remain.
    const std::string parents =
        text(getGivenNameFather()) + " " + getSurnameFather() + " * " + getGivenNameMother() + " " + getSurnameMother();
    // The set owns the text behind the returned pointer. Its nodes do not move on insertion, so
    // pointers from earlier calls stay valid, and a text already there is reused, so repeated
    // calls do not make it grow.
    return m_parents.insert(parents).first->c_str();
}

PhotoQuarn* APL_DocEId::getPhotoObj() { return m_card->getFilePhoto()->getPhotoObj(); }

APLPublicKey* APL_DocEId::getCardAuthKeyObj() {
    APL_EidFile_ID* file = m_card->getFileID();
    return file->canShowData() ? file->getCardAuthKey() : nullptr;
}

CByteArray APL_DocEId::getXML(bool bNoHeader) {
    if (m_selection == nullptr) {
        // Alone, the document of every identity field: the selected-fields document with all of
        // them chosen.
        APL_XmlUserRequestedInfo everyField;
        // This relies on the order of the enumeration: the photo is the first field taken and the
        // notes, which belong to another view, are the end. A constant placed after
        // XML_PERSONAL_NOTES would be left out.
        for (int field = XML_PHOTO; field < XML_PERSONAL_NOTES; field++)
            everyField.add(static_cast<XMLUserData>(field));
        CByteArray xml(std::string(bNoHeader ? "" : XML_DECLARATION) + "<fasko>\n", false);
        // This calls getXML again, now with a selection attached, so the inner call takes the
        // fragment branch and the recursion ends after one level.
        xml.Append(renderAttached(this, everyField));
        xml.Append(std::string("</fasko>\n"));
        return xml;
    }
    std::string xml;
    // The photo is fetched only when chosen, so a failed photo check cannot stop a rendering that
    // does not ask for it.
    if (m_selection->contains(XML_PHOTO))
        xml += element("photo", base64Text(*getPhotoObj()->getPhotoPNG()));
    for (const tGroup& group : selectableGroups()) {
        // The elements are collected first so that a group with nothing chosen leaves no empty tag
        // pair. Choosing only XML_GENDER and XML_MRZ1 gives CivilInformation with sex and
        // IdentificationNumbers with mrz1. A chosen field without a value still writes its empty
        // element and so keeps its group.
        std::string elements;
        for (const tElement& e : group.elements)
            if (m_selection->contains(e.field))
                elements += element(e.name, xmlEscape(e.value(*this)));
        if (!elements.empty())
            xml += std::string("<") + group.name + ">\n" + elements + "</" + group.name + ">\n";
    }
    return CByteArray(xml, false);
}

CByteArray APL_DocEId::getCSV() {
    // The columns are told apart by position alone, so the empty seventh field must stay, or
    // nationality and all after it would move one to the left. The last column is the whole file
    // in base64.
    return CByteArray(
        csvLine({text(getDocumentVersion()), text(getDocumentType()), text(getGivenName()), text(getSurname()),
                 text(getGender()), text(getDateOfBirth()), "", text(getNationality()), text(getDocumentPAN()),
                 text(getValidityBeginDate()), text(getValidityEndDate()), text(getMRZ1()), text(getMRZ2()),
                 text(getMRZ3()), base64OnOneLine(base64Text(m_card->getFileID()->getData()))}),
        false);
}

CByteArray APL_DocEId::getTLV() {
    const CByteArray& file = m_card->getFileID()->getData();
    CTLVBuffer tlv;
    tlv.SetTagData(TLV_TAG_IDENTITY, file.GetBytes(), file.Size());
    return extractTLV(tlv);
}

// The path is copied, so the caller's buffer may go away; a null path becomes an empty one.
APL_PersonalNotesEId::APL_PersonalNotesEId(APL_EIDCard* card, const char* csPath)
    : m_card(card), m_path(csPath != nullptr ? csPath : "") {}

APL_PersonalNotesEId::~APL_PersonalNotesEId() = default;

const char* APL_PersonalNotesEId::getPersonalNotes(bool bReread) {
    APL_EidFile_PersoData* file = m_card->getFilePersoData(m_path.c_str());
    // Mapping again has to come before the notes are read, or the caller would get the text of the
    // earlier mapping.
    if (bReread)
        file->remap();
    return file->canShowData() ? file->getNotes() : "";
}

CByteArray APL_PersonalNotesEId::getXML(bool) {
    // The null test must come first, as a view with nothing attached has no selection to ask. The
    // empty result adds nothing when the caller appends it.
    if (m_selection == nullptr || !m_selection->contains(XML_PERSONAL_NOTES))
        return CByteArray();
    return CByteArray(element("userNotes", xmlEscape(getPersonalNotes())), false);
}

APL_QVXML_Doc::APL_QVXML_Doc(APL_EIDCard* card, const APL_XmlUserRequestedInfo& selection)
    : m_card(card), m_selection(selection) {}

APL_QVXML_Doc::~APL_QVXML_Doc() = default;

CByteArray APL_QVXML_Doc::getXML(bool bNoHeader) {
    std::string root = "<fasko";
    const std::pair<const char*, const std::string*> attributes[] = {{"timestamp", m_selection.timeStamp()},
                                                                     {"servername", m_selection.serverName()},
                                                                     {"serveraddress", m_selection.serverAddress()},
                                                                     {"tokenid", m_selection.tokenId()}};
    bool any = false;
    for (const auto& attribute : attributes) {
        // Null means that the attribute was not given and is left out; an empty string is still
        // written, as an attribute with an empty value.
        if (attribute.second == nullptr)
            continue;
        // Only the first attribute brings its own leading space; each one ends with a space that
        // parts it from the next. A timestamp T1 and a token id 7 give timestamp="T1" tokenid="7"
        // after the root name, with one space before the closing bracket.
        root += std::string(any ? "" : " ") + attribute.first + "=\"" + xmlEscape(*attribute.second) + "\" ";
        any = true;
    }
    CByteArray xml(std::string(bNoHeader ? "" : XML_DECLARATION) + root + ">\n", false);

    // Both views get the same selection and each writes only its own fields, identity first and
    // then notes. The root element is written even when both fragments are empty.
    xml.Append(renderAttached(m_card->getID(), m_selection));
    xml.Append(renderAttached(m_card->getPersonalNotes(PUBLIC_NOTES_PATH), m_selection));
    xml.Append(std::string("</fasko>\n"));
    return xml;
}

}  // namespace Velna
