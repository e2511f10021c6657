/*
 * Drives the real program through its signature pages as a person would, with clicks, typed keys,
 * file dialogs and drops, against a simulated card reader. A case first puts a card in the PIN-pad
 * reader and then starts the program, whose single instance the other helpers work on, so they
 * need a started program. Most helpers poll a condition through the program's wait and return its
 * outcome, while others record a test failure and let the case go on. Teardown ends the program
 * before it empties the readers.
 */
#include "SignPagesBench.h"

#include "OutsideBench.h"

#include "gapi/GAPI.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>

namespace signtest {

using guitest::GuiProgram;
using guitest::StartSettings;

// Qt calls the handler's slot by its name given as text, so renaming `open` would break this
// without a compile error. While the object lives, URLs with the file scheme come here and start
// no viewer.
OpenedUrls::OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }

// The registration holds a pointer to this object, so it is withdrawn before the object goes.
OpenedUrls::~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void OpenedUrls::open(const QUrl& url) { urls << url.toString(); }

void SignPageTest::SetUp() { m_bench.reset(); }

// An open dialog is rejected first, then the program ends, and only then are the readers emptied,
// so the program never sees the bench reset under it.
void SignPageTest::TearDown() {
    // A file dialog still open (one the page should not have opened, in a case that failed) goes,
    // so that the program can end.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    }
    m_program.reset();
    m_bench.reset();
}

// The card's name is a folder under cards/: "chip1-vob" loads cards/chip1-vob/image.json.
void SignPageTest::Insert(const std::string& card) {
    Control().insert(outside_test::ImageFile("cards/" + card + "/image.json"));
}

void SignPageTest::Remove() { Control().remove(); }

// The returned reference belongs to the fixture and is valid until teardown or another start. A
// second call builds the new program before the assignment destroys the earlier one.
GuiProgram& SignPageTest::Start(const QStringList& arguments, const QString& language, bool choosePinPad) {
    StartSettings start;
    start.language = language;
    start.animations = false;
    m_program = std::make_unique<GuiProgram>(arguments, start);
    if (!choosePinPad)
        return *m_program;
    GAPI& gapi = m_program->program().gapi();
    const QVariantList readers = gapi.getRetReaderList();
    // The position in the reader list is what selects the reader, so the list is searched for the
    // name part kPinPad. When no reader matches, nothing is selected and no failure is recorded
    // here.
    for (int i = 0; i < readers.size(); ++i) {
        if (readers[i].toString().contains(QLatin1String(kPinPad)))
            gapi.setReaderByUser(static_cast<ulong>(i));
    }
    return *m_program;
}

// The index must be 0, 1 or 2, as it also picks the expected page name below. The main menu entry
// already leads to the help page, so 0 needs no second click; 2 clicks subMenuItem2 and expects
// PageServicesSignAdvanced.
GuiProgram& SignPageTest::Open(int subIndex, const QString& language) {
    Start({}, language);
    m_program->click(QStringLiteral("mainMenuItem2"));
    EXPECT_TRUE(m_program->waitSettled());
    if (subIndex != 0) {
        m_program->click(QStringLiteral("subMenuItem%1").arg(subIndex));
        EXPECT_TRUE(m_program->waitSettled());
    }
    static const char* const pages[] = {"PageServicesSignHelp", "PageServicesSignSimple", "PageServicesSignAdvanced"};
    EXPECT_TRUE(m_program->waitFor([&] { return m_program->pageName() == pages[subIndex]; }))
        << m_program->pageName().toStdString();
    return *m_program;
}

// Each step waits for the page's name and then for the window to settle, so the next click does
// not land on a page still changing. The card wait comes last because it looks up whichever page
// is current.
bool SignPageTest::GoToAdvancedPage() {
    m_program->click(QStringLiteral("mouseAreaSubMenuViewReduced"));
    if (!m_program->waitFor([this] { return m_program->pageName() == "PageServicesSignHelp"; }) ||
        !m_program->waitSettled())
        return false;
    m_program->click(QStringLiteral("subMenuItem2"));
    return m_program->waitFor([this] { return m_program->pageName() == "PageServicesSignAdvanced"; }) &&
           m_program->waitSettled() && WaitCardRead();
}

// The page is looked up again at each poll, so a page not yet created counts as not ready. The
// busy indicator must also have stopped, since loaded data alone does not mean the page is idle.
bool SignPageTest::WaitCardRead() {
    return m_program->waitFor([this] {
        QObject* page = m_program->findAny(m_program->pageName());
        return page != nullptr && page->property("cardLoaded").toBool() &&
               page->property("certStatusLoaded").toBool() &&
               !m_program->property(QStringLiteral("signBusyIndicator"), "running").toBool();
    });
}

bool SignPageTest::WaitIdle() {
    return m_program->waitFor(
        [this] { return !m_program->property(QStringLiteral("signBusyIndicator"), "running").toBool(); });
}

// Returns null when no dialog shows in time, so callers check the result before using it.
QFileDialog* SignPageTest::WaitFileDialog() {
    QFileDialog* dialog = nullptr;
    m_program->waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    });
    return dialog;
}

// Looks once without waiting: a false answer only covers this moment, so a case first waits for
// the outcome it expects instead of a dialog.
bool SignPageTest::FileDialogShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible())
            return true;
    }
    return false;
}

// fileNameEdit is the object name Qt gives the name field of its own widget dialog. The result
// joins name and folder, such as "a.pdf in /tmp/x", and is empty when the field is not found.
QString SignPageTest::ProposedName(QFileDialog* dialog) {
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return nameField ? nameField->text() + " in " + dialog->directory().absolutePath() : QString();
}

void SignPageTest::TypeIn(QFileDialog* dialog, const QString& text) {
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    // The dialog takes the keys once the person clicks into it and the window system made it the
    // active window; on a loaded machine a focus change of the window system may still be on its
    // way then, and take the keys elsewhere: the person clicks and types again until the field
    // kept them all.
    const bool typed = m_program->waitFor([&] {
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            return false;
        QTest::mouseClick(nameField, Qt::LeftButton);
        if (!nameField->hasFocus())
            return false;
        // Selecting everything first makes the typed text replace the proposed name, or what an
        // earlier try left there, instead of adding to it.
        QTest::keyClick(nameField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nameField, text);
        return nameField->hasFocus() && nameField->text() == text;
    });
    ASSERT_TRUE(typed) << "the name field never kept the keys";
}

void SignPageTest::Choose(QFileDialog* dialog, const QStringList& paths, bool replace, bool* asked) {
    // The full paths typed in the name field (several in quotes), then Enter, as a person does;
    // for a folder, the folder's path.
    QStringList names;
    for (const QString& path : paths)
        names << (paths.size() == 1 ? path : "\"" + path + "\"");
    // A fatal assertion inside TypeIn returns only from TypeIn, so the check below keeps Enter
    // from being sent to a field with the wrong text.
    TypeIn(dialog, names.join(' '));
    if (::testing::Test::HasFatalFailure())
        return;
    // The save dialog asks before it replaces a file, in a message box of its own event loop: the
    // answer comes from a timer, as the user's click would.
    bool answered = false;
    QTimer answer;
    answer.setInterval(50);
    // The handler runs inside the message box's own event loop and captures locals by reference,
    // which holds because the timer is a local too and is stopped before the function ends. A box
    // without the wanted button is left alone.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            if (QAbstractButton* button = box->button(replace ? QMessageBox::Yes : QMessageBox::No)) {
                answered = true;
                button->click();
            }
        }
    });
    answer.start();
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Enter is queued, not sent directly: a direct key press could stay inside the message box's
    // loop and not return here. Queued, it is handled while the wait below runs the events.
    QMetaObject::invokeMethod(
        dialog, [nameField] { QTest::keyClick(nameField, Qt::Key_Return); }, Qt::QueuedConnection);
    // A dialog told not to replace stays open: the person gives it up.
    EXPECT_TRUE(m_program->waitFor([&] { return !dialog->isVisible() || (answered && !replace); }));
    answer.stop();
    if (asked != nullptr)
        *asked = answered;
    if (dialog->isVisible())
        dialog->reject();
    // The window manager gives the program's window back the keys once the dialog is gone.
    m_program->window()->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_program->window()));
}

// The drop aims at the item's centre in window coordinates. Qt Quick needs the enter and move
// events before the drop to find the item that accepts it. The events are sent synchronously, so
// the data can live on the stack.
void SignPageTest::DropFiles(const QString& objectName, const QStringList& paths) {
    QQuickItem* target = m_program->item(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_program->window(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_program->window(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_program->window(), &drop);
}

bool SignPageTest::PopupShown() { return m_program->popupShown(); }

bool SignPageTest::WaitPopup() {
    return m_program->waitFor([this] {
        return m_program->find(QStringLiteral("generalPopUpTitle")) != nullptr &&
               m_program->property(QStringLiteral("generalPopUp"), "opened").toBool();
    });
}

QString SignPageTest::PopupTitle() {
    return m_program->find(QStringLiteral("generalPopUpTitle")) ? m_program->text(QStringLiteral("generalPopUpTitle"))
                                                                : QString();
}

QString SignPageTest::PopupBody() {
    return m_program->find(QStringLiteral("generalPopUpBodyText"))
               ? m_program->plainText(QStringLiteral("generalPopUpBodyText"))
               : QString();
}

void SignPageTest::ClosePopup() { m_program->closePopup(); }

// Leaves the list unchanged when there is nothing to take, so it can be called at each poll. The
// body is read before the click that closes the pop-up.
void SignPageTest::TakePopups(QStringList& bodies) {
    // One under a dialog of the page waits until the person has closed that dialog.
    if (m_program->find(QStringLiteral("generalPopUpOk")) == nullptr ||
        !m_program->property(QStringLiteral("generalPopUp"), "opened").toBool() ||
        m_program->topPopup() != QLatin1String("generalPopUp"))
        return;
    bodies << PopupBody();
    m_program->click(QStringLiteral("generalPopUpOk"));
    m_program->waitFor([this] { return !m_program->property(QStringLiteral("generalPopUp"), "opened").toBool(); },
                       2000);
}

// The assertions end only this helper, so a caller that goes on must check for failures itself.
void SignPageTest::AddFilesToSign(int subIndex, const QStringList& paths) {
    m_program->click(subIndex == 1 ? QStringLiteral("signSimpleEmptyArea") : QStringLiteral("signAdvancedAddButton"));
    QFileDialog* input = WaitFileDialog();
    ASSERT_NE(input, nullptr);
    Choose(input, paths);
    ASSERT_TRUE(m_program->waitFor([&] { return m_program->property(SignButton(subIndex), "enabled").toBool(); }));
    ASSERT_TRUE(m_program->waitIdle());
}

// The format is chosen before the files are added, and its button is on the advanced page, so
// `xades` goes with index 2. Each name gets a copy of the same fixture: folder "/t" and name
// "a.pdf" give "/t/a.pdf".
QStringList SignPageTest::OpenWithFilesToSign(int subIndex, const QString& language, bool xades,
                                              const std::string& folder, const std::vector<std::string>& names) {
    Insert();
    Open(subIndex, language);
    EXPECT_TRUE(WaitCardRead());
    if (xades)
        m_program->click(QStringLiteral("signAdvancedFormatXades"));
    QStringList inputs;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        Velna::pdftest::writeFile(path, Velna::pdftest::readFile(Velna::pdftest::fixture("debian-zlib-crc-doc")));
        inputs << QString::fromStdString(path);
    }
    AddFilesToSign(subIndex, inputs);
    return inputs;
}

// Either dialog ends the wait, so a case expecting success does not wait in vain when signing
// fails. An empty title counts as no result yet.
QString SignPageTest::WaitSignResult() {
    QString title;
    m_program->waitFor([&] {
        for (const char* dialog : {"signSuccessDialog", "signFailDialog"}) {
            if (m_program->property(QString::fromLatin1(dialog), "opened").toBool())
                title = m_program->text(QString::fromLatin1(dialog) == "signSuccessDialog"
                                            ? QStringLiteral("signSuccessTitle")
                                            : QStringLiteral("signFailTitle"));
        }
        return !title.isEmpty();
    });
    return title;
}

void SignPageTest::CloseSignResult() {
    if (m_program->find(QStringLiteral("signSuccessCancel")))
        m_program->click(QStringLiteral("signSuccessCancel"));
    else if (m_program->find(QStringLiteral("signFailOk")))
        m_program->click(QStringLiteral("signFailOk"));
    // Waits on `visible`, not `opened`: a Qt Quick popup stops being opened when its exit
    // transition starts, yet stays visible until that ends.
    EXPECT_TRUE(m_program->waitFor([this] {
        return !m_program->property(QStringLiteral("signSuccessDialog"), "visible").toBool() &&
               !m_program->property(QStringLiteral("signFailDialog"), "visible").toBool();
    }));
}

void SignPageTest::CheckAndShoot(const QString& name) {
    // The seal's lines are cut to its width on purpose, as in the signed file.
    QStringList faults;
    for (const QString& line : m_program->faultyTexts()) {
        if (!line.startsWith(QLatin1String("pdfPreviewSeal")))
            faults << line;
    }
    // The faults are joined into one text compared with the empty one, so a failure lists them
    // together. It does not stop the case, and the screenshot is still taken.
    EXPECT_EQ(faults.join('\n').toStdString(), "") << name.toStdString();
    m_program->screenshot(name);
}

}  // namespace signtest
