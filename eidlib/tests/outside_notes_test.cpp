// Personal notes and fingerprint data through the SDK, on both chip versions: the authentication
// PIN typed on the PIN pad, the notes files read back raw, a card pulled in the middle of a write,
// and the fingerprint images compared with the card's file.
#include "OutsideBench.h"
#include "OutsideCodes.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace Velna;
using namespace outside_test;

namespace {

// The path that readFile takes: two-byte file identifiers from the master file 3F00 through 5F00
// down to EF05.
const char PUBLIC_NOTES[] = "3F005F00EF05";
// Both the length of every raw read of the file and the longest notes a write takes: 1000 bytes
// pass, 1001 throw QUARN_ExParamRange.
const unsigned long NOTES_FILE_SIZE = 1000;

QUARN_ByteArray Bytes(const std::string& text) {
    return QUARN_ByteArray(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Built from the size, not up to a terminator, so that zero bytes stay in the string; the checks
// of the padding depend on them.
std::string Text(const QUARN_ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

// A file that cannot be opened gives an empty string and no error, so a wrong path shows only in
// the caller's comparisons.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OutsideNotes : public OutsideTest, public ::testing::WithParamInterface<const char*> {
protected:
    QUARN_EIDCard& Card() { return InsertEIDCard(GetParam(), "PinPad B"); }
    // Queues the PIN before the SDK call that asks for it: that call blocks the test's own thread,
    // which could not type meanwhile. Each PIN entry uses up one, so every write, clear or private
    // read needs its own.
    void TypeAuthPin(int times = 1) {
        for (int i = 0; i < times; i++)
            Control("PinPad B").keypad({AUTH_PIN});
    }
    // The file as the card holds it: the notes, then zero bytes up to 1000.
    void ExpectFileHolds(QUARN_EIDCard& card, const std::string& notes) {
        const std::string file = Text(card.readFile(PUBLIC_NOTES));
        // Needed before the padding check, which would pass on a file cut short. A failure leaves
        // only this helper; the calling test goes on.
        ASSERT_EQ(file.size(), NOTES_FILE_SIZE);
        EXPECT_EQ(file.substr(0, notes.size()), notes);
        // For "abc" the search starts at index 3, so bytes 3 to 999 must be zero; for empty notes
        // it covers the whole file.
        EXPECT_EQ(file.find_first_not_of('\0', notes.size()), std::string::npos);
    }
};

TEST_P(OutsideNotes, WrittenReadBackAndCleared) {
    QUARN_EIDCard& card = Card();
    card.readPersonalNotes(QUARN_NOTES_PUBLIC);  // no PIN: none is typed

    TypeAuthPin();
    EXPECT_TRUE(card.writePersonalNotes(Bytes("abc"), QUARN_NOTES_PUBLIC));
    ExpectFileHolds(card, "abc");
    EXPECT_STREQ(card.readPersonalNotes(QUARN_NOTES_PUBLIC), "abc") << "read again from the card";
    EXPECT_STREQ(card.readPersonalNotes(QUARN_NOTES_PUBLIC), "abc");

    // Notes of this length fill the file and leave no zero byte after them, so the reader cannot
    // rely on one in the file to end the text.
    const std::string longest(NOTES_FILE_SIZE, 'z');
    TypeAuthPin();
    EXPECT_TRUE(card.writePersonalNotes(Bytes(longest), QUARN_NOTES_PUBLIC));
    EXPECT_EQ(std::string(card.readPersonalNotes(QUARN_NOTES_PUBLIC)), longest);

    const std::string secret = "Alergia: penicilina; contacto: Rui, 912 345 678";
    TypeAuthPin();
    EXPECT_TRUE(card.writePersonalNotes(Bytes(secret), QUARN_NOTES_PRIVATE));
    TypeAuthPin();
    EXPECT_EQ(std::string(card.readPersonalNotes(QUARN_NOTES_PRIVATE)), secret) << "after the PIN";

    TypeAuthPin();
    EXPECT_TRUE(card.clearPersonalNotes(QUARN_NOTES_PUBLIC));
    ExpectFileHolds(card, "");
    EXPECT_STREQ(card.readPersonalNotes(QUARN_NOTES_PUBLIC), "");
}

TEST_P(OutsideNotes, RefusedWrites) {
    QUARN_EIDCard& card = Card();
    TypeAuthPin();
    ASSERT_TRUE(card.writePersonalNotes(Bytes("kept"), QUARN_NOTES_PUBLIC));

    EXPECT_THROW(card.writePersonalNotes(Bytes(std::string(NOTES_FILE_SIZE + 1, 'z')), QUARN_NOTES_PUBLIC),
                 QUARN_ExParamRange)
        << "too long: refused before the PIN is asked";
    struct tCase {
        const char* name;
        const char* keypad;
        // An int, so that the table can also hold 2 and -1, which are cast to the enum only at the
        // call.
        int notes;
        long code;
    } cases[] = {
        {"PIN entry cancelled", "cancel", QUARN_NOTES_PUBLIC, Code(0xE1D0021A)},
        // Refused before the PIN: the wrong one on the keypad is never sent to the card.
        {"no such notes", "0000", 2, Code(0xE1D00100)},
        {"negative kind", "0000", -1, Code(0xE1D00100)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        Control("PinPad B").keypad({c.keypad});
        try {
            card.writePersonalNotes(Bytes("lost"), static_cast<QUARN_Notes>(c.notes));
            ADD_FAILURE() << "written";
        } catch (QUARN_Exception& e) {
            EXPECT_EQ(e.GetError(), c.code);
        }
        // A call refused before its PIN entry leaves "0000" queued, and the next entry would take
        // it as its PIN.
        Control("PinPad B").request("keypad clear");
    }
    for (int kind : {2, -1}) {
        Control("PinPad B").keypad({"0000"});
        EXPECT_EQ(ErrorOf([&] { card.readPersonalNotes(static_cast<QUARN_Notes>(kind)); }), Code(0xE1D00100));
        Control("PinPad B").request("keypad clear");
    }
    // The cancelled entry and the refused kinds must cost nothing; a single "0000" that reached
    // the card would leave 2.
    EXPECT_EQ(card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN).getTriesLeft(), 3L) << "a try was spent";
    ExpectFileHolds(card, "kept");
}

// The card leaves during the write, at its first, a middle and its last command: the earlier notes
// stay whole, or the card holds notes that read as empty (a zero byte first); never the start of the
// new ones on the rest of the old.
TEST_P(OutsideNotes, ACardPulledMidWriteHoldsNoMix) {
    // Both notes have the same length and differ in every character, so a partial overwrite shows
    // as a mix of the two letters, which a comparison of lengths would miss.
    const std::string earlier(900, 'o');
    const std::string later(900, 'n');
    struct tCase {
        const char* name;
        int skip;  // UPDATE BINARY commands that pass before the card leaves
        const char* holds;
    } cases[] = {{"first command", 0, earlier.c_str()}, {"a middle command", 2, ""}, {"last command", 5, ""}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        QUARN_EIDCard& card = Card();
        TypeAuthPin();
        ASSERT_TRUE(card.writePersonalNotes(Bytes(earlier), QUARN_NOTES_PUBLIC));

        // Armed only after the earlier notes are written, or their own commands would be counted.
        // With skip 2, two UPDATE BINARY commands (00D6) pass and the card leaves at the third.
        Control("PinPad B").request("fault 00D6 skip " + std::to_string(c.skip) + " remove");
        TypeAuthPin();
        EXPECT_THROW(card.writePersonalNotes(Bytes(later), QUARN_NOTES_PUBLIC), QUARN_Exception);
        // The object of the pulled card must report the absence, not answer with notes it read or
        // wrote before.
        EXPECT_THROW(card.readPersonalNotes(QUARN_NOTES_PUBLIC), QUARN_ExNoCardPresent);

        Control("PinPad B").request("reinsert");
        // The card is fetched from the reader again after the reinsertion, and the checks use this
        // object instead of the one that lost its card.
        QUARN_EIDCard& again = Reader("PinPad B").getEIDCard();
        EXPECT_EQ(std::string(again.readPersonalNotes(QUARN_NOTES_PUBLIC)), c.holds);
        // Where the notes read as empty, only the first byte is checked: the bytes after it may
        // still be old or new notes, which ExpectFileHolds would reject.
        if (*c.holds != '\0')
            ExpectFileHolds(again, c.holds);
        else
            EXPECT_EQ(Text(again.readFile(PUBLIC_NOTES, 0, 1)), std::string(1, '\0')) << "it starts with a zero byte";
        Control("PinPad B").request("keypad clear");
        Remove("PinPad B");
    }
}

INSTANTIATE_TEST_SUITE_P(BothChips, OutsideNotes, ::testing::Values("chip0-vob", "chip1-kal"));

using OutsideFingerprints = OutsideTest;

TEST_F(OutsideFingerprints, ImagesAsTheCardHoldsThem) {
    struct tCase {
        const char* card;
        bool left;
        bool right;
    } cases[] = {
        {"chip0-vob", true, true}, {"chip1-vob", true, true}, {"chip1-kal", false, true}, {"chip0-kal", false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.card);
        QUARN_EIDCard& card = InsertEIDCard(c.card);
        const QUARN_Fingerprints prints = card.getFingerprintInfo(AUTH_PIN);
        EXPECT_EQ(prints.containsLeftFingerprint(), c.left);
        EXPECT_EQ(prints.containsRightFingerprint(), c.right);

        const std::string file = ReadWholeFile(ImageFile(std::string("cards/") + c.card + "/files/3F005F00EF03.bin"));
        const std::string left = Text(prints.getLeftFingerprint());
        const std::string right = Text(prints.getRightFingerprint());
        if (c.left) {
            // The joined comparison does not show where one image ends and the next begins; the
            // checks of each image's first and last bytes below do that.
            EXPECT_EQ(file.substr(0, left.size() + right.size()), left + right) << "back to back from the start";
            EXPECT_NE(left.find("left index finger"), std::string::npos);
        } else if (c.right) {
            // Without a left image the file opens with the two bytes AB CD, and the right image
            // starts at offset 2.
            EXPECT_EQ(file.substr(0, 2), "\xAB\xCD");
            EXPECT_EQ(file.substr(2, right.size()), right);
        }
        for (const std::string* image : {&left, &right}) {
            // A missing print is an empty string, for which size() - 2 would wrap round and make
            // substr throw.
            if (image->empty())
                continue;
            EXPECT_EQ(image->substr(0, 2), "\xFF\xA0");
            EXPECT_EQ(image->substr(image->size() - 2), "\xFF\xA1");
        }
        if (c.right) {
            // The finger's name inside the image shows that left and right were not exchanged.
            EXPECT_NE(right.find("right index finger"), std::string::npos);
        }
        Remove();
    }
}

TEST_F(OutsideFingerprints, ThePinDecides) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob", "PinPad B");
    try {
        // A PIN passed as an argument is used as it is, without the PIN pad; a wrong one gives a
        // different code from the blocked PIN at the end of the test.
        card.getFingerprintInfo("9999");
        ADD_FAILURE() << "read with a wrong PIN";
    } catch (QUARN_Exception& e) {
        EXPECT_EQ(e.GetError(), Code(0xE1D00203));
    }
    Control("PinPad B").keypad({AUTH_PIN});
    const QUARN_Fingerprints prints = card.getFingerprintInfo(nullptr);  // typed on the PIN pad
    ASSERT_TRUE(prints.containsLeftFingerprint());

    // Every copy is the caller's own.
    QUARN_ByteArray first = prints.getLeftFingerprint();
    // Taken before the first array grows, so that a buffer shared between the two would show as a
    // changed size or content.
    const QUARN_ByteArray second = prints.getLeftFingerprint();
    first.Append(reinterpret_cast<const unsigned char*>("x"), 1);
    EXPECT_EQ(second.Size() + 1, first.Size());
    EXPECT_TRUE(prints.getLeftFingerprint().Equals(second));
    const QUARN_Fingerprints copy = prints;
    EXPECT_TRUE(copy.getRightFingerprint().Equals(prints.getRightFingerprint()));

    // A blocked PIN: refused before anything is read.
    unsigned long tries = 0;
    QUARN_Pin& pin = card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN);
    // Each wrong PIN lowers the counter, which ends the loop at zero whatever number of tries was
    // left.
    while (pin.getTriesLeft() > 0)
        pin.verifyPin("0000", tries, false);
    try {
        // The right PIN is given, so the refusal can come only from the block and not from a
        // mismatch.
        card.getFingerprintInfo(AUTH_PIN);
        ADD_FAILURE() << "read with a blocked PIN";
    } catch (QUARN_Exception& e) {
        EXPECT_EQ(e.GetError(), Code(0xE1D00204));
    }
}

}  // namespace
