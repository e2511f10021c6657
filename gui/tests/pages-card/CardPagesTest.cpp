// The card menu's pages on the generated cards: every field as the generator wrote it, the
// photo, its export in each format, a failed export, and a card pulled while a page reads.
#include "PagesCardBench.h"

#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QQuickWindow>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace guitest;
using namespace pagestest;

namespace {

struct Shown {
    const char* field;      // objectName of the value
    const char* generated;  // name in identity.tsv
};

const Shown kIdentityFields[] = {
    {"givenNameField", "given_name"},  {"surNameField", "surname"},         {"sexField", "gender"},
    {"heightField", "height"},         {"nationalityField", "nationality"}, {"dateOfBirthField", "date_of_birth"},
    {"validityField", "validity_end"}, {"countryField", "country"},         {"notesField", "accidental_indications"},
};
const Shown kOtherFields[] = {
    {"cardVersionField", "document_version"},      {"deliveryDateField", "validity_begin"},
    {"deliveryEntityField", "issuing_entity"},     {"documentTypeField", "document_type"},
    {"deliveryLocationField", "local_of_request"},
};

QSize GeneratedPhotoSize(const std::string& card) {
    std::ifstream in(CardFolder(card) + "/photo.ppm", std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    in >> magic >> width >> height;
    return magic == "P6" ? QSize(width, height) : QSize();
}

class CardPages : public PageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CardPages, ShowWhatTheCardHolds) {
    const std::string card = GetParam();
    const bool kal = card.find("kal") != std::string::npos;
    Insert(card);
    GuiProgram& program = Start();

    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
    for (const Shown& shown : kIdentityFields)
        EXPECT_EQ(program.text(shown.field), Generated(card, shown.generated)) << shown.field;
    EXPECT_EQ(program.text("documentNumField"), Generated(card, kal ? "civil_id" : "document_number"));
    EXPECT_EQ(program.text("fatherField"),
              Generated(card, "given_name_father") + " " + Generated(card, "surname_father"));
    EXPECT_EQ(program.text("motherField"),
              Generated(card, "given_name_mother") + " " + Generated(card, "surname_mother"));
    EXPECT_EQ(program.find("placeOfBirthField") != nullptr, kal);
    if (kal) {
        EXPECT_EQ(program.text("placeOfBirthField"), Generated(card, "place_of_birth"));
    }
    // The photo as the card holds it, and the document-kind picture of the card's kind.
    ASSERT_TRUE(program.waitFor([&] { return program.property("photoImage", "status").toInt() == 1; }));
    EXPECT_EQ(program.property("photoImage", "sourceSize").toSize(), GeneratedPhotoSize(card));
    EXPECT_TRUE(program.property("imageCardType", "source").toString().endsWith(kal ? "kal.png" : "vob.png"));
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("identity");

    // The address entry is there with a residence permit only.
    const int otherEntries = kal ? 5 : 4;
    EXPECT_EQ(program.property("subMenuList", "count").toInt(), otherEntries);
    Open(0, 1, "PageCardOtherData");
    ASSERT_TRUE(program.waitFor([&] { return program.text("cardVersionField") != ""; }));
    for (const Shown& shown : kOtherFields)
        EXPECT_EQ(program.text(shown.field), Generated(card, shown.generated)) << shown.field;
    EXPECT_EQ(program.find("titleTypeField") != nullptr, kal);
    EXPECT_EQ(program.find("cardNumberField") != nullptr, kal);
    if (kal) {
        EXPECT_EQ(program.text("titleTypeField"), Generated(card, "kind_of_title"));
        EXPECT_EQ(program.text("cardNumberField"), Generated(card, "document_number"));
    }
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot("other-data");

    if (kal) {
        Open(0, 2, "PageCardAdress");
        ASSERT_TRUE(program.waitFor([&] { return program.text("addressField") != ""; }));
        EXPECT_EQ(program.text("addressField"), Generated(card, "residence"));
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot("address");
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, CardPages,
                         ::testing::Values("chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal", "chip0-vob-marks"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

// A name with mark-up characters shows as written: the boxes hold plain text.
TEST_F(PageTest, MarkupInNamesShowsAsText) {
    Insert("chip0-vob-marks");
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] { return program.text("surNameField") != ""; }));
    EXPECT_TRUE(program.text("surNameField").contains("<Vaz>"));
    EXPECT_TRUE(program.text("fatherField").contains("<Pai>"));
    program.screenshot("marks");
}

struct Export {
    const char* button;
    const char* proposed;  // the name the dialog proposes
    const char* format;    // as QImage reads it back
};

class PhotoExport : public PageTest, public ::testing::WithParamInterface<Export> {};

TEST_P(PhotoExport, WritesTheChosenFormat) {
    const Export& exported = GetParam();
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));

    program.click("exportPhotoButton");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
    EXPECT_EQ(program.find("exportPhotoButton"), nullptr) << "hidden while the panel is up";
    program.screenshot("export-panel");
    program.click(exported.button);
    QFileDialog* dialog = program.waitFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), exported.proposed);

    QTemporaryDir folder;
    const QString path = folder.filePath(exported.proposed);
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    ASSERT_TRUE(program.waitFor([&] { return program.find("photoSavedDialog") != nullptr; }));
    program.screenshot("export-saved");
    QImage image;
    ASSERT_TRUE(image.load(path, exported.format)) << path.toStdString();
    EXPECT_EQ(image.size(), GeneratedPhotoSize("chip1-vob"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{exported.proposed}) << "no temporary left";

    // Open hands the saved file to the system's viewer.
    ASSERT_TRUE(program.waitFor([&] { return program.find("photoSavedOpen") != nullptr; }));
    program.click("photoSavedOpen");
    ASSERT_TRUE(program.waitFor([&] { return !m_opened.urls.isEmpty(); }));
    EXPECT_EQ(QUrl(m_opened.urls.last()).toLocalFile(), path);
}

INSTANTIATE_TEST_SUITE_P(Formats, PhotoExport,
                         ::testing::Values(Export{"exportPngButton", "FotoDoTitular.png", "PNG"},
                                           Export{"exportJpegButton", "FotoDoTitular.jpg", "JPEG"}),
                         [](const auto& info) { return std::string(info.param.format); });

// A folder where no file can be made, whoever runs the test (/proc): the page says so and
// nothing is left behind.
TEST_F(PageTest, FailedExportSaysSoAndLeavesNoFile) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
    const QStringList before = QDir("/proc").entryList(QDir::Files | QDir::Hidden);

    program.click("exportPhotoButton");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
    program.click("exportPngButton");
    QFileDialog* dialog = program.waitFileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile("/proc/FotoDoTitular.png");
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    const QString title = program.waitFor([&] { return program.find("generalPopUpBodyText") != nullptr; })
                              ? program.text("generalPopUpTitle")
                              : QString();
    const QString body = TakePopup();
    EXPECT_EQ(title, "Error");
    EXPECT_TRUE(body.contains("could not be saved")) << body.toStdString();
    EXPECT_EQ(program.find("photoSavedDialog"), nullptr);
    EXPECT_EQ(QDir("/proc").entryList(QDir::Files | QDir::Hidden), before);
}

// The photo's export panel exists for the eye only while it is up: below the photo box, before it
// slides up and once it has slid back, its buttons are hidden (no focus, nothing drawn).
TEST_F(PageTest, ExportPanelIsHiddenBelowThePhoto) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
    EXPECT_EQ(program.find("exportPngButton"), nullptr);

    program.click("exportPhotoButton");
    ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
    EXPECT_NE(program.find("exportJpegButton"), nullptr);
    // From the PNG button, where the panel puts the focus, back to the close arrow, and a key on it.
    program.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(program.property("exportPhotoClose", "activeFocus").toBool());
    program.key(Qt::Key_Return);
    EXPECT_TRUE(program.waitFor([&] { return program.find("exportPngButton") == nullptr; }));
    EXPECT_NE(program.find("exportPhotoButton"), nullptr);
}

// The card pulled while the identity page reads it: the page ends empty, with the export off,
// whether the reading failed or the removal came after the data.
TEST_F(PageTest, CardPulledWhileReadingEmptiesThePage) {
    Insert("chip1-kal");
    GuiProgram& program = Start();
    program.click("mainMenuItem0");
    Remove();
    const QString body = TakePopup();
    EXPECT_NE(body, "<no pop-up>");
    ASSERT_TRUE(program.waitFor([&] {
        return program.text("givenNameField").isEmpty() && !program.property("exportPhotoButton", "enabled").toBool() &&
               program.property("photoImage", "source").toString().isEmpty() &&
               !program.property("busyIndicator", "running").toBool();
    }));
    EXPECT_EQ(program.text("surNameField"), "");
    EXPECT_EQ(program.text("documentNumField"), "");

    // Put back, the page reads it again.
    Insert("chip1-kal");
    TakePopup();
    ASSERT_TRUE(
        program.waitFor([&] { return program.text("givenNameField") == Generated("chip1-kal", "given_name"); }));
}

// A card put into another reader that leaves at its first command, so that the event that found
// it fails: that is the other reader's trouble. The identity page of the card in use stays as it
// was, with no report.
TEST_F(PageTest, ACardFailingInAnotherReaderLeavesTheIdentityShown) {
    const char* other = "PinPad B";
    Insert("chip1-kal");
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(program.waitFor([&] {
        return program.property("exportPhotoButton", "enabled").toBool() &&
               program.property("photoImage", "status").toInt() == 1;
    }));
    ASSERT_TRUE(program.waitIdle());

    const long eventsBefore = CallBackRegistry::ended();
    const long failuresBefore = CallBackRegistry::failed();
    Control(other).fault("*", "remove");
    Insert("chip1-vob", other);
    // The card has left at the event's command, and the event has been handled: whatever the
    // program made of it reached the window's queue before the event's call ended.
    const auto cardGone = [&] {
        std::string status;
        Control(other).request("status", &status);
        return status.find("card=absent") != std::string::npos;
    };
    ASSERT_TRUE(program.waitFor(
        [&] { return cardGone() && CallBackRegistry::ended() > eventsBefore && CallBackRegistry::running() == 0; }));
    // The other reader's event failed, as the card left during it: the case is the failure's, not
    // that of a card simply gone.
    ASSERT_GT(CallBackRegistry::failed(), failuresBefore) << "no card event failed";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(program.waitIdle());

    EXPECT_FALSE(program.popupShown()) << program.plainText("generalPopUpBodyText").toStdString();
    EXPECT_EQ(program.pageName(), "PageCardIdentify");
    for (const Shown& shown : kIdentityFields)
        EXPECT_EQ(program.text(shown.field).toStdString(), Generated("chip1-kal", shown.generated).toStdString());
    EXPECT_EQ(program.text("documentNumField").toStdString(), Generated("chip1-kal", "civil_id").toStdString());
    EXPECT_EQ(program.property("photoImage", "status").toInt(), 1);
    EXPECT_TRUE(program.property("exportPhotoButton", "enabled").toBool());
    program.screenshot("identity-beside-another-readers-failure");
}

// The card service gone and back with another card already in the reader, or away when the program
// starts and then come with a card: the identity page, open all along, shows the card once the
// program finds the readers again (its reader-set check), with no step of the person's.
struct ReadersBack {
    const char* name;
    bool cardShownBefore;  // chip1-vob on the page before the service goes; else away at the start
};

void PrintTo(const ReadersBack& way, std::ostream* out) { *out << way.name; }

class IdentityPage : public PageTest, public ::testing::WithParamInterface<ReadersBack> {};

TEST_P(IdentityPage, ShowsTheCardFoundWhenTheReadersComeBack) {
    const ReadersBack& way = GetParam();
    std::unique_ptr<cardsim::ServiceOutage> outage;
    if (way.cardShownBefore)
        Insert("chip1-vob");
    else
        outage = StopService();
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    if (way.cardShownBefore) {
        ASSERT_TRUE(
            program.waitFor([&] { return program.text("givenNameField") == Generated("chip1-vob", "given_name"); }));
        outage = StopService();
    }
    // The program finds no reader, says so (after a report of the card gone with its reader, when
    // one came), and the page is empty.
    const QString noReader = "No card reader was found. Connect a reader and try again.";
    QStringList reports;
    while (!reports.contains(noReader) && reports.size() < 3)
        reports << TakePopup();
    EXPECT_TRUE(reports.contains(noReader)) << reports.join(" | ").toStdString();
    ASSERT_TRUE(program.waitFor([&] {
        return program.text("givenNameField").isEmpty() && !program.property("busyIndicator", "running").toBool();
    }));

    outage->resume({{"Reader A", CardFolder("chip1-kal") + "/image.json"}});
    ASSERT_TRUE(program.waitFor([&] {
        return program.text("givenNameField") == Generated("chip1-kal", "given_name") &&
               program.property("photoImage", "status").toInt() == 1 && !program.popupShown();
    }));
    // One reading, ended: no other report started a second.
    ASSERT_TRUE(program.waitIdle());
    EXPECT_FALSE(program.property("busyIndicator", "running").toBool());
    EXPECT_FALSE(program.popupShown());
    EXPECT_EQ(program.pageName(), "PageCardIdentify");
    EXPECT_EQ(program.text("surNameField"), Generated("chip1-kal", "surname"));
    EXPECT_EQ(program.text("placeOfBirthField"), Generated("chip1-kal", "place_of_birth"));
    EXPECT_TRUE(program.property("exportPhotoButton", "enabled").toBool());
    EXPECT_EQ(program.faultyTexts(), QStringList());
    // Once the busy indicator has faded out.
    program.waitFor([&] {
        const auto* spinner = program.property("busyIndicator", "contentItem").value<QQuickItem*>();
        return spinner == nullptr || spinner->opacity() == 0;
    });
    program.screenshot(way.name);
}

INSTANTIATE_TEST_SUITE_P(Ways, IdentityPage,
                         ::testing::Values(ReadersBack{"service-back", true}, ReadersBack{"service-late", false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

// A quick restart of the card service, and a card task before the program's reader-set check looks:
// the person reloads the identity page, which asks the card layer first. A card inserted afterwards
// is still shown: the card events go on across the restart, and the task has not used up the change
// that the check looks for.
TEST_F(PageTest, ACardTaskBeforeTheReaderCheckLosesNoCardEventAfterARestart) {
    Insert("chip1-vob");
    GuiProgram& program = Start();
    Open(0, 0, "PageCardIdentify");
    ASSERT_TRUE(
        program.waitFor([&] { return program.text("givenNameField") == Generated("chip1-vob", "given_name"); }));

    // Just after a run of the check (every 5 s), so that the restart and the card task come before
    // its next run: the window's events wait while the service stops and starts again.
    const QTimer* check = program.program().gapi().findChild<QTimer*>();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(program.waitFor([&] { return check->remainingTime() > 4000; }));
    StopService()->resume();
    program.click("subMenuItem0");
    ASSERT_TRUE(program.waitIdle()) << "the page's card task did not end";

    Insert("chip1-kal");
    EXPECT_TRUE(
        program.waitFor([&] { return program.text("givenNameField") == Generated("chip1-kal", "given_name"); }));
}

// Qt's own save dialog that the export opens speaks the interface's language too: its buttons and
// labels, read back, then cancelled with a click.
TEST_F(PageTest, QtsSaveDialogSpeaksTheInterfacesLanguage) {
    struct Wording {
        const char* language;
        const char* save;
        const char* cancel;
        const char* fileName;
        const char* lookIn;
    };
    const Wording wordings[] = {
        {"en", "&Save", "Cancel", "File &name:", "Look in:"},
        {"pt", "&Gravar", "Cancelar", "&Nome do Ficheiro:", "Procurar em:"},
        {"fr", "&Enregistrer", "Annuler", "&Nom de fichier :", "Voir dans :"},
    };
    Insert("chip1-vob");
    for (const Wording& wording : wordings) {
        SCOPED_TRACE(wording.language);
        StartSettings start;
        start.language = wording.language;
        GuiProgram& program = Start(start);
        Open(0, 0, "PageCardIdentify");
        ASSERT_TRUE(program.waitFor([&] { return program.property("exportPhotoButton", "enabled").toBool(); }));
        program.click("exportPhotoButton");
        ASSERT_TRUE(program.waitFor([&] { return program.property("exportPanel", "y").toDouble() == 0; }));
        program.click("exportPngButton");
        QFileDialog* dialog = program.waitFileDialog();
        ASSERT_NE(dialog, nullptr);

        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QAbstractButton* save = nullptr;
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                save = button;
        }
        QAbstractButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        ASSERT_TRUE(save != nullptr && cancel != nullptr);
        EXPECT_EQ(save->text(), QString::fromUtf8(wording.save));
        EXPECT_EQ(cancel->text(), QString::fromUtf8(wording.cancel));
        EXPECT_EQ(dialog->findChild<QLabel*>("fileNameLabel")->text(), QString::fromUtf8(wording.fileName));
        EXPECT_EQ(dialog->findChild<QLabel*>("lookInLabel")->text(), QString::fromUtf8(wording.lookIn));
        dialog->grab().save(QString::fromStdString(ScreenshotFolder()) + "/PageTest-QtsSaveDialog-" + wording.language +
                            "-save-dialog.png");

        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(program.waitFor([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(program.find("photoSavedDialog"), nullptr);
    }
}

// The address page of a residence permit, and then a national card in its place: the address entry
// leaves the menu, and the identity page, the menu's first entry, takes the address page's place.
// The national card comes by the card put in instead, or in another reader once the first is empty.
TEST_F(PageTest, AnAddressPageThatANationalCardReplacesShowsTheIdentityPage) {
    struct Way {
        const char* language;
        bool inAnotherReader;
    };
    for (const Way way : {Way{"en", false}, Way{"pt", true}, Way{"fr", false}}) {
        SCOPED_TRACE(way.language);
        Insert("chip1-kal");
        StartSettings start;
        start.language = way.language;
        GuiProgram& program = Start(start);
        // The address entry comes once the card has been read.
        Open(0, 0, "PageCardIdentify");
        ASSERT_TRUE(program.waitFor([&] { return program.property("subMenuList", "count").toInt() == 5; }));
        Open(0, 2, "PageCardAdress");
        ASSERT_TRUE(program.waitFor([&] { return program.text("addressField") != ""; }));

        if (way.inAnotherReader) {
            // The card in use taken out, then a card put in another reader: with the reader in use
            // empty, that card is the pages' card.
            Remove();
            ASSERT_TRUE(program.waitFor([&] { return program.popupShown(); }));
            Insert("chip1-vob", "PinPad B");
        } else {
            Remove();
            Insert("chip1-vob");
        }
        ASSERT_TRUE(program.waitFor([&] {
            if (program.find("generalPopUpOk") != nullptr && program.property("generalPopUp", "opened").toBool())
                program.click("generalPopUpOk");
            return program.pageName() == "PageCardIdentify" &&
                   program.text("givenNameField") == Generated("chip1-vob", "given_name");
        })) << program.pageName().toStdString();
        EXPECT_EQ(program.property("subMenuList", "count").toInt(), 4);
        EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 0);
        EXPECT_TRUE(program.property("imageCardType", "source").toString().endsWith("vob.png"));
        program.dismissPopup();
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot("identity-after-address");

        Stop();
        Remove(way.inAnotherReader ? "PinPad B" : "Reader A");
    }
}

// Each page's top row (the document-kind picture) in a window taller than the smallest: its own
// fraction V of the page's height, grown by INC of each pixel the page has beyond the smallest
// window's.
TEST_F(PageTest, TopRowsFollowTheWindowsHeight) {
    struct TopRow {
        int mainEntry;
        int subEntry;
        const char* page;
        double v;
        double inc;
    };
    const TopRow rows[] = {
        {0, 0, "PageCardIdentify", 0.07, 0.20},    {0, 1, "PageCardOtherData", 0.27, 0.07},
        {0, 2, "PageCardAdress", 0.27, 0.07},      {0, 3, "PageCardNotes", 0.15, 0.06},
        {1, 0, "PageHOXANAttributes", 0.15, 0.07}, {1, 1, "PageChangeAddress", 0.27, 0.07},
    };
    Insert("chip1-kal");
    GuiProgram& program = Start();
    program.drag("frameBottom", QPoint(0, 180));
    ASSERT_TRUE(program.waitFor([&] { return program.window()->height() == 576 + 180; }));
    for (const TopRow& row : rows) {
        SCOPED_TRACE(row.page);
        Open(row.mainEntry, row.subEntry, row.page);
        program.waitIdle();
        const double page = program.item(row.page)->height();
        const double expected = page * row.v + (page + 25 - 576) * row.inc;
        EXPECT_NEAR(program.item("cardRowTop")->height(), expected, 0.5) << "page height " << page;
        EXPECT_EQ(program.faultyTexts(), QStringList());
        program.screenshot(QStringLiteral("tall-") + row.page);
    }
}

}  // namespace
