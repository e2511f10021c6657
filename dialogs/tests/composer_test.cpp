// The texts each dialog is built from, without any window.
#include <gtest/gtest.h>

#include "dialogs/dlgcomposer.h"
#include "dialogs/dlgtexts.h"

using namespace Velna;
using namespace Velna::Dlg;

// EXPECT_STREQ tells a null pointer from an empty string, so an unknown id, an unknown language
// and a missing translation must each give a real empty string, never null. Callers can then join
// the result into a longer text without checking it.
TEST(DialogTexts, UnknownIdOrLanguageGivesEmptyText) {
    EXPECT_STREQ(L"", DlgText(static_cast<DlgTextId>(0), LANG_EN));
    EXPECT_STREQ(L"", DlgText(static_cast<DlgTextId>(38), LANG_EN));
    EXPECT_STREQ(L"", DlgText(TXT_PIN, static_cast<DlgLanguage>(3)));
    EXPECT_STREQ(L"", DlgText(TXT_UNBLOCK_PIN_CODE, LANG_FR));  // the table has no French form
    // French as a language is known, so the empty result above belongs to that one id and not to
    // the whole column.
    EXPECT_STREQ(L"Déverouiller le code PIN", DlgText(TXT_TITLE_UNBLOCK, LANG_FR));
}

struct PinNameCase {
    DlgPinUsage usage;
    // Null and empty are different inputs: for DLG_PIN_OTHER in English, null gives "Unknown PIN"
    // but an empty name gives "PIN".
    const wchar_t* callerName;
    DlgLanguage language;
    const wchar_t* expected;
};

// Authentication and signature PINs have fixed, translated names, so what the caller passes is
// ignored. The other usages take the caller's name as it stands, untranslated, and fall back to a
// text of their own only when it is null or empty.
TEST(DialogTexts, PinNameByUsage) {
    const PinNameCase cases[] = {
        {DLG_PIN_AUTH, L"Ignored", LANG_EN, L"Authentication PIN"},
        {DLG_PIN_AUTH, nullptr, LANG_PT, L"PIN de autenticação"},
        {DLG_PIN_SIGN, L"", LANG_FR, L"PIN de signature"},
        {DLG_PIN_OTHER, nullptr, LANG_EN, L"Unknown PIN"},
        {DLG_PIN_OTHER, L"", LANG_EN, L"PIN"},
        {DLG_PIN_OTHER, L"Address PIN", LANG_FR, L"Address PIN"},
        {DLG_PIN_UNKNOWN, L"Card PIN", LANG_PT, L"Card PIN"},
        {DLG_PIN_GENERIC, nullptr, LANG_PT, L"PIN desconhecido"},
    };
    for (const PinNameCase& c : cases)
        EXPECT_EQ(c.expected, PinName(c.usage, c.callerName, c.language)) << c.usage << " " << c.language;
}

// Four question marks in a row, spelt so that they cannot form a trigraph.
const wchar_t* const kDefaultPrompt = L"----Default PIN Type?\?\?\?----\n";

struct PromptCase {
    DlgPinOperation operation;
    DlgPinUsage usage;
    // Only the unblock rows show this name in their text; the verify rows pass "x" or null to
    // prove that it leaves no trace.
    const wchar_t* callerName;
    DlgLanguage language;
    const wchar_t* expected;
};

// Verify chooses its text by usage, and usages without one of their own share the default prompt.
// Unblock ignores the usage and quotes the name. Here a null name becomes "PIN" just as an empty
// one does, whereas PinName answers null with its text for an unknown PIN.
TEST(DialogTexts, AskPinPrompt) {
    const PromptCase cases[] = {
        {DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", LANG_EN, L"Please enter your PIN, in order to authenticate yourself."},
        {DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", LANG_FR, L"Saisir le code PIN, pour s'identifier"},
        {DLG_PIN_OP_VERIFY, DLG_PIN_SIGN, nullptr, LANG_PT,
         L"Atenção: Vai realizar uma assinatura eletrónica válida com o seu documento de identificação."},
        {DLG_PIN_OP_VERIFY, DLG_PIN_GENERIC, nullptr, LANG_EN, L"Please enter your PIN"},
        // Never translated.
        {DLG_PIN_OP_VERIFY, DLG_PIN_OTHER, L"x", LANG_EN, kDefaultPrompt},
        {DLG_PIN_OP_VERIFY, DLG_PIN_OTHER, L"x", LANG_PT, kDefaultPrompt},
        {DLG_PIN_OP_VERIFY, DLG_PIN_UNKNOWN, L"x", LANG_FR, kDefaultPrompt},
        // Unblock quotes the caller's name whatever the usage, "PIN" when it is empty.
        {DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_AUTH, L"Auth PIN", LANG_EN,
         L"Please enter your PUK, to unblock your \"Auth PIN\"\n"},
        {DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_SIGN, L"", LANG_PT,
         L"Introduza o cod. PUK, para desbloquear seu \"PIN\"\n"},
        {DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_OTHER, nullptr, LANG_FR,
         L"Saisir le code PUK, pour déloquer votre \"PIN\"\n"},
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed values tell which row
    // it was.
    for (const PromptCase& c : cases)
        EXPECT_EQ(c.expected, AskPinPrompt(c.operation, c.usage, c.callerName, c.language))
            << c.operation << " " << c.usage << " " << c.language;
}

// The two flags build on each other: change sets neither, unblocking with a PUK sets unblockMode
// alone, and unblocking without one sets both.
TEST(DialogTexts, AskPinsPromptAndMode) {
    auto change = AskPinsPrompt(DLG_PIN_OP_CHANGE, DLG_PIN_SIGN, nullptr, LANG_EN);
    // This must be an ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(change);
    // The blank matters to AskPinsTitle, which appends the first field's label straight after the
    // prompt.
    EXPECT_EQ(L"Enter your Signature PIN ", change->prompt);  // ends in a blank
    EXPECT_FALSE(change->unblockMode);
    EXPECT_FALSE(change->noPuk);

    auto unblock = AskPinsPrompt(DLG_PIN_OP_UNBLOCK_CHANGE, DLG_PIN_AUTH, nullptr, LANG_PT);
    ASSERT_TRUE(unblock);
    EXPECT_EQ(L"Para desbloquear o PIN terá de saber qual o respectivo código de desbloqueio", unblock->prompt);
    EXPECT_TRUE(unblock->unblockMode);
    EXPECT_FALSE(unblock->noPuk);

    // unblockMode stays true here, so code that must know whether a PUK is asked for has to look
    // at noPuk as well.
    auto noPuk = AskPinsPrompt(DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK, DLG_PIN_AUTH, nullptr, LANG_EN);
    ASSERT_TRUE(noPuk);
    EXPECT_EQ(L"Unblock PIN code", noPuk->prompt);
    EXPECT_TRUE(noPuk->unblockMode);
    EXPECT_TRUE(noPuk->noPuk);

    // Operations that need a single PIN give no prompt here; DlgAskPins refuses the same two with
    // DLG_BAD_PARAM.
    EXPECT_FALSE(AskPinsPrompt(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, nullptr, LANG_EN));
    EXPECT_FALSE(AskPinsPrompt(DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_AUTH, nullptr, LANG_EN));
}

struct PinpadCase {
    // A plain int, so that a row can hold 9, which is no named operation; the loop casts it for
    // the call.
    int operation;
    DlgPinUsage usage;
    const wchar_t* callerName;
    // Null and empty both ask for the operation's own text; anything else replaces that text
    // entirely.
    const wchar_t* message;
    DlgLanguage language;
    bool accepted;
    // For the unblock operations that set a new PIN, the line is the operation's title, a colon
    // and the name. A null name then leaves "Unblock PIN code: " with nothing after it, not "PIN".
    const wchar_t* nameLine;
    const wchar_t* expectedMessage;
    // Null skips the title check for that row.
    const wchar_t* title;
};

// Two things lead to refusal: an unknown operation without a message of the caller's own, and
// DLG_PIN_UNKNOWN without a name, which even a message does not rescue.
TEST(DialogTexts, PinpadPrompt) {
    const PinpadCase cases[] = {
        {DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"Auth PIN", nullptr, LANG_EN, true, L"Auth PIN",
         L"Please enter your PIN on the pinpad reader.",
         L"Auth PINVerify PIN code.Please enter your PIN on the pinpad reader.The pinpad functionality can be "
         L"disabled in Application Configuration. Check manual."},
        // The usage does not pick the name here: an empty name is "PIN".
        {DLG_PIN_OP_CHANGE, DLG_PIN_SIGN, L"", L"", LANG_PT, true, L"PIN",
         L"1) Introduza o seu PIN atual e clique em 'OK'. \n2) Introduza o seu novo PIN e clique em 'OK'.\n3) "
         L"Introduza novamente o seu novo PIN e clique em 'OK'.\n",
         nullptr},
        {DLG_PIN_OP_UNBLOCK_NO_CHANGE, DLG_PIN_AUTH, L"Auth PIN", nullptr, LANG_EN, true, L"Auth PIN",
         L"Please enter your PUK on the pinpad reader., to unblock your \"Auth PIN\"\n", nullptr},
        {DLG_PIN_OP_UNBLOCK_CHANGE, DLG_PIN_AUTH, nullptr, nullptr, LANG_EN, true, L"Unblock PIN code: ",
         L"\n1) Enter your PUK code and press 'OK'. \n2) Enter your new PIN and press 'OK'.3) Enter your new PIN "
         L"again and press 'OK'.",
         nullptr},
        // French has no text for "Unblock PIN code": the title has no operation text.
        {DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK, DLG_PIN_SIGN, L"Sig", nullptr, LANG_FR, true, L": Sig",
         L"\n1)S'il vous plait, veuillez saisir votre nouveau code PIN et appuyer sur 'OK'\n2) Saisissez à "
         L"nouveau votre nouveau code PIN et appuyez sur 'OK'.",
         L": Sig\n1)S'il vous plait, veuillez saisir votre nouveau code PIN et appuyer sur 'OK'\n2) Saisissez "
         L"à nouveau votre nouveau code PIN et appuyez sur 'OK'.La fonctionnalité PINPAD peut être désactivée "
         L"dans la configuration de l'application. Voir manuel."},
        // A message of the caller's own is shown for any operation, and the title has no operation text.
        {9, DLG_PIN_AUTH, L"Auth PIN", L"Look at the reader", LANG_EN, true, L"Auth PIN", L"Look at the reader",
         L"Auth PINLook at the readerThe pinpad functionality can be disabled in Application Configuration. "
         L"Check manual."},
        {9, DLG_PIN_AUTH, L"Auth PIN", L"", LANG_EN, false, nullptr, nullptr, nullptr},
        {DLG_PIN_OP_VERIFY, DLG_PIN_UNKNOWN, L"", L"msg", LANG_EN, false, nullptr, nullptr, nullptr},
        {DLG_PIN_OP_VERIFY, DLG_PIN_UNKNOWN, nullptr, L"msg", LANG_EN, false, nullptr, nullptr, nullptr},
        {DLG_PIN_OP_VERIFY, DLG_PIN_UNKNOWN, L"Card PIN", nullptr, LANG_EN, true, L"Card PIN",
         L"Please enter your PIN on the pinpad reader.", nullptr},
    };
    for (const PinpadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << c.operation << " usage " << c.usage);
        auto texts =
            PinpadPromptTexts(static_cast<DlgPinOperation>(c.operation), c.usage, c.callerName, c.message, c.language);
        // Stopping here on a mismatch keeps a refused row's null expectations from being compared
        // with real texts.
        ASSERT_EQ(c.accepted, texts.has_value());
        if (!texts)
            continue;
        EXPECT_EQ(c.nameLine, texts->nameLine);
        EXPECT_EQ(c.expectedMessage, texts->message);
        if (c.title != nullptr) {
            // The title is built from the composed lines, not from the caller's arguments: name
            // line, operation text if there is one, message, then the note on disabling the
            // pinpad, with no separators. Operation 9 therefore goes from "Auth PIN" straight to
            // "Look at the reader".
            EXPECT_EQ(c.title, PinpadTitle(c.operation, texts->nameLine, texts->message, c.language));
        }
    }
}

// The language chooses the wording of both lines, while the last argument, the setting read at
// load time, bears only on the notification word that opens the title.
TEST(DialogTexts, BadPinLines) {
    BadPinTexts two = BadPinLines(L"Authentication PIN", 2, LANG_EN, L"pt");
    EXPECT_EQ(L"Bad \"Authentication PIN\": 2 remaining attempts", two.firstLine);
    EXPECT_EQ(L"Try again or cancel?", two.secondLine);
    EXPECT_EQ(
        L"Notification: Bad Authentication PINBad \"Authentication PIN\": 2 remaining attemptsTry again or "
        L"cancel?",
        two.title);

    // Blocked: the name is repeated in the title.
    BadPinTexts blocked = BadPinLines(L"PIN de assinatura", 0, LANG_PT, L"pt");
    // Zero takes the plural form, like two; the French case below shows the singular for one.
    EXPECT_EQ(L"Erro \"PIN de assinatura\": 0 tentativas restantes", blocked.firstLine);
    EXPECT_EQ(L"PIN bloqueado", blocked.secondLine);
    EXPECT_EQ(
        L"Atenção: Erro PIN de assinaturaPIN de assinaturaErro \"PIN de assinatura\": 0 tentativas "
        L"restantesPIN bloqueado",
        blocked.title);

    // The old authentication PIN label is shown in its corrected form.
    BadPinTexts legacy = BadPinLines(L"O PIN da Autenticação", 1, LANG_FR, L"nl");
    EXPECT_EQ(L"Erreur \"Pin da Autenticação\": 1 tentative restante", legacy.firstLine);
    EXPECT_EQ(L"Réessayer ou annuler?", legacy.secondLine);
    // "nl" read at load time picks the Portuguese notification word.
    EXPECT_EQ(0u, legacy.title.find(L"Atenção: Erreur Pin da Autenticação"));
}

// These titles are also plain joins. For a single PIN the parts are the operation text, the prompt
// and the field label: "Verify PIN code." + "Please enter your PIN" + "PIN".
TEST(DialogTexts, PinWindowTitles) {
    EXPECT_EQ(L"Verify PIN code.Please enter your PINPIN", AskPinTitle(L"Please enter your PIN", L"PIN", LANG_EN));
    EXPECT_EQ(L"Renovar código PIN.Introduza o seu PIN PIN ActualNovo PINConfirmar novo PIN",
              AskPinsTitle(L"Introduza o seu PIN ", false, LANG_PT));
    // Passing true changes both the leading title and the first label, which becomes PUK instead
    // of the current PIN; the two new-PIN labels follow in either mode.
    EXPECT_EQ(L"Déverouiller le code PINxPUKNouveau PINConfirmer le nouveau PIN", AskPinsTitle(L"x", true, LANG_FR));
}
