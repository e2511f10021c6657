// The four windows themselves: texts in each language, controls and their places, entry rules,
// and every way each one ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>

#include "dialogs/dlgwndaskpin.h"
#include "dialogs/dlgwndaskpins.h"
#include "dialogs/dlgwndbadpin.h"
#include "dialogs/dlgwndpinpadinfo.h"
#include "dialogs/requestbuilder.h"
#include "dialogs/windowfactory.h"
#include "windowdriver.h"

using namespace Velna;
using namespace Velna::Dlg;

namespace {

// The first two numbers are the caller's shortest and longest PIN length, and the flag restricts
// the entry to digits.
const DlgPinInfo kDigits{4, 8, PIN_FLAG_DIGITS};
const DlgPinInfo kAnyCharacters{4, 8, 0};

// Builds a window from its request through the same factory for each kind, checks that the factory
// chose the expected class, and shows it before returning, so a test can type and click at once.
// The returned pointer owns the window, which goes away at the end of the test's scope.
template <class Window>
std::unique_ptr<Window> Open(const std::optional<DialogRequest>& request) {
    EXPECT_TRUE(request.has_value());
    std::unique_ptr<Win32Dialog> window = CreateDialogWindow(*request);
    auto* typed = qobject_cast<Window*>(window.get());
    EXPECT_NE(nullptr, typed);
    // Ownership moves from the base-class pointer to the typed one returned below. Without the
    // release both pointers would delete the same window.
    window.release();
    typed->ShowDialog();
    return std::unique_ptr<Window>(typed);
}

// No PIN name is passed, so the window names the PIN itself from its kind and language, for
// example "Authentication PIN" in English.
std::unique_ptr<dlgWndAskPIN> AskPinWindow(DlgPinInfo info = kDigits, DlgLanguage language = LANG_EN) {
    return Open<dlgWndAskPIN>(AskPinRequest(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, nullptr, info, language));
}

// The same rules are passed for both PINs, so the first entry and the new PIN accept the same
// characters.
std::unique_ptr<dlgWndAskPINs> AskPinsWindow(DlgPinOperation operation, DlgPinInfo info = kDigits,
                                             DlgLanguage language = LANG_EN) {
    return Open<dlgWndAskPINs>(AskPinsRequest(operation, DLG_PIN_SIGN, nullptr, info, info, language));
}

// The number of tries left decides the form of the window: with 0 it reports a blocked PIN and has
// only OK, otherwise it offers Retry and Cancel.
std::unique_ptr<dlgWndBadPIN> BadPinWindow(uint32_t triesLeft, DlgLanguage language = LANG_EN) {
    return Open<dlgWndBadPIN>(BadPinRequest(DLG_PIN_AUTH, nullptr, triesLeft, language, L"pt"));
}

// A missing button gives a marker text, so the comparison fails with a readable message instead of
// the test crashing on a null pointer.
QString ButtonText(QWidget* window, const char* name) {
    auto* button = Child<QPushButton>(window, name);
    return button != nullptr ? button->text() : QStringLiteral("<no button>");
}

QString LabelText(QWidget* window, const char* name) {
    auto* label = Child<QLabel>(window, name);
    return label != nullptr ? label->text() : QStringLiteral("<no label>");
}

// The client-area geometry of a control (the window adds a one-pixel border around the client).
QRect Place(QWidget* window, const char* name) {
    auto* widget = Child<QWidget>(window, name);
    return widget != nullptr ? widget->geometry() : QRect();
}

// The texts expected in one language. The rows of kLanguages are filled by position, so a member
// added or moved here must be added or moved in each row as well. An ampersand in a button text
// marks the letter that works as its keyboard shortcut.
struct LanguageTexts {
    DlgLanguage language;
    const wchar_t* ok;
    const wchar_t* cancel;
    const wchar_t* retry;
    const wchar_t* askPinTitle;
    const wchar_t* askPinPrompt;
    const wchar_t* authPinName;
    const wchar_t* changePrompt;
    const wchar_t* changeTitle;
    const wchar_t* currentPin;
    const wchar_t* newPin;
    const wchar_t* confirmNewPin;
    const wchar_t* mismatch;
    const wchar_t* unblockPrompt;
    const wchar_t* badPinFirstLine;
    const wchar_t* tryAgain;
    const wchar_t* blocked;
    const wchar_t* pinpadMessage;
    const wchar_t* pinpadNote;
};

// The window titles are several texts run together with nothing in between: the English
// askPinTitle is "Verify PIN code.", then the prompt, then the PIN's name. Comparisons are exact,
// so the space at the end of changePrompt counts, and it turns up again in the middle of
// changeTitle.
const LanguageTexts kLanguages[] = {
    {LANG_EN, L"&OK", L"&Cancel", L"&Retry",
     L"Verify PIN code.Please enter your PIN, in order to authenticate yourself.Authentication PIN",
     L"Please enter your PIN, in order to authenticate yourself.", L"Authentication PIN", L"Enter your Signature PIN ",
     L"Renewing PIN code.Enter your Signature PIN Current PINNew PINConfirm new PIN", L"Current PIN", L"New PIN",
     L"Confirm new PIN", L"Error: The new PIN codes are not identical",
     L"To unlock your PIN code you must know the matching PUK code",
     L"Bad \"Authentication PIN\": 2 remaining attempts", L"Try again or cancel?", L"PIN blocked",
     L"Please enter your PIN on the pinpad reader.",
     L"The pinpad functionality can be disabled in Application Configuration. Check manual."},
    {LANG_PT, L"&OK", L"&Cancelar", L"Repetir",
     L"Verificar código PIN.Introduza o código PIN, para se autenticar.PIN de autenticação",
     L"Introduza o código PIN, para se autenticar.", L"PIN de autenticação", L"Introduza o seu PIN de assinatura ",
     L"Renovar código PIN.Introduza o seu PIN de assinatura PIN ActualNovo PINConfirmar novo PIN", L"PIN Actual",
     L"Novo PIN", L"Confirmar novo PIN", L"Erro: os novos PINs não são iguais",
     L"Para desbloquear o PIN terá de saber qual o respectivo código de desbloqueio",
     L"Erro \"PIN de autenticação\": 2 tentativas restantes", L"Tentar novamente ou cancelar?", L"PIN bloqueado",
     L"Por favor, introduza o PIN no seu leitor PINPAD.",
     L"A funcionalidade PINPAD pode ser desativada na Configuração da Aplicação. Ver manual."},
    {LANG_FR, L"&OK", L"Annuler", L"Retenter",
     L"Vérifier le code PINSaisir le code PIN, pour s'identifierPIN d'authentification",
     L"Saisir le code PIN, pour s'identifier", L"PIN d'authentification", L"Saisir le votre PIN de signature ",
     L"Restaurer le code PIN.Saisir le votre PIN de signature PIN actuelNouveau PINConfirmer le nouveau PIN",
     L"PIN actuel", L"Nouveau PIN", L"Confirmer le nouveau PIN", L"Erreur: les nouveaux PINs ne sont pas identique",
     L"Pour déverrouiller votre code PIN, vous devez connaître le code PUK correspondant",
     L"Erreur \"PIN d'authentification\": 2 tentatives restantes", L"Réessayer ou annuler?", L"PIN bloqué",
     L"S'il vous plait, veuillez saisir le code PIN dans votre lecteur PINPAD",
     L"La fonctionnalité PINPAD peut être désactivée dans la configuration de l'application. Voir manuel."},
};

}  // namespace

TEST(DialogWindows, EachWindowShowsTheTextsOfItsLanguage) {
    for (const LanguageTexts& t : kLanguages) {
        // The language is added to each failure message, since the same checks run once per
        // language.
        SCOPED_TRACE(testing::Message() << "language " << t.language);

        auto askPin = AskPinWindow(kDigits, t.language);
        EXPECT_EQ(Text(t.askPinTitle), askPin->windowTitle());
        // PaintedTexts holds what the window draws itself, while the PIN's name beside the entry
        // is a QLabel and is checked separately. A text moved from one form to the other fails
        // here even if it looks the same on screen.
        EXPECT_EQ(QStringList{Text(t.askPinPrompt)}, askPin->PaintedTexts());
        EXPECT_EQ(Text(t.authPinName), LabelText(askPin.get(), "pinLabel"));
        EXPECT_EQ(Text(t.ok), ButtonText(askPin.get(), "okButton"));
        EXPECT_EQ(Text(t.cancel), ButtonText(askPin.get(), "cancelButton"));

        auto change = AskPinsWindow(DLG_PIN_OP_CHANGE, kDigits, t.language);
        EXPECT_EQ(Text(t.changeTitle), change->windowTitle());
        EXPECT_EQ(QStringList{Text(t.changePrompt)}, change->PaintedTexts());
        EXPECT_EQ(Text(t.currentPin), LabelText(change.get(), "firstLabel"));
        EXPECT_EQ(Text(t.newPin), LabelText(change.get(), "newPinLabel"));
        EXPECT_EQ(Text(t.confirmNewPin), LabelText(change.get(), "confirmationLabel"));
        EXPECT_EQ(Text(t.ok), ButtonText(change.get(), "okButton"));
        EXPECT_EQ(Text(t.cancel), ButtonText(change.get(), "cancelButton"));
        // All three entries have four digits, so OK is enabled, but the new PIN and its
        // confirmation differ. The click therefore leaves the window open and adds the mismatch
        // line to the painted texts.
        QTest::keyClicks(Child<QLineEdit>(change.get(), "firstEntry"), "1111");
        QTest::keyClicks(Child<QLineEdit>(change.get(), "newPinEntry"), "2222");
        QTest::keyClicks(Child<QLineEdit>(change.get(), "confirmationEntry"), "3333");
        QTest::mouseClick(Child<QPushButton>(change.get(), "okButton"), Qt::LeftButton);
        EXPECT_EQ((QStringList{Text(t.changePrompt), Text(t.mismatch)}), change->PaintedTexts());

        auto unblock = AskPinsWindow(DLG_PIN_OP_UNBLOCK_CHANGE, kDigits, t.language);
        EXPECT_EQ(QStringList{Text(t.unblockPrompt)}, unblock->PaintedTexts());
        // The first entry asks for the PUK here instead of the current PIN, and its label is the
        // same in all three languages.
        EXPECT_EQ(QStringLiteral("PUK"), LabelText(unblock.get(), "firstLabel"));

        auto retry = BadPinWindow(2, t.language);
        EXPECT_EQ(QStringList{Text(t.badPinFirstLine)}, retry->PaintedTexts());
        EXPECT_EQ(Text(t.tryAgain), LabelText(retry.get(), "secondLine"));
        EXPECT_EQ(Text(t.retry), ButtonText(retry.get(), "retryButton"));
        EXPECT_EQ(Text(t.cancel), ButtonText(retry.get(), "cancelButton"));
        // The retry form has no OK button and the blocked form has neither Retry nor Cancel. The
        // buttons must be absent altogether, as a hidden one would still be found by Child.
        EXPECT_EQ(nullptr, Child<QPushButton>(retry.get(), "okButton"));

        auto blocked = BadPinWindow(0, t.language);
        EXPECT_EQ(Text(t.blocked), LabelText(blocked.get(), "secondLine"));
        EXPECT_EQ(Text(t.ok), ButtonText(blocked.get(), "okButton"));
        EXPECT_EQ(nullptr, Child<QPushButton>(blocked.get(), "retryButton"));
        EXPECT_EQ(nullptr, Child<QPushButton>(blocked.get(), "cancelButton"));

        auto pinpad = Open<dlgWndPinpadInfo>(
            PinpadInfoRequest(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, t.authPinName, nullptr, t.language));
        // The PIN's name passed in the request is drawn first, then the instruction, then the note
        // on disabling the pinpad.
        EXPECT_EQ((QStringList{Text(t.authPinName), Text(t.pinpadMessage), Text(t.pinpadNote)}),
                  pinpad->PaintedTexts());
        // The prompt has no button of its own; the user answers on the reader, and the prompt goes
        // when it is closed.
        EXPECT_TRUE(pinpad->findChildren<QPushButton*>().isEmpty());
    }
}

TEST(DialogWindows, ControlsKeepTheirSizesPlacesAndTabOrder) {
    auto askPin = AskPinWindow();
    // The entry's parent is the client area, so its size leaves out the border that the window
    // adds around it.
    EXPECT_EQ(QSize(420, 280), askPin->findChild<QLineEdit*>()->parentWidget()->size());
    // OK ends at 220 + 82 = 302, which leaves 8 pixels before Cancel at 310.
    EXPECT_EQ(QRect(220, 215, 82, 24), Place(askPin.get(), "okButton"));
    EXPECT_EQ(QRect(310, 215, 82, 24), Place(askPin.get(), "cancelButton"));
    EXPECT_EQ(QRect(230, 150, 160, 26), Place(askPin.get(), "pinEntry"));
    EXPECT_EQ(QRect(55, 150, 170, 26), Place(askPin.get(), "pinLabel"));
    // nextInFocusChain steps through all widgets, including those that take no focus, so the
    // buttons and the entry must be direct neighbours in the chain. A label placed between them
    // would fail the check.
    EXPECT_EQ(Child<QWidget>(askPin.get(), "cancelButton"),
              Child<QWidget>(askPin.get(), "okButton")->nextInFocusChain());
    EXPECT_EQ(Child<QWidget>(askPin.get(), "pinEntry"),
              Child<QWidget>(askPin.get(), "cancelButton")->nextInFocusChain());
    // The entry comes last in the tab order yet has the focus at the start. Focus arrives with the
    // window's activation, which may take a few rounds of events, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QWidget>(askPin.get(), "pinEntry")->hasFocus(); }, 5000));

    auto askPins = AskPinsWindow(DLG_PIN_OP_CHANGE);
    EXPECT_EQ(QSize(420, 263), askPins->findChild<QLineEdit*>()->parentWidget()->size());
    EXPECT_EQ(QRect(240, 223, 72, 24), Place(askPins.get(), "okButton"));
    EXPECT_EQ(QRect(320, 223, 72, 24), Place(askPins.get(), "cancelButton"));
    // The three entries stand 30 pixels apart and are 26 high, which leaves 4 between them; each
    // label starts 4 pixels below the top of its entry.
    EXPECT_EQ(QRect(230, 113, 160, 26), Place(askPins.get(), "firstEntry"));
    EXPECT_EQ(QRect(230, 143, 160, 26), Place(askPins.get(), "newPinEntry"));
    EXPECT_EQ(QRect(230, 173, 160, 26), Place(askPins.get(), "confirmationEntry"));
    EXPECT_EQ(QRect(55, 117, 90, 22), Place(askPins.get(), "firstLabel"));
    EXPECT_EQ(QRect(55, 147, 110, 22), Place(askPins.get(), "newPinLabel"));
    EXPECT_EQ(QRect(55, 177, 170, 22), Place(askPins.get(), "confirmationLabel"));
    // The walk starts at OK and moves one widget per round, so each name in the list is compared
    // with the direct successor of the one before.
    QWidget* chain = Child<QWidget>(askPins.get(), "okButton");
    for (const char* next : {"cancelButton", "firstEntry", "newPinEntry", "confirmationEntry"}) {
        chain = chain->nextInFocusChain();
        EXPECT_EQ(Child<QWidget>(askPins.get(), next), chain) << next;
    }

    auto noPuk = AskPinsWindow(DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK);
    // Without a PUK there is nothing to ask for first, so the entry and its label are not created,
    // and the focus starts in the new PIN's box.
    EXPECT_EQ(nullptr, Child<QLineEdit>(noPuk.get(), "firstEntry"));
    EXPECT_EQ(nullptr, Child<QLabel>(noPuk.get(), "firstLabel"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QWidget>(noPuk.get(), "newPinEntry")->hasFocus(); }, 5000));

    auto retry = BadPinWindow(2);
    EXPECT_EQ(QRect(240, 215, 72, 24), Place(retry.get(), "retryButton"));
    EXPECT_EQ(QRect(320, 215, 72, 24), Place(retry.get(), "cancelButton"));
    // The second line spans the full width of 420 pixels of the client area.
    EXPECT_EQ(QRect(0, 140, 420, 22), Place(retry.get(), "secondLine"));
    auto blocked = BadPinWindow(0);
    // The only button of the blocked form takes the place that Cancel has in the retry form.
    EXPECT_EQ(QRect(320, 215, 72, 24), Place(blocked.get(), "okButton"));

    // Every text is set in the built-in font, not a substitute.
    EXPECT_EQ(QStringLiteral("Lato"), QFontInfo(Child<QPushButton>(askPin.get(), "okButton")->font()).family());
    EXPECT_EQ(10, Child<QPushButton>(askPin.get(), "okButton")->font().pointSize());
}

TEST(DialogWindows, EntryTakesFourToEightDigitsAndEnablesOk) {
    // The caller's lengths (6 to 12 here) do not change the windows' own bounds.
    auto window = AskPinWindow(DlgPinInfo{6, 12, PIN_FLAG_DIGITS});
    auto* entry = Child<QLineEdit>(window.get(), "pinEntry");
    auto* ok = Child<QPushButton>(window.get(), "okButton");
    EXPECT_EQ(QLineEdit::Password, entry->echoMode());
    EXPECT_FALSE(ok->isEnabled());
    // The letters are dropped one by one as they are typed, which leaves "123", one digit short of
    // enabling OK.
    QTest::keyClicks(entry, "1a2b3");
    EXPECT_EQ(QStringLiteral("123"), entry->text());
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(entry, "4");
    EXPECT_TRUE(ok->isEnabled());
    // Six more digits are typed after "1234", but only four fit, so the 9 and the 0 are dropped
    // and the entry stays at eight.
    QTest::keyClicks(entry, "567890");
    EXPECT_EQ(QStringLiteral("12345678"), entry->text());
    // Five deletions take the entry from eight digits to three, below the minimum, so OK must be
    // disabled again. The 9 typed afterwards makes "1239".
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClick(entry, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(entry, "9");
    QTest::keyClick(entry, Qt::Key_Return);  // Enter is OK once OK is enabled
    ASSERT_TRUE(window->HasEnded());
    DialogAnswer answer = window->TakeAnswer();
    EXPECT_EQ(RESULT_OK, answer.result);
    // The string is built from the pointer and the size, so the check does not depend on a
    // terminator after the PIN.
    EXPECT_EQ(std::wstring(L"1239"), std::wstring(answer.pin1.data(), answer.pin1.size()));
    EXPECT_TRUE(entry->text().isEmpty());  // the entry is gone from the window

    // Without the digits flag any character goes in.
    auto anything = AskPinWindow(kAnyCharacters);
    // Four characters of different sorts are enough to enable OK, so the minimum length is the
    // same with and without the digits flag.
    QTest::keyClicks(Child<QLineEdit>(anything.get(), "pinEntry"), "ab1?");
    EXPECT_EQ(QStringLiteral("ab1?"), Child<QLineEdit>(anything.get(), "pinEntry")->text());
    EXPECT_TRUE(Child<QPushButton>(anything.get(), "okButton")->isEnabled());
}

TEST(DialogWindows, EnterDoesNothingWhileOkIsDisabled) {
    auto window = AskPinWindow();
    auto* entry = Child<QLineEdit>(window.get(), "pinEntry");
    // Three digits are one below the minimum, the longest entry that must still keep Enter from
    // ending the window.
    QTest::keyClicks(entry, "123");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_FALSE(window->HasEnded());
}

TEST(DialogWindows, NewPinMustBeConfirmedExactly) {
    auto window = AskPinsWindow(DLG_PIN_OP_CHANGE, kAnyCharacters);
    auto* first = Child<QLineEdit>(window.get(), "firstEntry");
    auto* newPin = Child<QLineEdit>(window.get(), "newPinEntry");
    auto* confirmation = Child<QLineEdit>(window.get(), "confirmationEntry");
    auto* ok = Child<QPushButton>(window.get(), "okButton");

    // The new PIN is filled in before the current one to show that OK depends on all three boxes,
    // whatever the order of typing.
    QTest::keyClicks(newPin, "4321");
    QTest::keyClicks(confirmation, "4321");
    EXPECT_FALSE(ok->isEnabled());  // the current PIN is still missing
    QTest::keyClicks(first, "123");
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(first, "4");
    EXPECT_TRUE(ok->isEnabled());

    // Equal under a locale's collation, yet different PINs: a precomposed "é" and "e" with a
    // combining accent.
    newPin->setText(QString::fromWCharArray(L"abc\u00E9"));
    confirmation->setText(QString::fromWCharArray(L"abce\u0301"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(window->HasEnded());
    EXPECT_TRUE(window->ShowsMismatch());

    // Replacing the confirmation with the very same characters makes the second click succeed, so
    // a mismatch does not lock the window.
    confirmation->setText(QString::fromWCharArray(L"abc\u00E9"));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(window->HasEnded());
    EXPECT_TRUE(window->ShowsMismatch());  // the error stays until the window goes
    DialogAnswer answer = window->TakeAnswer();
    EXPECT_EQ(RESULT_OK, answer.result);
    // pin1 carries the current PIN and pin2 the new one; the confirmation is only compared and not
    // returned.
    EXPECT_EQ(std::wstring(L"1234"), std::wstring(answer.pin1.data(), answer.pin1.size()));
    EXPECT_EQ(std::wstring(L"abc\u00E9"), std::wstring(answer.pin2.data(), answer.pin2.size()));
}

TEST(DialogWindows, WithoutPukTheNewPinBoxesAloneEnableOk) {
    auto window = AskPinsWindow(DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK);
    auto* ok = Child<QPushButton>(window.get(), "okButton");
    QTest::keyClicks(Child<QLineEdit>(window.get(), "newPinEntry"), "5555");
    // One filled box is not enough: OK waits for the confirmation too.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(Child<QLineEdit>(window.get(), "confirmationEntry"), "5555");
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    DialogAnswer answer = window->TakeAnswer();
    EXPECT_EQ(RESULT_OK, answer.result);
    // With no first box there is no first PIN, so pin1 comes back empty and the new PIN still
    // arrives in pin2.
    EXPECT_TRUE(answer.pin1.empty());
    EXPECT_EQ(std::wstring(L"5555"), std::wstring(answer.pin2.data(), answer.pin2.size()));
}

TEST(DialogWindows, EveryWayOutOfAPinWindowButOkIsCancel) {
    // Each way receives the window as its base class, so the same four serve both the one-PIN and
    // the three-box window.
    const std::function<void(Win32Dialog*)> ways[] = {
        [](Win32Dialog* w) { QTest::mouseClick(Child<QPushButton>(w, "cancelButton"), Qt::LeftButton); },
        [](Win32Dialog* w) { QTest::keyClick(w->findChild<QLineEdit*>(), Qt::Key_Escape); },
        [](Win32Dialog* w) { w->close(); },  // the window manager's close
        [](Win32Dialog* w) { w->showMinimized(); },
    };
    int way = 0;
    for (const auto& leave : ways) {
        // Names the way by its index in failure messages: 0 is the Cancel button, 1 Escape, 2
        // closing and 3 minimizing.
        SCOPED_TRACE(way++);
        auto window = AskPinWindow();
        // A complete PIN is typed first, so that OK would be possible. The empty pin1 checked
        // below then shows that leaving discards what was entered, and not just that nothing was
        // there.
        QTest::keyClicks(window->findChild<QLineEdit*>(), "1234");
        leave(window.get());
        // Not all ways need end the window within the call: a change to minimized can arrive as a
        // later event, so the events run until the window has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->HasEnded(); }, 5000));
        DialogAnswer answer = window->TakeAnswer();
        EXPECT_EQ(RESULT_CANCEL, answer.result);
        EXPECT_TRUE(answer.pin1.empty());

        auto pins = AskPinsWindow(DLG_PIN_OP_UNBLOCK_CHANGE);
        // The three-box window is left with its entries empty; here only the result matters.
        leave(pins.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return pins->HasEnded(); }, 5000));
        EXPECT_EQ(RESULT_CANCEL, pins->DialogResult());
    }
}

namespace {

// The wrong-PIN window's two lines for a number of tries left.
struct TriesLines {
    // The language is also used as an index for the picture's file name.
    DlgLanguage language;
    uint32_t triesLeft;
    const wchar_t* firstLine;
    const wchar_t* secondLine;
};

// Each language is tried with 2, 1 and 0 tries, which covers the plural, the singular and the
// blocked case. The second line depends only on whether a try is left, so the rows for 2 and 1
// share it.
const TriesLines kTriesLines[] = {
    {LANG_EN, 2, L"Bad \"Authentication PIN\": 2 remaining attempts", L"Try again or cancel?"},
    {LANG_EN, 1, L"Bad \"Authentication PIN\": 1 remaining attempt", L"Try again or cancel?"},
    {LANG_EN, 0, L"Bad \"Authentication PIN\": 0 remaining attempts", L"PIN blocked"},
    {LANG_PT, 2, L"Erro \"PIN de autenticação\": 2 tentativas restantes", L"Tentar novamente ou cancelar?"},
    {LANG_PT, 1, L"Erro \"PIN de autenticação\": 1 tentativa restante", L"Tentar novamente ou cancelar?"},
    {LANG_PT, 0, L"Erro \"PIN de autenticação\": 0 tentativas restantes", L"PIN bloqueado"},
    {LANG_FR, 2, L"Erreur \"PIN d'authentification\": 2 tentatives restantes", L"Réessayer ou annuler?"},
    {LANG_FR, 1, L"Erreur \"PIN d'authentification\": 1 tentative restante", L"Réessayer ou annuler?"},
    {LANG_FR, 0, L"Erreur \"PIN d'authentification\": 0 tentative restante", L"PIN bloqué"},
};

}  // namespace

// The tries left agree with their number, each language by its own grammar (French takes the
// singular for 0 too); each window is saved as a picture to be looked at.
TEST(DialogWindows, WrongPinWindowTriesAgreeWithTheirNumber) {
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else, so the
    // build must define it with its quotes.
    const QString pictures = QStringLiteral(JURN_DIALOG_SCREENSHOTS);
    // mkpath also succeeds when the directory already exists, so repeated runs pass. Without the
    // directory none of the pictures could be saved, hence the stop.
    ASSERT_TRUE(QDir().mkpath(pictures));
    // Indexed by the language value below, so the order must match LANG_EN, LANG_PT and LANG_FR
    // counted from 0.
    const char* languageNames[] = {"en", "pt", "fr"};
    for (const TriesLines& t : kTriesLines) {
        SCOPED_TRACE(testing::Message() << "language " << t.language << ", " << t.triesLeft << " tries");
        auto window = BadPinWindow(t.triesLeft, t.language);
        EXPECT_EQ(QStringList{Text(t.firstLine)}, window->PaintedTexts());
        EXPECT_EQ(Text(t.secondLine), LabelText(window.get(), "secondLine"));
        // The title holds other text besides the first line, so it is searched rather than
        // compared whole.
        EXPECT_TRUE(window->windowTitle().contains(Text(t.firstLine))) << window->windowTitle().toStdString();
        // The French window with no tries left becomes wrong-pin-fr-0.png. Each row gives a
        // different name, so no picture overwrites another within a run.
        const QString name = QStringLiteral("wrong-pin-%1-%2.png").arg(languageNames[t.language]).arg(t.triesLeft);
        EXPECT_TRUE(window->grab().save(QDir(pictures).filePath(name))) << name.toStdString();
    }
}

TEST(DialogWindows, WrongPinWindowAnswers) {
    auto retry = BadPinWindow(2);
    QTest::mouseClick(Child<QPushButton>(retry.get(), "retryButton"), Qt::LeftButton);
    // The click is handled before mouseClick returns, so the result can be read without waiting
    // for events.
    EXPECT_EQ(RESULT_RETRY, retry->DialogResult());

    auto cancel = BadPinWindow(1);
    QTest::mouseClick(Child<QPushButton>(cancel.get(), "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(RESULT_CANCEL, cancel->DialogResult());

    auto blocked = BadPinWindow(0);
    QTest::mouseClick(Child<QPushButton>(blocked.get(), "okButton"), Qt::LeftButton);
    // Confirming the blocked message gives OK, although no try is left; a caller must not take
    // this result as leave to try again.
    EXPECT_EQ(RESULT_OK, blocked->DialogResult());

    auto closed = BadPinWindow(0);
    // Closing the blocked window through its frame counts as Cancel, unlike its OK button, so the
    // two ways out can be told apart.
    closed->close();
    EXPECT_TRUE(closed->HasEnded());
    EXPECT_EQ(RESULT_CANCEL, closed->DialogResult());
}

TEST(DialogWindows, PinpadPromptIgnoresEscapeAndEndsWhenClosed) {
    auto prompt = Open<dlgWndPinpadInfo>(PinpadInfoRequest(DLG_PIN_OP_VERIFY, DLG_PIN_AUTH, L"x", nullptr, LANG_EN));
    // The prompt has no entry to hold the focus, so the key goes to the window itself. The PIN
    // windows end on Escape, but this one must stay while the reader is waiting for the PIN.
    QTest::keyClick(prompt.get(), Qt::Key_Escape);
    EXPECT_FALSE(prompt->HasEnded());
    prompt->close();
    EXPECT_TRUE(prompt->HasEnded());
    // A closed prompt reports OK, where the PIN windows report Cancel when closed.
    EXPECT_EQ(RESULT_OK, prompt->DialogResult());
}
