/*
 * Makes the PDF files that the tests work on, each at its first request. fixture() looks a name up
 * in the table of makers, runs the maker with a path in one temporary folder, and from then on
 * finds the finished file there. Makers write built documents, run qpdf, copy installed documents,
 * or damage another fixture, which they get by calling fixture() again. A failure is reported to
 * googletest and usually shows to the caller as an empty path.
 */
#include "pdfsign/tests/Fixtures.h"

#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>

namespace Velna::pdftest {

namespace {

// One folder for the whole process, created at the first call; every fixture path lies in it,
// which lets one fixture be the source of another.
TempDir& folder() {
    static TempDir dir;
    return dir;
}

// ADD_FAILURE marks the test as failed without leaving the function, so the false result must
// travel back through the maker to fixture(), which then returns an empty path.
bool run(const std::string& commandLine) {
    const CommandResult result = runCommand(commandLine);
    // qpdf exits 3 for warnings that it fixed while writing; the output is still sound.
    if (result.exitCode != 0 && result.exitCode != 3) {
        ADD_FAILURE() << commandLine << " failed (" << result.exitCode << "):\n" << result.output;
        return false;
    }
    return true;
}

bool built(const std::string& path, const PdfBuilder& pdf) {
    writeFile(path, pdf.build());
    return true;
}

// Each variant is derived from "classic", so it holds the same document and differs only in how
// qpdf writes it.
bool qpdfVariant(const std::string& path, const std::string& options) {
    return run("qpdf " + options + " " + quoted(fixture("classic")) + " " + quoted(path));
}

bool copied(const std::string& path, const std::string& source, bool gzipped) {
    // Checked before the shell runs, so that a machine without the package gets a message that
    // says what to install instead of a bare command error.
    if (!fileExists(source)) {
        ADD_FAILURE() << source << " is missing: scripts/setup installs the package that ships it";
        return false;
    }
    // Both commands write to standard output, so the installed file itself is left as it is.
    return run((gzipped ? "gzip -dc " : "cat ") + quoted(source) + " > " + quoted(path));
}

// Bytes before "%PDF-", as a mail gateway or a careless tool leaves them.
bool prefixed(const std::string& path, const std::string& source) {
    // The 24 added bytes shift the whole file while the offsets stored in it stay as they were: an
    // object recorded at 100 now lies at 124.
    writeFile(path, "\r\nX-Scanned: gateway\r\n\r\n" + readFile(fixture(source)));
    return true;
}

// The first half of a file, as an interrupted download leaves it.
bool firstHalf(const std::string& path, const std::string& source) {
    const std::string bytes = readFile(fixture(source));
    // Rounds down: of 1001 bytes, 500 are kept.
    writeFile(path, bytes.substr(0, bytes.size() / 2));
    return true;
}

using Maker = std::function<bool(const std::string&)>;

// The table is built once, but a maker runs only when fixture() calls it. Makers may therefore
// name each other in any order, as long as no chain leads back to its start.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> table = {
        {"classic", [](const std::string& p) { return built(p, basicDocument()); }},
        {"xref-stream", [](const std::string& p) { return qpdfVariant(p, "--object-streams=generate"); }},
        {"linearized", [](const std::string& p) { return qpdfVariant(p, "--linearize"); }},
        {"encrypted", [](const std::string& p) { return qpdfVariant(p, "--encrypt '' owner 256 --"); }},
        {"already-signed",
         [](const std::string& p) {
             // The first signature goes over "classic" and straight to this fixture's path; a save
             // result other than 0 makes the fixture fail.
             const SignResult signedOnce = signPdf(fixture("classic"), p, false);
             return signedOnce.save == 0;
         }},
        {"direct-acroform",
         [](const std::string& p) {
             return built(p, basicDocument("/AcroForm << /Fields [] /NeedAppearances true /DA (/Helv 0 Tf 0 g) >>"));
         }},
        {"indirect-acroform",
         [](const std::string& p) {
             // Two references in a row: the form is object 7, and its still empty field list is
             // object 8, so adding a field means changing an array outside the form.
             PdfBuilder pdf = basicDocument("/AcroForm 7 0 R");
             pdf.object(7, "<< /Fields 8 0 R /NeedAppearances true >>").object(8, "[]");
             return built(p, pdf);
         }},
        {"indirect-annots",
         [](const std::string& p) {
             // The annotation array is an object of its own and already holds a link, which must
             // survive when another annotation is added.
             PdfBuilder pdf = basicDocument("", "/Annots 7 0 R");
             pdf.object(7, "[8 0 R]")
                 .object(8,
                         "<< /Type /Annot /Subtype /Link /Rect [72 700 300 720] /Border [0 0 0] "
                         "/A << /S /URI /URI (https://example.invalid/) >> >>");
             return built(p, pdf);
         }},
        {"leading-junk", [](const std::string& p) { return prefixed(p, "classic"); }},
        {"leading-junk-xref-stream", [](const std::string& p) { return prefixed(p, "xref-stream"); }},
        {"no-final-line-end",
         [](const std::string& p) {
             std::string bytes = basicDocument().build();
             // Takes off exactly one byte, the line feed after the marker.
             bytes.pop_back();  // the file ends in "%%EOF"
             writeFile(p, bytes);
             return true;
         }},
        {"dangling-reference",
         [](const std::string& p) {
             // A reference to an object the file never held is the null object, not damage.
             return built(p, basicDocument("/Outlines 9 0 R"));
         }},
        {"no-id", [](const std::string& p) { return built(p, basicDocument("", "", false)); }},
        {"reusable-free-entry",
         [](const std::string& p) {
             // Object 7 is free with generation 1 while 8 is in use, so the free number lies below
             // the highest one.
             PdfBuilder pdf = basicDocument("/Outlines 8 0 R");
             pdf.freeEntry(7, 1).object(8, "<< /Type /Outlines /Count 0 >>");
             return built(p, pdf);
         }},
        {"sig-field-lock",
         [](const std::string& p) {
             // Text that a search for "/Type /Sig" would take for the signature dictionary.
             PdfBuilder pdf = basicDocument("/Lock 7 0 R");
             pdf.object(7, "<< /Type /SigFieldLock /Action /All >>");
             return built(p, pdf);
         }},
        {"usage-rights",
         [](const std::string& p) {
             PdfBuilder pdf = basicDocument("/Perms << /UR3 7 0 R >>");
             // A /Type /Sig dictionary that is reached through /Perms and belongs to no form
             // field.
             pdf.object(7,
                        "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                        "/Reference [] /Contents <00> >>");
             return built(p, pdf);
         }},
        {"damaged",
         [](const std::string& p) {
             // The catalog is not closed, its /Pages object does not exist, there is no
             // cross-reference table, and offset 12 points into the binary comment of the second
             // line. Scanning for objects cannot rebuild a document from this.
             writeFile(p,
                       "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R\n"
                       "garbage garbage\nstartxref\n12\n%%EOF\n");
             return true;
         }},
        {"broken-xref",
         [](const std::string& p) {
             // Every offset of the table is off by 7: readers rebuild the table by scanning.
             std::string bytes = basicDocument().build();
             // The inserted line is a PDF comment of 7 bytes, so the objects stay intact and only
             // their recorded places are wrong.
             bytes.insert(bytes.find("1 0 obj"), "%shift\n");
             writeFile(p, bytes);
             return true;
         }},
        {"half-linearized", [](const std::string& p) { return firstHalf(p, "debian-libtasn1-linearized"); }},
        {"missing-page",
         [](const std::string& p) {
             PdfBuilder pdf = basicDocument();
             // The page tree promises two pages, but nothing here defines object 7, the second
             // one.
             pdf.object(2, "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>");
             return built(p, pdf);
         }},
        {"linearized-metadata",
         [](const std::string& p) {
             // qpdf puts the document information and then the metadata last.
             PdfBuilder pdf = basicDocument("/Metadata 7 0 R");
             // The 400 spaces make the stream long enough for "cut-in-metadata" to end inside it.
             pdf.stream(7, "/Type /Metadata /Subtype /XML", "<x:xmpmeta>" + std::string(400, ' ') + "</x:xmpmeta>");
             // The input for qpdf stays in the folder under a name ending in ".pdf.plain", which
             // fixture() does not look for.
             writeFile(p + ".plain", pdf.build());
             return run("qpdf --linearize " + quoted(p + ".plain") + " " + quoted(p));
         }},
        {"cut-before-info",
         [](const std::string& p) {
             // Every page is there; the document information and the metadata are not.
             const std::string bytes = readFile(fixture("linearized-metadata"));
             // Searches backwards from /Producer to the " obj" of its object, then to the line
             // feed before that line. With "\n12 0 obj\n<< /Producer", the cut falls just before
             // "12", so the whole object goes, and all that follows it.
             const size_t info = bytes.rfind("\n", bytes.rfind(" obj", bytes.find("/Producer"))) + 1;
             writeFile(p, bytes.substr(0, info));
             return true;
         }},
        {"cut-in-metadata",
         [](const std::string& p) {
             // Every object is there, but the last stream's data runs past the end of the file.
             const std::string bytes = readFile(fixture("linearized-metadata"));
             // The tag itself takes 11 of the 100 bytes, so 89 of the 400 spaces remain. This
             // needs the metadata uncompressed in qpdf's output: without a match, npos + 100 wraps
             // round to 99 and only the first 99 bytes of the file are kept.
             writeFile(p, bytes.substr(0, bytes.find("<x:xmpmeta>") + 100));
             return true;
         }},
        {"debian-libtasn1-linearized",
         [](const std::string& p) {
             // A link in a chain: "half-linearized" asks for this fixture, which asks for
             // "debian-libtasn1", so fixture() is entered three deep on one thread.
             return run("qpdf --linearize " + quoted(fixture("debian-libtasn1")) + " " + quoted(p));
         }},
        {"debian-zlib-crc-doc",
         [](const std::string& p) { return copied(p, "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz", true); }},
        {"debian-texgyre-heros",
         [](const std::string& p) { return copied(p, "/usr/share/texmf/doc/fonts/tex-gyre/qhv-info.pdf", false); }},
        {"debian-shared-mime-info",
         [](const std::string& p) {
             return copied(p, "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", false);
         }},
        {"debian-libtasn1",
         [](const std::string& p) { return copied(p, "/usr/share/doc/libtasn1-doc/libtasn1.pdf", false); }},
    };
    return table;
}

}  // namespace

std::string fixture(const std::string& name) {
    // Threads of one test may ask at once: a fixture is made whole before anyone else sees it.
    // Makers ask for the fixtures they start from, so the lock is re-entrant.
    static std::recursive_mutex making;
    // Held while the maker runs, so other threads wait even for fixtures that are already there.
    std::lock_guard<std::recursive_mutex> lock(making);
    const std::string path = folder().file(name + ".pdf");
    // The file's presence is the only record that a fixture was made. Tests share it, so one that
    // wants to change a fixture must work on a copy.
    if (fileExists(path)) {
        return path;
    }
    const auto maker = makers().find(name);
    // An unknown name is a mistake in the test: it fails there, and no file is made.
    if (maker == makers().end()) {
        ADD_FAILURE() << "no fixture named " << name;
        return "";
    }
    return maker->second(path) ? path : "";
}

// Each name must be a key of makers(). The list leaves out the encrypted fixture and those that
// are cut or damaged; a new fixture is not picked up until it is added here.
const std::vector<std::string>& signableFixtures() {
    static const std::vector<std::string> names = {"classic",
                                                   "xref-stream",
                                                   "linearized",
                                                   "already-signed",
                                                   "direct-acroform",
                                                   "indirect-acroform",
                                                   "indirect-annots",
                                                   "no-id",
                                                   "reusable-free-entry",
                                                   "sig-field-lock",
                                                   "usage-rights",
                                                   "leading-junk",
                                                   "leading-junk-xref-stream",
                                                   "no-final-line-end",
                                                   "dangling-reference"};
    return names;
}

// Documents copied from installed packages, not built here: a machine without those packages gets
// failures from copied().
const std::vector<std::string>& realWorldFixtures() {
    static const std::vector<std::string> names = {"debian-zlib-crc-doc", "debian-texgyre-heros",
                                                   "debian-shared-mime-info", "debian-libtasn1"};
    return names;
}

}  // namespace Velna::pdftest
