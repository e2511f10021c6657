// The personal notes through GAPI on both chip versions, the authentication PIN typed on the
// simulated PIN-pad reader's keypad: round trips of both kinds, the largest text the card holds, a
// text too long refused before the PIN is asked, a kind the SDK does not know, and the card
// pulled in the middle of a write.
#include "GapiOpsBench.h"

namespace gapitest {
namespace {

const int NOTES_FILE_SIZE = 1000;

class Notes : public GapiOpsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GapiOpsTest::SetUp();
        InsertInPinpad(GetParam());
    }
    // Writes the text; the success flag of the answer (false when none came).
    bool Write(const QString& text, int kind) {
        QueuedSpy answered(&Gapi(), &GAPI::signalSetPersoDataFile);
        Gapi().startWritingPersoNotes(text, kind);
        return answered.wait() && answered.last().at(2).toBool();
    }
    QString Read(int kind) {
        QueuedSpy loaded(&Gapi(), &GAPI::signalPersoDataLoaded);
        Gapi().startReadingPersoNotes(kind);
        return loaded.wait() ? loaded.last().at(0).toString() : QString("(nothing read)");
    }
};

TEST_P(Notes, RoundTripsOfBothKinds) {
    struct tCase {
        const char* what;
        int kind;
        QString text;
        bool pinToRead;
    };
    const tCase cases[] = {
        {"public", GAPI::PublicNotes, QString::fromUtf8("Grupo sangu\xC3\xADneo: A+ \xE2\x80\x94 ver verso"), false},
        {"private", GAPI::PrivateNotes, QString::fromUtf8("Alergia: penicilina; contacto: Rui, 912 345 678"), true},
        {"public, the largest text", GAPI::PublicNotes,
         QString(NOTES_FILE_SIZE - 3, 'z') + QString::fromUtf8("\xC3\xA3"), false},
        {"public, emptied", GAPI::PublicNotes, QString(), false},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_LE(Gapi().getStringByteLength(row.text), NOTES_FILE_SIZE);
        Type({AUTH_PIN});
        EXPECT_TRUE(Write(row.text, row.kind));
        if (row.pinToRead)
            Type({AUTH_PIN});
        EXPECT_EQ(Read(row.kind), row.text);
    }
    EXPECT_EQ(Gapi().getStringByteLength(QString()), 1);
    EXPECT_EQ(Gapi().getStringByteLength(QString::fromUtf8("\xC3\xA3")), 3);
}

TEST_P(Notes, TooLongIsRefusedBeforeThePinIsAsked) {
    Type({AUTH_PIN});
    ASSERT_TRUE(Write("kept", GAPI::PublicNotes));

    // One byte over: the text and its zero byte make 1001.
    const QString tooLong = QString(NOTES_FILE_SIZE - 2, 'z') + QString::fromUtf8("\xC3\xA3");
    ASSERT_EQ(Gapi().getStringByteLength(tooLong), NOTES_FILE_SIZE + 1);
    Type({AUTH_PIN});
    QueuedSpy answered(&Gapi(), &GAPI::signalSetPersoDataFile);
    Gapi().startWritingPersoNotes(tooLong, GAPI::PublicNotes);
    ASSERT_TRUE(answered.wait());
    EXPECT_FALSE(answered.last().at(2).toBool());
    EXPECT_EQ(answered.last().at(0).toString(), "STR_POPUP_ERROR") << "untranslated here";
    EXPECT_EQ(answered.last().at(1).toString(), "STR_PERSONAL_NOTES_ERROR");
    EXPECT_EQ(Read(GAPI::PublicNotes), "kept");

    // The PIN typed before the refused write was never asked for: it serves the next write.
    EXPECT_TRUE(Write("the next", GAPI::PublicNotes));
    EXPECT_EQ(Read(GAPI::PublicNotes), "the next");
}

TEST_P(Notes, AKindTheSdkDoesNotKnow) {
    QueuedSpy generic(&Gapi(), &GAPI::signalGenericError);
    QueuedSpy loaded(&Gapi(), &GAPI::signalPersoDataLoaded);
    Type({AUTH_PIN});
    Gapi().startReadingPersoNotes(GAPI::ZQGovNotes);
    ASSERT_TRUE(generic.wait());
    EXPECT_TRUE(generic.last().at(0).toString().endsWith("\n"));
    EXPECT_EQ(loaded.count(), 0);
    ClearKeypad();

    Type({AUTH_PIN});
    EXPECT_FALSE(Write("lost", GAPI::ZQGovNotes));
}

TEST_P(Notes, CancelledPin) {
    Type({"cancel"});
    EXPECT_FALSE(Write("lost", GAPI::PublicNotes));
    ClearKeypad();
    QueuedSpy errors(&Gapi(), &GAPI::signalCardAccessError);
    QueuedSpy loaded(&Gapi(), &GAPI::signalPersoDataLoaded);
    Type({"cancel"});
    Gapi().startReadingPersoNotes(GAPI::PrivateNotes);
    ASSERT_TRUE(errors.wait());
    EXPECT_EQ(errors.last().at(0).toInt(), GAPI::CardUserPinCancel);
    EXPECT_EQ(loaded.count(), 0);
}

// The card leaves during the write: the answer says the notes were not written, and the card
// holds the earlier notes whole or notes that read as empty, never a mix.
TEST_P(Notes, CardPulledMidWrite) {
    const QString earlier(900, 'o');
    const QString later(900, 'n');
    Type({AUTH_PIN});
    ASSERT_TRUE(Write(earlier, GAPI::PublicNotes));

    Control(PINPAD).request("fault 00D6 skip 2 remove");
    Type({AUTH_PIN});
    EXPECT_FALSE(Write(later, GAPI::PublicNotes));
    ClearKeypad();

    // The control answers once pcscd has seen the card back.
    Control(PINPAD).request("reinsert");
    ASSERT_TRUE(CallbacksSettled());
    Gapi().setReaderByUser(static_cast<ulong>(ReaderIndex(PINPAD)));
    const QString holds = Read(GAPI::PublicNotes);
    EXPECT_TRUE(holds == earlier || holds.isEmpty()) << holds.left(20).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothChips, Notes, ::testing::ValuesIn(BOTH_CHIPS),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

}  // namespace
}  // namespace gapitest
