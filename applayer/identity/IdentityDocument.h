// The identity data as documents of the card object:
//  - APL_DocEId: one getter per field of the identity file (empty when the file cannot be shown),
//    the trace file's validation text, the photo and the card authentication key; its XML is that
//    of the selection attached for one rendering, its CSV fifteen fixed fields, its TLV the file;
//  - APL_PersonalNotesEId: one personal-notes file; its XML is the public notes when selected;
//  - APL_QVXML_Doc: the selected-fields XML document of a caller's APL_XmlUserRequestedInfo.
// Every text is written with XML entities (attributes too) and every CSV field is quoted when it
// holds the separator, a quote or a line break. The views hold no data of their own: each getter
// and rendering reads the card files, which load on first use; their errors pass unchanged.
#ifndef JURN_APPLAYER_IDENTITYDOCUMENT_H
#define JURN_APPLAYER_IDENTITYDOCUMENT_H

#include "applayer/identity/IdentityFields.h"
#include "applayer/card/XMLDoc.h"

#include <set>
#include <string>

namespace Velna {

class APL_EIDCard;
class APL_XmlUserRequestedInfo;
class APLPublicKey;
class PhotoQuarn;

class APL_DocEId : public APL_XMLDoc {
public:
    explicit APL_DocEId(APL_EIDCard* card);
    ~APL_DocEId() override;

    // The XML of the attached selection (no declaration whatever bNoHeader says); without one, a
    // whole document (with the declaration unless bNoHeader) of every identity field, as the
    // selected-fields document gives them.
    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    // Tag 1: the identity file's bytes.
    CByteArray getTLV() override;

    const char* getDocumentVersion();
    const char* getDocumentType();
    const char* getCountry();
    const char* getGivenName();
    const char* getSurname();
    const char* getGender();
    const char* getDateOfBirth();
    const char* getNationality();
    const char* getDocumentPAN();
    const char* getValidityBeginDate();
    const char* getValidityEndDate();
    const char* getHeight();
    const char* getDocumentNumber();
    const char* getIssuingEntity();
    const char* getLocalofRequest();
    const char* getGivenNameFather();
    const char* getSurnameFather();
    const char* getGivenNameMother();
    const char* getSurnameMother();
    const char* getMRZ1();
    const char* getMRZ2();
    const char* getMRZ3();
    const char* getAccidentalIndications();
    const char* getCivilianIdNumber();
    const char* getResidence();
    const char* getPlaceOfBirth();
    const char* getKindOfTitle();

    // The trace file's validation text; empty when it cannot be shown.
    const char* getValidation();
    // "father's given name surname * mother's given name surname"; the text stays valid as long
    // as the document.
    const char* getParents();
    // The card's photo (the photo file is made once); VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE when the
    // check against the security object fails.
    PhotoQuarn* getPhotoObj();
    // Null when the identity file cannot be shown.
    APLPublicKey* getCardAuthKeyObj();

    // For one rendering of the selected-fields document.
    void attach(const APL_XmlUserRequestedInfo* selection) { m_selection = selection; }

private:
    const char* shown(std::string tIdentityFields::*field);

    APL_EIDCard* m_card;
    const APL_XmlUserRequestedInfo* m_selection = nullptr;
    std::set<std::string> m_parents;
};

class APL_PersonalNotesEId : public APL_XMLDoc {
public:
    APL_PersonalNotesEId(APL_EIDCard* card, const char* csPath);
    ~APL_PersonalNotesEId() override;

    // With XML_PERSONAL_NOTES in the attached selection: the userNotes element; else nothing.
    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override { return CByteArray(); }
    CByteArray getTLV() override { return CByteArray(); }

    // With bReread the bytes held are mapped again (the card is not read again). Empty when the
    // file cannot be shown.
    const char* getPersonalNotes(bool bReread = false);

    void attach(const APL_XmlUserRequestedInfo* selection) { m_selection = selection; }

private:
    APL_EIDCard* m_card;
    const APL_XmlUserRequestedInfo* m_selection = nullptr;
    std::string m_path;
};

class APL_QVXML_Doc : public APL_XMLDoc {
public:
    // The selection belongs to the caller and must outlive the document's renderings.
    APL_QVXML_Doc(APL_EIDCard* card, const APL_XmlUserRequestedInfo& selection);
    ~APL_QVXML_Doc() override;

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override { return CByteArray(); }
    CByteArray getTLV() override { return CByteArray(); }

private:
    APL_EIDCard* m_card;
    const APL_XmlUserRequestedInfo& m_selection;
};

}  // namespace Velna

#endif
