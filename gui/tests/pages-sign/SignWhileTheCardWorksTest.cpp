// The sign button first asks the card for the signature PIN's tries; the card is held on that
// question (the simulated reader keeps the command until the test lets it go), and the person does
// meanwhile what a person does while a program works: opens another menu or sub-menu, removes the
// files, pulls the card. The program lives on, its interface writes no warning, and signing goes
// on only with the files and the card that are there when the answer comes: no dialog for no
// file, nothing reported signed that was not written, no dialog over a card that has gone.
#include "SignPagesBench.h"

#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QApplication>
#include <QFileDialog>

#include <chrono>

using namespace signtest;
using Velna::pdftest::fixture;

namespace {

// What the person does while the card works: opens the card menu, opens the signature menu again
// (its sub-menu and first page), removes the files, pulls the card.
enum class Meanwhile { CardMenu, SignatureMenu, FilesRemoved, CardPulled };

struct Case {
    const char* name;
    int subIndex;  // 1 simple, 2 advanced
    bool xades;
    Meanwhile meanwhile;
};

const Case kCases[] = {
    {"SimpleCardMenu", 1, false, Meanwhile::CardMenu},
    {"SimpleSignatureMenu", 1, false, Meanwhile::SignatureMenu},
    {"SimpleFileRemoved", 1, false, Meanwhile::FilesRemoved},
    {"SimpleCardPulled", 1, false, Meanwhile::CardPulled},
    {"AdvancedCardMenu", 2, false, Meanwhile::CardMenu},
    {"AdvancedSignatureMenu", 2, false, Meanwhile::SignatureMenu},
    {"AdvancedPdfFilesRemoved", 2, false, Meanwhile::FilesRemoved},
    {"AdvancedXadesFilesRemoved", 2, true, Meanwhile::FilesRemoved},
    {"AdvancedPdfCardPulled", 2, false, Meanwhile::CardPulled},
    {"AdvancedXadesCardPulled", 2, true, Meanwhile::CardPulled},
};

class SignWhileTheCardWorks : public SignPageTest, public ::testing::WithParamInterface<Case> {
protected:
    std::string Pdf(const std::string& name) {
        const std::string path = dir.file(name);
        Velna::pdftest::writeFile(path, Velna::pdftest::readFile(fixture("debian-zlib-crc-doc")));
        return path;
    }

    // Chooses the files in the page's input dialog and waits until the page shows them.
    void AddFiles(const Case& c, const QStringList& paths) {
        auto& program = Program();
        program.click(c.subIndex == 1 ? "signSimpleEmptyArea" : "signAdvancedAddButton");
        QFileDialog* dialog = WaitFileDialog();
        ASSERT_NE(dialog, nullptr);
        Choose(dialog, paths);
        const QString page = program.pageName();
        ASSERT_TRUE(program.waitFor([&] {
            return program.property(page, "fileLoaded").toBool() &&
                   !program.property("signBusyIndicator", "running").toBool();
        }));
    }

    static bool FileDialogShown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible())
                return true;
        }
        return false;
    }

    Velna::pdftest::TempDir dir;
};

TEST_P(SignWhileTheCardWorks, SigningGoesOnOnlyWithWhatIsThereWhenTheAnswerComes) {
    const Case c = GetParam();
    Insert();
    auto& program = Open(c.subIndex);
    ASSERT_TRUE(WaitCardRead());
    if (c.xades)
        program.click("signAdvancedFormatXades");
    if (c.subIndex == 1)
        AddFiles(c, {QString::fromStdString(Pdf("one.pdf"))});
    else
        AddFiles(c, {QString::fromStdString(Pdf("one.pdf")), QString::fromStdString(Pdf("two.pdf"))});
    ASSERT_TRUE(program.waitIdle());
    const char* signButton = c.subIndex == 1 ? "signSimpleSignButton" : "signAdvancedSignButton";
    ASSERT_TRUE(program.waitFor([&] { return program.property(signButton, "enabled").toBool(); }));
    const QString page = program.pageName();

    guitest::QmlWarnings warnings;
    // Whatever fails below, the card goes on once the case ends (the program's end waits for it).
    const auto letGo = LetHeldCommandGo();
    Control().fault("*", "hold");
    program.click(signButton);
    ASSERT_TRUE(Control().waitHeld(std::chrono::minutes(1))) << "the sign button asked the card nothing";
    EXPECT_TRUE(program.property("signBusyIndicator", "running").toBool()) << "the page shows that it waits";
    EXPECT_FALSE(program.property(signButton, "enabled").toBool()) << "no second question meanwhile";

    switch (c.meanwhile) {
    case Meanwhile::CardMenu:
    case Meanwhile::SignatureMenu:
        program.click(c.meanwhile == Meanwhile::CardMenu ? "mainMenuItem0" : "mainMenuItem2");
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() != page; })) << program.pageName().toStdString();
        Control().release();
        break;
    case Meanwhile::FilesRemoved:
        program.click(c.subIndex == 1 ? "signSimpleRemoveButton" : "signAdvancedRemoveAllButton");
        ASSERT_FALSE(program.property(page, "fileLoaded").toBool());
        Control().release();
        break;
    case Meanwhile::CardPulled:
        Remove();
        break;
    }
    // The answer (or the card's report) has come and the page, if still shown, has taken it.
    ASSERT_TRUE(program.waitIdle());
    if (program.pageName() == page) {
        ASSERT_TRUE(program.waitFor([&] { return !program.property(page, "checkingSignPin").toBool(); }));
    }
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(FileDialogShown()) << "a dialog opened for what is no longer there";
    QObject* success = program.findAny("signSuccessDialog");
    EXPECT_FALSE(success != nullptr && success->property("visible").toBool()) << "a success with nothing signed";
    EXPECT_EQ(warnings.lines().join('\n').toStdString(), "");
    if (c.meanwhile == Meanwhile::CardPulled) {
        EXPECT_TRUE(PopupShown()) << "the card's report";
    }
    CheckAndShoot(QStringLiteral("sign-while-the-card-works"));

    // The program goes on working: with the card and a file there again, Sign asks and opens the
    // output dialog.
    if (c.meanwhile == Meanwhile::CardPulled) {
        program.dismissPopup();
        Insert();
    }
    if (program.pageName() != page) {
        program.click("mainMenuItem2");
        ASSERT_TRUE(program.waitSettled());
        program.click(QStringLiteral("subMenuItem%1").arg(c.subIndex));
        ASSERT_TRUE(program.waitFor([&] { return program.pageName() == page; }));
    }
    ASSERT_TRUE(WaitCardRead());
    while (program.dismissPopup()) {
    }
    if (!program.property(page, "fileLoaded").toBool())
        AddFiles(c, {QString::fromStdString(Pdf("three.pdf"))});
    ASSERT_TRUE(program.waitFor([&] { return program.property(signButton, "enabled").toBool(); }));
    program.click(signButton);
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(warnings.lines().join('\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SignWhileTheCardWorks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
