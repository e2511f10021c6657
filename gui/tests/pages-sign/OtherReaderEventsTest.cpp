// Two cards, in Reader A and in the PIN pad: the simple signature page asks which reader to use, and
// the choice lists the two readers that hold a card (not the empty ones). With the PIN pad chosen
// and a PDF loaded, the card in Reader A taken out and another put in change nothing shown: no
// report, no choice asked again, the PDF stays, and the signature is made with the chosen card.
#include "SignPagesBench.h"

#include "OutsideBench.h"

#include "gapi/CallBackData.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

using namespace signtest;

namespace {

constexpr const char* kReaderA = "Reader A";

class OtherReaderEvents : public SignPageTest, public ::testing::WithParamInterface<const char*> {
protected:
    bool ChoiceOpen() { return Program().findAny("readerDialog")->property("opened").toBool(); }

    QStringList ChoiceTexts() {
        QObject* combo = Program().findAny("readerCombo");
        QStringList texts;
        for (int i = 0; i < combo->property("count").toInt(); ++i) {
            QString text;
            QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
            texts << text;
        }
        return texts;
    }

    // Waits until the card event that the step causes has been handled: whatever the program made
    // of it reached the window's queue before the event's call ended.
    void AfterItsEvent(const std::function<void()>& step) {
        const long before = CallBackRegistry::ended();
        step();
        ASSERT_TRUE(Program().waitFor([&] { return CallBackRegistry::ended() > before; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    Velna::pdftest::TempDir dir;
};

TEST_P(OtherReaderEvents, ChangeNothingShownAndLoseNothing) {
    Insert("chip1-kal");
    ControlOf(kReaderA).insert(outside_test::ImageFile("cards/chip1-vob/image.json"));
    auto& program = Start({}, QString::fromLatin1(GetParam()), false);
    program.click("mainMenuItem2");
    ASSERT_TRUE(program.waitSettled());
    program.click("subMenuItem1");
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == "PageServicesSignSimple" && ChoiceOpen(); }));

    const QStringList readers = ChoiceTexts();
    ASSERT_EQ(readers.size(), 2) << readers.join(", ").toStdString();
    EXPECT_TRUE(readers[0].contains(kReaderA)) << readers[0].toStdString();
    EXPECT_TRUE(readers[1].contains(kPinPad)) << readers[1].toStdString();
    CheckAndShoot("reader-choice-of-readers-with-a-card");
    // With the keyboard: from OK back to the list, the PIN pad picked with the arrow, OK.
    program.key(Qt::Key_Backtab);
    ASSERT_TRUE(program.waitFor([&] { return program.property("readerCombo", "activeFocus").toBool(); }));
    program.key(Qt::Key_Down);
    ASSERT_TRUE(program.waitFor([&] { return program.property("readerCombo", "currentIndex").toInt() == 1; }));
    program.key(Qt::Key_Tab);
    ASSERT_TRUE(program.waitFor([&] { return program.property("readerDialogOk", "activeFocus").toBool(); }));
    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitFor([&] { return !ChoiceOpen(); }));
    ASSERT_TRUE(WaitCardRead());

    const std::string input = dir.file("input.pdf");
    Velna::pdftest::writeFile(input, Velna::pdftest::readFile(Velna::pdftest::fixture("classic")));
    program.click("signSimpleEmptyArea");
    QFileDialog* dialog = WaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, {QString::fromStdString(input)});
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("PageServicesSignSimple", "fileLoaded").toBool() && program.find("pdfPreviewSeal") &&
               !program.property("signBusyIndicator", "running").toBool();
    }));
    QObject* page = program.property("pageLoader", "item").value<QObject*>();

    AfterItsEvent([&] { ControlOf(kReaderA).remove(); });
    ASSERT_FALSE(HasFatalFailure());
    AfterItsEvent([&] { ControlOf(kReaderA).insert(outside_test::ImageFile("cards/chip0-vob/image.json")); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(PopupShown()) << PopupBody().toStdString();
    EXPECT_FALSE(ChoiceOpen()) << "the reader choice was asked again";
    EXPECT_EQ(program.property("pageLoader", "item").value<QObject*>(), page) << "the page was loaded anew";
    EXPECT_TRUE(program.property("PageServicesSignSimple", "fileLoaded").toBool()) << "the PDF is gone";
    CheckAndShoot("pdf-kept-beside-another-readers-events");

    // Signed with the card in the PIN pad.
    ASSERT_TRUE(program.waitFor([&] { return program.property("signSimpleSignButton", "enabled").toBool(); }));
    Type({kSignPin});
    program.click("signSimpleSignButton");
    QFileDialog* save = WaitFileDialog();
    ASSERT_NE(save, nullptr);
    const std::string output = dir.file("output.pdf");
    Choose(save, {QString::fromStdString(output)});
    WaitSignResult();
    EXPECT_TRUE(program.property("signSuccessDialog", "opened").toBool());
    EXPECT_FALSE(ChoiceOpen());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(output)));
    CloseSignResult();
}

INSTANTIATE_TEST_SUITE_P(Languages, OtherReaderEvents, ::testing::Values("en", "pt", "fr"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
