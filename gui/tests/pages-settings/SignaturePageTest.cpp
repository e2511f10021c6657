// The signature picture page: both seal previews filled from the card, the user's own picture
// chosen in the file dialog or dropped and kept at the seal's picture size in the cache folder,
// two dropped files refused, the picture removed, and the card's reports.
#include "SettingsPagesBench.h"

#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QColor>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace guitest;
using namespace settingstest;

namespace {

const QString kSignaturePage = QStringLiteral("PageDefinitionsSignature");

// A picture of the seal's proportions: red with a blue band, so that a saved copy shows whose it is.
QString MakePicture(const QTemporaryDir& folder, const QString& name, QColor colour = Qt::red) {
    QImage image(370, 82, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, 30, 370, 20, Qt::blue);
    painter.end();
    const QString path = folder.filePath(name);
    image.save(path);
    return path;
}

// A picture of any size, red with a blue band across its middle.
QString MakePictureOfSize(const QTemporaryDir& folder, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(0, size.height() * 3 / 8, size.width(), size.height() / 4, Qt::blue);
    painter.end();
    const QString path = folder.filePath(name);
    image.save(path, "PNG");
    return path;
}

// A PNG cut after its first half: its header says a picture, its data ends early.
QString MakeCutPicture(const QTemporaryDir& folder, const QString& name) {
    const QString whole = MakePictureOfSize(folder, "whole-" + name, QSize(370, 82));
    QFile file(whole);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QString path = folder.filePath(name);
    QFile cut(path);
    cut.open(QIODevice::WriteOnly);
    cut.write(bytes.left(bytes.size() / 2));
    return path;
}

QString MakeTextFile(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("Not a picture, whatever its name says.\n");
    return path;
}

bool HasColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40 &&
                qAbs(pixel.blue() - colour.blue()) < 40 && pixel.alpha() > 200)
                return true;
        }
    }
    return false;
}

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class SignaturePage : public SettingsPageTest {
protected:
    // Opens the page with the card read.
    GuiProgram& OpenWithCard(const std::string& card = "chip1-vob", const QString& language = QStringLiteral("en")) {
        Insert(card);
        GuiProgram& program = StartIn(language);
        OpenBottom(0, 0, kSignaturePage);
        EXPECT_TRUE(program.waitFor([&] { return !program.text("sealDefaultNumber").endsWith(": "); }));
        EXPECT_FALSE(PopupShown());
        return program;
    }

    QString SavedPicture() { return Program().program().gapi().getCachePath() + "/CustomSignPicture.png"; }

    // Drops the files on the user's seal as a file manager does.
    void Drop(const QStringList& paths) {
        QQuickItem* seal = Program().item("sealCustom");
        const QPoint at = seal->mapToScene(QPointF(seal->width() / 2, seal->height() / 2)).toPoint();
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Program().window(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Program().window(), &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Program().window(), &drop);
    }

    // The picture kept in the cache folder, then shown in the user's seal and chosen.
    bool WaitSaved(QColor colour) {
        return Program().waitFor([&] {
            QImage saved;
            return saved.load(SavedPicture()) && saved.size() == QSize(185, 41) && HasColour(saved, colour) &&
                   Program().property("sealCustomPicture", "status").toInt() == 1 &&
                   Program().property("radioButtonCustom", "checked").toBool();
        });
    }
};

struct SealCase {
    const char* card;
    const char* picture;
};

class SignatureSeals : public SignaturePage, public ::testing::WithParamInterface<SealCase> {};

}  // namespace

// Both seals show the card's holder, the document's number and the date; the default seal shows
// the picture of the document's kind.
TEST_P(SignatureSeals, ShowTheCardsData) {
    const SealCase& c = GetParam();
    GuiProgram& program = OpenWithCard(c.card);
    GAPI& gapi = program.program().gapi();
    const QString holder = pagestest::Generated(c.card, "given_name") + " " + pagestest::Generated(c.card, "surname");
    const QString type = gapi.getDataCardIdentifyValue(GAPI::Documenttype);
    const QString number =
        "Doc. no.: VOB" + gapi.getDataCardIdentifyValue(type == "KALZQ" ? GAPI::CivilianIdNumber : GAPI::Documentnum);
    for (const char* seal : {"sealDefault", "sealCustom"}) {
        const QString name = QString::fromLatin1(seal);
        EXPECT_EQ(program.text(name + "SignedBy"), "Signed by: " + holder);
        EXPECT_EQ(program.text(name + "Number"), number);
        EXPECT_TRUE(QRegularExpression(R"(^Date: \d\d\.\d\d\.\d\d \d\d:\d\d:\d\d [+-]\d{4}$)")
                        .match(program.text(name + "Date"))
                        .hasMatch())
            << program.text(name + "Date").toStdString();
    }
    EXPECT_EQ(program.text("sealDefaultReason"), "{Reason}");
    EXPECT_EQ(program.text("sealDefaultLocation"), "{Location}");
    EXPECT_EQ(program.property("sealDefaultPicture", "source").toString(), c.picture);
    EXPECT_TRUE(program.property("radioButtonDefault", "checked").toBool());
    EXPECT_FALSE(program.property("buttonRemoveCustomSign", "enabled").toBool());
    CheckAndShoot(QStringLiteral("seals-%1").arg(c.card));
}

INSTANTIATE_TEST_SUITE_P(Cards, SignatureSeals,
                         ::testing::Values(SealCase{"chip1-vob", "qrc:/images/vob.png"},
                                           SealCase{"chip1-kal", "qrc:/images/kal.png"}),
                         [](const auto& info) {
                             std::string name = info.param.card;
                             for (char& ch : name)
                                 ch = ch == '-' ? '_' : ch;
                             return name;
                         });

// A picture chosen in the file dialog becomes the seal's picture: saved at 185 × 41 in the cache
// folder, chosen in the settings, shown again at the next start; removed, it goes and the default
// picture is chosen again.
TEST_F(SignaturePage, PictureFromTheFileDialogIsKeptAndRemoved) {
    QTemporaryDir folder;
    const QString picture = MakePicture(folder, "seal.png");
    GuiProgram& program = OpenWithCard();
    program.click("buttonAddCustomSign");
    QFileDialog* dialog = program.waitFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Choose a file");
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Image files (*.bmp *.jpeg *.jpg *.png)", "All files (*)"}));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // As a person picks it: the file's name typed in the dialog's name field, then Open.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(picture);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    ASSERT_TRUE(program.waitFor([&] { return !dialog->isVisible(); }))
        << dialog->selectedFiles().join(' ').toStdString();
    ASSERT_TRUE(WaitSaved(Qt::red)) << SavedPicture().toStdString();
    EXPECT_TRUE(program.property("radioButtonCustom", "checked").toBool());
    EXPECT_TRUE(program.property("buttonRemoveCustomSign", "enabled").toBool());
    EXPECT_TRUE(GUISettings().getUseCustomSignature());
    CheckAndShoot(QStringLiteral("custom-picture"));

    StartIn();
    OpenBottom(0, 0, kSignaturePage);
    EXPECT_TRUE(Program().property("radioButtonCustom", "checked").toBool());
    EXPECT_EQ(Program().property("sealCustomPicture", "source").toString(), "file://" + SavedPicture());
    EXPECT_TRUE(Program().property("buttonRemoveCustomSign", "enabled").toBool());

    Program().click("buttonRemoveCustomSign");
    ASSERT_TRUE(Program().waitFor([&] { return !QFile::exists(SavedPicture()); }));
    EXPECT_TRUE(Program().property("radioButtonDefault", "checked").toBool());
    EXPECT_FALSE(Program().property("buttonRemoveCustomSign", "enabled").toBool());
    EXPECT_FALSE(GUISettings().getUseCustomSignature());
}

// A click on the user's seal opens the same dialog.
TEST_F(SignaturePage, ClickOnTheSealOpensTheFileDialog) {
    GuiProgram& program = OpenWithCard();
    program.click("sealCustom");
    QFileDialog* dialog = program.waitFileDialog();
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    ASSERT_TRUE(program.waitFor([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(QFile::exists(SavedPicture()));
    EXPECT_TRUE(program.property("radioButtonDefault", "checked").toBool());
}

// One picture dropped on the user's seal is taken as from the dialog; two dropped at once give
// only the pop-up, and the picture kept before stays.
TEST_F(SignaturePage, DroppedPictures) {
    QTemporaryDir folder;
    const QString red = MakePicture(folder, "red.png", Qt::red);
    const QString green = MakePicture(folder, "green.png", Qt::green);
    GuiProgram& program = OpenWithCard();
    Drop({red});
    ASSERT_TRUE(WaitSaved(Qt::red));
    EXPECT_TRUE(program.property("radioButtonCustom", "checked").toBool());
    const QByteArray kept = FileHash(SavedPicture());

    program.click("radioButtonDefault");
    ASSERT_FALSE(GUISettings().getUseCustomSignature());
    Drop({green, red});
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Only one file");
    EXPECT_EQ(PopupBody(), "Drop only one file at a time.");
    CheckAndShoot(QStringLiteral("two-dropped"));
    ClosePopup();
    EXPECT_EQ(FileHash(SavedPicture()), kept);
    EXPECT_TRUE(program.property("radioButtonDefault", "checked").toBool());
    EXPECT_FALSE(GUISettings().getUseCustomSignature());

    Drop({green});
    ASSERT_TRUE(WaitSaved(Qt::green));
}

namespace {

// A file the seal cannot take, and what the page says of it.
struct RefusedPicture {
    const char* name;
    QString (*make)(const QTemporaryDir&);
    const char* says;
};

void PrintTo(const RefusedPicture& r, std::ostream* out) { *out << r.name; }

const char kTooLarge[] = "This picture is too large: a seal picture may have at most 5000 × 5000 pixels.";
const char kUnusable[] = "This file cannot be used as the seal picture: it is not a picture, or it is damaged.";

const RefusedPicture kRefusedPictures[] = {
    {"WiderThanTheLimit", [](const QTemporaryDir& f) { return MakePictureOfSize(f, "wide.png", QSize(5001, 20)); },
     kTooLarge},
    {"HigherThanTheLimit", [](const QTemporaryDir& f) { return MakePictureOfSize(f, "high.png", QSize(20, 5001)); },
     kTooLarge},
    {"CutFile", [](const QTemporaryDir& f) { return MakeCutPicture(f, "cut.png"); }, kUnusable},
    {"NotAPicture", [](const QTemporaryDir& f) { return MakeTextFile(f, "notes.png"); }, kUnusable},
};

class SignatureRefusedPictures : public SignaturePage, public ::testing::WithParamInterface<RefusedPicture> {
protected:
    void ExpectRefused() {
        ASSERT_TRUE(WaitPopup());
        EXPECT_EQ(PopupTitle(), "Error");
        EXPECT_EQ(PopupBody().toStdString(), GetParam().says);
        ClosePopup();
    }
};

}  // namespace

// A file the seal cannot take is refused with the reason; the picture and the choice made before
// stay as they were: the user's own picture, or the default one when there was none.
TEST_P(SignatureRefusedPictures, LeaveTheEarlierChoice) {
    QTemporaryDir folder;
    const QString refused = GetParam().make(folder);
    GuiProgram& program = OpenWithCard();
    Drop({refused});
    ExpectRefused();
    EXPECT_FALSE(QFile::exists(SavedPicture()));
    EXPECT_TRUE(program.property("radioButtonDefault", "checked").toBool());
    EXPECT_FALSE(program.property("buttonRemoveCustomSign", "enabled").toBool());
    EXPECT_FALSE(GUISettings().getUseCustomSignature());

    Drop({MakePicture(folder, "red.png")});
    ASSERT_TRUE(WaitSaved(Qt::red));
    const QByteArray kept = FileHash(SavedPicture());
    const QString shown = program.property("sealCustomPicture", "source").toString();
    Drop({refused});
    ExpectRefused();
    EXPECT_EQ(FileHash(SavedPicture()), kept);
    EXPECT_EQ(program.property("sealCustomPicture", "source").toString(), shown);
    EXPECT_EQ(program.property("sealCustomPicture", "status").toInt(), 1) << "the earlier picture still shows";
    EXPECT_TRUE(program.property("radioButtonCustom", "checked").toBool());
    EXPECT_TRUE(program.property("buttonRemoveCustomSign", "enabled").toBool());
    EXPECT_TRUE(GUISettings().getUseCustomSignature());
}

INSTANTIATE_TEST_SUITE_P(Files, SignatureRefusedPictures, ::testing::ValuesIn(kRefusedPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// A large picture within the limit is taken, kept at the seal's picture size, its shape kept: a
// band across the middle of the seal, transparent above and below.
TEST_F(SignaturePage, ALargePictureIsKeptAtTheSealsSize) {
    QTemporaryDir folder;
    GuiProgram& program = OpenWithCard();
    Drop({MakePictureOfSize(folder, "large.png", QSize(5000, 500))});
    ASSERT_TRUE(WaitSaved(Qt::red));
    QImage saved(SavedPicture());
    EXPECT_EQ(saved.pixelColor(92, 0).alpha(), 0);
    EXPECT_EQ(saved.pixelColor(92, 40).alpha(), 0);
    EXPECT_EQ(saved.pixelColor(92, 20), QColor(Qt::blue));
    EXPECT_TRUE(program.property("radioButtonCustom", "checked").toBool());
    EXPECT_EQ(program.property("sealCustomPicture", "status").toInt(), 1);
}

// Without a card the page says so, returns to the menu and shows the seals without card data.
TEST_F(SignaturePage, CardReports) {
    GuiProgram& program = StartIn();
    program.click("bottomMenuItem0");
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Error");
    EXPECT_EQ(PopupBody(), "No card was found in the reader. Insert your card.");
    ClosePopup();
    EXPECT_TRUE(program.waitFor([&] { return program.item("subMenuList")->hasActiveFocus(); }));
    EXPECT_EQ(program.text("sealDefaultSignedBy"), "Signed by: ");
    EXPECT_EQ(program.text("sealDefaultNumber"), "Doc. no.: ");
    EXPECT_FALSE(program.property("signatureBusyIndicator", "running").toBool());
}

TEST_F(SignaturePage, CardPulledClearsTheSeals) {
    GuiProgram& program = OpenWithCard();
    Remove();
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Card reading");
    EXPECT_EQ(PopupBody(), "The card was removed from the reader.");
    ClosePopup();
    EXPECT_EQ(program.text("sealDefaultSignedBy"), "Signed by: ");
    EXPECT_EQ(program.property("sealDefaultPicture", "source").toString(), "");
}

// The page in each language, with the user's own picture and with the refusals of a file.
struct RefusalWording {
    const char* language;
    const char* tooLarge;
    const char* unusable;
};

void PrintTo(const RefusalWording& w, std::ostream* out) { *out << w.language; }

class SignaturePageLanguages : public SignaturePage, public ::testing::WithParamInterface<RefusalWording> {};

TEST_P(SignaturePageLanguages, Screenshots) {
    const RefusalWording& w = GetParam();
    QTemporaryDir folder;
    OpenWithCard("chip1-vob", QString::fromLatin1(w.language));
    CheckAndShoot(QStringLiteral("signature"));
    Drop({MakePicture(folder, "seal.png")});
    ASSERT_TRUE(WaitSaved(Qt::red));
    CheckAndShoot(QStringLiteral("signature-custom"));

    const struct {
        QString file;
        const char* says;
        const char* shot;
    } refusals[] = {{MakePictureOfSize(folder, "wide.png", QSize(5001, 20)), w.tooLarge, "signature-too-large"},
                    {MakeTextFile(folder, "notes.png"), w.unusable, "signature-unusable"}};
    for (const auto& refusal : refusals) {
        Drop({refusal.file});
        ASSERT_TRUE(WaitPopup());
        EXPECT_EQ(PopupBody().toStdString(), refusal.says);
        CheckAndShoot(QString::fromLatin1(refusal.shot));
        ClosePopup();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SignaturePageLanguages,
    ::testing::Values(
        RefusalWording{"en", kTooLarge, kUnusable},
        RefusalWording{"pt",
                       "Esta imagem é demasiado grande: uma imagem para o selo pode ter no máximo 5000 × 5000 píxeis.",
                       "Este ficheiro não pode ser usado como imagem do selo: não é uma imagem, ou está danificado."},
        RefusalWording{
            "fr", "Cette image est trop grande : une image de cachet peut avoir au plus 5000 × 5000 pixels.",
            "Ce fichier ne peut pas servir d'image de cachet : ce n'est pas une image, ou il est endommagé."}),
    [](const auto& info) { return std::string(info.param.language); });

namespace {

// The picture's file dialog names its filters in the user's language, with the patterns as they are.
struct PictureFilters {
    const char* language;
    QStringList offered;
};

void PrintTo(const PictureFilters& f, std::ostream* out) { *out << f.language; }

const PictureFilters kPictureFilters[] = {
    {"en", {"Image files (*.bmp *.jpeg *.jpg *.png)", "All files (*)"}},
    {"pt", {"Ficheiros de imagem (*.bmp *.jpeg *.jpg *.png)", "Todos os ficheiros (*)"}},
    {"fr", {"Fichiers image (*.bmp *.jpeg *.jpg *.png)", "Tous les fichiers (*)"}},
};

class SignaturePictureFilters : public SignaturePage, public ::testing::WithParamInterface<PictureFilters> {};

}  // namespace

TEST_P(SignaturePictureFilters, AreNamedInTheLanguage) {
    const PictureFilters& f = GetParam();
    GuiProgram& program = OpenWithCard("chip1-vob", QString::fromLatin1(f.language));
    program.click("buttonAddCustomSign");
    QFileDialog* dialog = program.waitFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // As its list of file types offers them.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QStringList offered;
    for (int i = 0; i < types->count(); ++i)
        offered << types->itemText(i);
    EXPECT_EQ(offered.join(" | ").toStdString(), f.offered.join(" | ").toStdString());
    program.screenshot(QStringLiteral("picture-dialog"), dialog);
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    EXPECT_TRUE(program.waitFor([&] { return !dialog->isVisible(); }));
}

INSTANTIATE_TEST_SUITE_P(Languages, SignaturePictureFilters, ::testing::ValuesIn(kPictureFilters),
                         [](const auto& info) { return std::string(info.param.language); });
