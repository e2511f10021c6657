/*
 * Drives the program's pages against simulated card readers, with card images located through an
 * environment variable. SetUp resets the bench and installs the certificates before a test inserts
 * a card and calls Start. Start must come before Open and TakePopup, since both dereference the
 * program it creates. TearDown ends the program first and only then resets the bench.
 */
#include "PagesCardBench.h"

#include "control/generated_identity.h"

#include <QDesktopServices>
#include <QQuickItem>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pagestest {

std::string CardFolder(const std::string& card) {
    const char* images = std::getenv("JURN_CARDSIM_IMAGES");
    if (!images)
        throw std::runtime_error("JURN_CARDSIM_IMAGES is not set");
    return std::string(images) + "/cards/" + card;
}

QString Generated(const std::string& card, const char* field) {
    const auto fields = cardsim::GeneratedIdentityFields(CardFolder(card));
    const auto it = fields.find(field);
    // A field the generator did not write gives a null QString instead of an exception.
    return it == fields.end() ? QString() : QString::fromStdString(it->second);
}

OpenedUrls::OpenedUrls() {
    // Qt invokes the handler by the name "open", so that method must stay a slot taking a QUrl.
    // URLs of other schemes are not caught.
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedUrls::~OpenedUrls() {
    // The registration is process-wide, so it has to cover the same schemes as the constructor.
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedUrls::open(const QUrl& url) { urls << url.toString(); }

// The certificates that the card data's security object is checked against, where the SDK looks
// for them.
void InstallCertificates() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr)
        throw std::runtime_error("XDG_DATA_HOME is not set");
    const std::filesystem::path folder = std::filesystem::path(data) / "eidstore" / "certs";
    std::filesystem::create_directories(folder);
    // The card name is a dummy: "<images>/cards/x" loses its last two parts and leaves "<images>",
    // and no such card need exist.
    const std::filesystem::path images = std::filesystem::path(CardFolder("x")).parent_path().parent_path();
    // Without overwrite_existing, copy_file would throw as soon as a second test found the files
    // in place.
    for (const char* name : {"root-ca.der", "sod-ca.der"})
        std::filesystem::copy_file(images / "pki" / "certs" / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
}

void PageTest::SetUp() {
    m_bench.reset();
    InstallCertificates();
}

void PageTest::TearDown() {
    m_program.reset();
    m_bench.reset();
}

cardsim::ControlClient PageTest::Control(const std::string& reader) { return m_bench.control(m_bench.reader(reader)); }

void PageTest::Insert(const std::string& card, const std::string& reader) {
    Control(reader).insert(CardFolder(card) + "/image.json");
}

void PageTest::Remove(const std::string& reader) { Control(reader).remove(); }

std::unique_ptr<cardsim::ServiceOutage> PageTest::StopService() {
    return std::make_unique<cardsim::ServiceOutage>(m_bench);
}

guitest::GuiProgram& PageTest::Start(const guitest::StartSettings& start) {
    // A program started before ends first: its end releases the SDK, which the next one starts anew.
    m_program.reset();
    m_program = std::make_unique<guitest::GuiProgram>(QStringList(), start);
    return *m_program;
}

void PageTest::Stop() { m_program.reset(); }

// A failed ASSERT returns from this method only, so the calling test goes on unless it checks
// HasFatalFailure.
void PageTest::Open(int mainEntry, int subEntry, const QString& page) {
    guitest::GuiProgram& program = Program();
    if (program.property("mainMenuList", "currentIndex").toInt() != mainEntry) {
        program.click(QStringLiteral("mainMenuItem%1").arg(mainEntry));
        ASSERT_TRUE(program.waitSettled());
    }
    // The main entry may already show the wanted page, and then no sub-menu click is needed.
    if (program.pageName() != page)
        program.click(QStringLiteral("subMenuItem%1").arg(subEntry));
    ASSERT_TRUE(program.waitFor([&] { return program.pageName() == page; })) << page.toStdString();
    ASSERT_TRUE(program.waitSettled());
}

QString PageTest::TakePopup() {
    guitest::GuiProgram& program = Program();
    // On a timeout the marker text is returned, so a comparison with the expected body fails
    // readably.
    if (!program.waitFor([&] { return program.find(QStringLiteral("generalPopUpBodyText")) != nullptr; }))
        return QStringLiteral("<no pop-up>");
    const QString body = program.plainText(QStringLiteral("generalPopUpBodyText"));
    program.clickPopupOk();
    return body;
}

}  // namespace pagestest
