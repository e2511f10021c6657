// GAPI's plain slots: the file helpers, the notes' byte count, the shortcut path and the notes
// property.
#include "GapiBench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace gapitest {
namespace {

using GapiCore = GapiTest;

TEST_F(GapiCore, FileHelpers) {
    GAPI& gapi = Gapi();
    QTemporaryDir folder;
    const QString empty = folder.filePath("empty");
    const QString full = folder.filePath("full");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(full + "/sub"));
    // Empty files are enough, as the listing is judged by name and kind. The hidden one is there
    // to be left out of the result below.
    for (const char* name : {"a.pdf", "b.txt", ".hidden.pdf"}) {
        QFile file(full + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The link points to an existing PDF in the same folder, so only its being a link can keep it
    // out of the list.
    ASSERT_TRUE(QFile::link(full + "/a.pdf", full + "/link.pdf"));

    QList<QString> files = gapi.getFilesFromDirectory(full);
    // Sorted first, so that the comparison does not depend on the order in which the folder is
    // listed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (QList<QString>{full + "/a.pdf", full + "/b.txt"})) << "regular files only, no links";
    EXPECT_TRUE(gapi.getFilesFromDirectory(empty).isEmpty());
    EXPECT_TRUE(gapi.getFilesFromDirectory(folder.filePath("missing")).isEmpty());
    EXPECT_TRUE(gapi.getFilesFromDirectory(full + "/a.pdf").isEmpty()) << "a file, not a folder";

    EXPECT_TRUE(gapi.isDirectory(full));
    EXPECT_FALSE(gapi.isDirectory(full + "/a.pdf"));
    EXPECT_TRUE(gapi.isFile(full + "/a.pdf"));
    EXPECT_FALSE(gapi.isFile(full));
    EXPECT_TRUE(gapi.fileExists(full + "/b.txt"));
    EXPECT_FALSE(gapi.fileExists(full + "/c.txt"));
}

TEST_F(GapiCore, PlainValues) {
    GAPI& gapi = Gapi();
    // The count is the UTF-8 length plus one: 0 + 1 for the empty string, 2 + 1 for one accented
    // letter, 999 + 1 for the long text.
    EXPECT_EQ(gapi.getStringByteLength(""), 1);
    EXPECT_EQ(gapi.getStringByteLength(QString::fromUtf8("ã")), 3);
    EXPECT_EQ(gapi.getStringByteLength(QString(999, 'x')), 1000);

    EXPECT_EQ(gapi.getShortcutFlag(), 0);
    gapi.setShortcutFlag(1);
    // The literal holds single backslashes; the getter returns them as forward slashes and keeps
    // the space.
    gapi.setShortcutPDFPath("C:\\docs\\a b.pdf");
    EXPECT_EQ(gapi.getShortcutFlag(), 1);
    EXPECT_EQ(gapi.getShortcutInputPDF(), "C:/docs/a b.pdf");

    QueuedSpy loaded(&gapi, &GAPI::signalPersoDataLoaded);
    // Written twice with the same text: the first write differs from the initial value and
    // signals, the second must not.
    gapi.setProperty("persoData", "notes");
    gapi.setProperty("persoData", "notes");
    ASSERT_EQ(loaded.count(), 1) << "an equal value is ignored";
    EXPECT_EQ(loaded.at(0).at(0).toString(), "notes");
    EXPECT_EQ(gapi.property("persoData").toString(), "notes");

    // Set through the property and read through the method, then the other way round, to show that
    // both use the same state.
    gapi.setProperty("isAddressLoaded", true);
    EXPECT_TRUE(gapi.addressLoaded());
    gapi.setAddressLoaded(false);
    EXPECT_FALSE(gapi.property("isAddressLoaded").toBool());
}

}  // namespace
}  // namespace gapitest
