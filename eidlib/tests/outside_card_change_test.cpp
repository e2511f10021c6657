// Objects kept from an earlier card: every kind of object raises QUARN_ExCardChanged once another
// card is in the reader, QUARN_ExNoCardPresent once the reader is empty, and never reaches the
// earlier card's freed data (the sanitizer build watches for that). Byte views answer Size, GetBytes
// and Equals without asking the reader: from their own copy of the earlier card's bytes.
#include "OutsideBench.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

struct tKept {
    std::string kind;
    std::function<void()> use;
};

// One object of every kind below the card, each made and used once while the card is in.
std::vector<tKept> KeepOneOfEach(QUARN_EIDCard& card, QUARN_XmlUserRequestedInfo& selection,
                                 std::unique_ptr<QUARN_ByteArray>& copyOfView,
                                 std::vector<const QUARN_ByteArray*>& views) {
    QUARN_Pins& pins = card.getPins();
    QUARN_Pin& pin = pins.getPinByPinRef(QUARN_Pin::AUTH_PIN);
    QUARN_Certificates& certs = card.getCertificates();
    QUARN_Certificate& cert = card.getAuthenticationCert();
    const QUARN_ByteArray& certData = cert.getCertData();
    QUARN_PublicKey& key = card.getRootCAPubKey();
    QUARN_ByteArray& modulus = key.getCardAuthKeyModulus();
    QUARN_EId& id = card.getID();
    QUARN_Photo& photo = id.getPhotoObj();
    QUARN_ByteArray& png = photo.getphoto();
    QUARN_Sod& sod = card.getSod();
    QUARN_CardVersionInfo& version = card.getVersionInfo();
    QUARN_QVXML_Doc& selected = card.getXmlQVDoc(selection);
    copyOfView.reset(new QUARN_ByteArray(certData));  // keeps the view's card
    QUARN_ByteArray& copy = *copyOfView;
    views = {&certData, &modulus, &png};
    const std::string written = ::testing::TempDir() + "jurn-card-change-view.bin";
    std::vector<tKept> kept = {
        {"card", [&card] { card.getType(); }},
        {"card file", [&card] { card.readFile("3F005F00EF02"); }},
        {"PIN list", [&pins] { pins.count(); }},
        {"PIN", [&pin] { pin.getLabel(); }},
        {"PIN export", [&pin] { pin.getXML(); }},
        {"certificate store", [&certs] { certs.countAll(); }},
        {"certificate", [&cert] { cert.getOwnerName(); }},
        {"certificate bytes",
         [&certData, written] { const_cast<QUARN_ByteArray&>(certData).writeToFile(written.c_str()); }},
        {"root CA key", [&key] { key.getCardAuthKeyExponent(); }},
        {"root CA key modulus", [&modulus, written] { modulus.writeToFile(written.c_str()); }},
        {"identity", [&id] { id.getSurname(); }},
        {"identity export", [&id] { id.getCSV(); }},
        {"photo", [&photo] { photo.getphotoRAW(); }},
        {"photo as PNG", [&png, written] { png.writeToFile(written.c_str()); }},
        {"security object", [&sod] { sod.getData(); }},
        {"version data", [&version] { version.getSerialNumber(); }},
        {"selected fields", [&selected] { selected.getQVXML(); }},
        {"copy of certificate bytes", [&copy] { copy.Append(nullptr, 0); }},
    };
    for (const tKept& object : kept)
        object.use();
    return kept;
}

using CardChange = OutsideTest;

TEST_F(CardChange, EveryObjectOfTheEarlierCardFails) {
    const std::string SAME_CARD = "the same card";
    struct tChange {
        const char* what;
        const char* nextCard;  // null: the reader stays empty
        long expected;
        QUARN_CardType nextType;
    } changes[] = {{"another card", "chip0-kal", static_cast<int32_t>(0xE1D02001), QUARN_CARDTYPE_KAL},
                   // Out and in again between two calls: the reader shows a card as before, yet the
                   // card's session (a PIN it verified) ended with it.
                   {"the same card again", SAME_CARD.c_str(), static_cast<int32_t>(0xE1D02001), QUARN_CARDTYPE_VOB},
                   {"no card", nullptr, static_cast<int32_t>(0xE1D00205), QUARN_CARDTYPE_UNKNOWN}};
    for (const tChange& change : changes) {
        SCOPED_TRACE(change.what);
        QUARN_EIDCard& earlier = InsertEIDCard("chip1-vob");
        std::unique_ptr<QUARN_ByteArray> copyOfView;
        QUARN_XmlUserRequestedInfo selection;
        selection.add(XML_SURNAME);
        std::vector<const QUARN_ByteArray*> views;
        const std::vector<tKept> kept = KeepOneOfEach(earlier, selection, copyOfView, views);
        const unsigned long copiedSize = copyOfView->Size();
        std::vector<std::string> viewed;
        for (const QUARN_ByteArray* view : views)
            viewed.emplace_back(reinterpret_cast<const char*>(view->GetBytes()), view->Size());

        Remove();
        if (change.nextCard != nullptr && change.nextCard == SAME_CARD)
            Control("Reader A").reinsert();
        else if (change.nextCard != nullptr)
            Insert(change.nextCard);
        // The SDK hears of the change from its watch of the reader, a moment after pcscd: by its own
        // check, with nothing asking the reader here.
        ASSERT_TRUE(RaisesWithin(std::chrono::seconds(10), kept.front().use)) << "the change went unseen";
        for (const tKept& object : kept) {
            SCOPED_TRACE(object.kind);
            try {
                object.use();
                ADD_FAILURE() << "no exception";
            } catch (QUARN_Exception& e) {
                EXPECT_EQ(e.GetError(), change.expected);
                if (change.nextCard != nullptr)
                    EXPECT_EQ(typeid(e), typeid(QUARN_ExCardChanged));
                else
                    EXPECT_EQ(typeid(e), typeid(QUARN_ExNoCardPresent));
            }
        }
        EXPECT_EQ(copyOfView->Size(), copiedSize) << "a copy holds its own bytes";
        for (size_t i = 0; i < views.size(); i++) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(views[i]->GetBytes()), views[i]->Size()), viewed[i])
                << "a view still shows the earlier card's bytes";
            EXPECT_TRUE(views[i]->Equals(QUARN_ByteArray(views[i]->GetBytes(), views[i]->Size())));
        }

        QUARN_ReaderContext& reader = Reader();
        if (change.nextCard != nullptr) {
            QUARN_EIDCard& next = reader.getEIDCard();
            EXPECT_NE(&next, &earlier);
            EXPECT_EQ(next.getType(), change.nextType);
            EXPECT_THROW(earlier.getType(), QUARN_ExCardChanged) << "still, after the new card was taken";
        } else {
            EXPECT_EQ(&reader.getCard(), &earlier) << "no new card seen: the earlier object";
            EXPECT_THROW(reader.getCardType(), QUARN_ExNoCardPresent);
        }
        reader.releaseCard(true);
        if (change.nextCard != nullptr)
            Remove();
    }
}

}  // namespace
