/*
 * Judges signed files by running command line tools on them and reading what they print or write,
 * so the results do not rest on the program's own signing code. For PDFs, the seal's place is
 * found in two independent ways: from the annotation's numbers in qpdf's JSON, and from the pixels
 * that differ between two renderings. Both come out as fractions of the displayed page, measured
 * from its top left, so they can be compared directly. Signed containers are unpacked into the
 * caller's work folder and checked there by xmlsec1.
 */
#include "SignedFiles.h"

#include "OutsideBench.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <algorithm>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace signtest {

using Velna::pdftest::quoted;
using Velna::pdftest::runCommand;

namespace {

// An NSS database of pdfsig's own: the user's one is where GAPI registers the card's module and
// certificates while the program runs.
const std::string& PdfsigNssDir() {
    // Both statics are set on the first call, so one database serves the whole run. The
    // expectation below runs at each call, so a failed certutil is reported in each test that
    // needs the database.
    static Velna::pdftest::TempDir folder;
    static const bool made = runCommand("certutil -N --empty-password -d sql:" + quoted(folder.path())).exitCode == 0;
    EXPECT_TRUE(made);
    return folder.path();
}

// The file's objects as qpdf describes them (JSON version 2), and its pages.
struct QpdfJson {
    QJsonObject objects;
    QJsonArray pages;
    // An unknown reference, or one to something other than a dictionary, gives an empty object, so
    // callers can chain lookups without checks.
    QJsonObject value(const QString& reference) const {
        return objects.value("obj:" + reference).toObject().value("value").toObject();
    }
    // An inheritable page attribute: on the page or on one of its parents.
    QJsonValue inherited(QJsonObject node, const QString& key) const {
        // The root of the page tree has no parent, so the next node is empty and the loop ends.
        // The limit of 32 levels ends it too when a file's parents form a loop.
        for (int depth = 0; depth < 32 && !node.isEmpty(); ++depth) {
            if (node.contains(key)) {
                const QJsonValue found = node.value(key);
                return found.isString() ? QJsonValue(value(found.toString())) : found;
            }
            node = value(node.value("/Parent").toString());
        }
        return QJsonValue();
    }
};

QpdfJson ReadQpdfJson(const std::string& path) {
    // Warnings go to stderr and are dropped, as they would spoil the JSON.
    const auto result = runCommand("qpdf --json=2 --json-key=pages --json-key=qpdf " + quoted(path) + " 2>/dev/null");
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(result.output)).object();
    QpdfJson json;
    json.pages = root.value("pages").toArray();
    // The first element of this array describes the file, the second maps "obj:N G R" to the
    // objects. If qpdf printed no JSON, both members stay empty.
    json.objects = root.value("qpdf").toArray().at(1).toObject();
    return json;
}

double Number(const QJsonValue& value) { return value.toDouble(); }

}  // namespace

std::vector<std::string> PdfsigVerdicts(const std::string& path) {
    const std::string output =
        runCommand("pdfsig -nssdir " + quoted("sql:" + PdfsigNssDir()) + " " + quoted(path)).output;
    std::vector<std::string> verdicts;
    const std::string label = "Signature Validation: ";
    // A verdict is the rest of the label's line, one for each signature; a file without signatures
    // gives an empty list.
    for (size_t at = output.find(label); at != std::string::npos; at = output.find(label, at + 1))
        verdicts.push_back(output.substr(at + label.size(), output.find('\n', at) - at - label.size()));
    return verdicts;
}

bool QpdfFindsNoFault(const std::string& path) {
    const auto check = runCommand("qpdf --check " + quoted(path));
    return check.exitCode == 0 && check.output.find("WARNING") == std::string::npos;
}

// Pages count from 1. A page without a signature widget leaves the seal at its initial value; with
// several, the last one listed is returned.
PageSeal SealOnPage(const std::string& path, int page) {
    const QpdfJson json = ReadQpdfJson(path);
    PageSeal result;
    const QString reference = json.pages.at(page - 1).toObject().value("object").toString();
    const QJsonObject pageObject = json.value(reference);
    // The page as viewers show it: its crop box within its media box (the media box without one).
    const QJsonArray media = json.inherited(pageObject, "/MediaBox").toArray();
    const QJsonValue crop = json.inherited(pageObject, "/CropBox");
    const QJsonArray box = crop.isArray() ? crop.toArray() : media;
    // With a media box of 0 0 612 792 and a crop box of -10 50 600 800, left is 0, bottom 50, the
    // width 600 and the height 742.
    const double left = std::max(Number(box.at(0)), Number(media.at(0)));
    const double bottom = std::max(Number(box.at(1)), Number(media.at(1)));
    const double mediaWidth = std::min(Number(box.at(2)), Number(media.at(2))) - left;
    const double mediaHeight = std::min(Number(box.at(3)), Number(media.at(3))) - bottom;
    // The remainder keeps its sign in C++, so 360 is added: -90 becomes 270, and 450 becomes 90.
    result.rotation = ((json.inherited(pageObject, "/Rotate").toInt() % 360) + 360) % 360;
    const bool turned = result.rotation == 90 || result.rotation == 270;
    result.width = turned ? mediaHeight : mediaWidth;
    result.height = turned ? mediaWidth : mediaHeight;

    // The list may be in the page or be an object of its own. It is looked up by hand because
    // value() returns dictionaries, and this is an array.
    QJsonValue annots = pageObject.value("/Annots");
    if (annots.isString())
        annots = json.objects.value("obj:" + annots.toString()).toObject().value("value");
    for (const QJsonValue& entry : annots.toArray()) {
        const QJsonObject annot = entry.isString() ? json.value(entry.toString()) : entry.toObject();
        if (annot.value("/Subtype").toString() != "/Widget" || annot.value("/FT").toString() != "/Sig")
            continue;
        // A PDF rectangle may name its opposite corners in either order, so they are sorted first.
        const QJsonArray rect = annot.value("/Rect").toArray();
        // Page space (origin bottom left of the shown box) to the displayed page, from the top left.
        const double x1 = std::min(Number(rect.at(0)), Number(rect.at(2))) - left;
        const double x2 = std::max(Number(rect.at(0)), Number(rect.at(2))) - left;
        const double y1 = std::min(Number(rect.at(1)), Number(rect.at(3))) - bottom;
        const double y2 = std::max(Number(rect.at(1)), Number(rect.at(3))) - bottom;
        Box shown;
        // For a 600 by 800 page and a seal at x 100 to 200, y 50 to 80: unrotated, it is shown at
        // 100, 720 to 200, 750; rotated by 90, at 50, 100 to 80, 200 on a page now 800 wide and
        // 600 high.
        switch (result.rotation) {
        case 90:  // displayed x runs along page y, displayed y along page x
            shown = {y1, x1, y2, x2};
            break;
        case 180:
            shown = {mediaWidth - x2, y1, mediaWidth - x1, y2};
            break;
        case 270:
            shown = {mediaHeight - y2, mediaWidth - x2, mediaHeight - y1, mediaWidth - x1};
            break;
        default:
            shown = {x1, mediaHeight - y2, x2, mediaHeight - y1};
        }
        result.seal = {shown.x1 / result.width, shown.y1 / result.height, shown.x2 / result.width,
                       shown.y2 / result.height};
    }
    return result;
}

Box ChangedArea(const std::string& before, const std::string& after, int page) {
    Velna::pdftest::TempDir folder;
    auto render = [&](const std::string& pdf, const std::string& name) {
        const std::string prefix = folder.file(name);
        const auto result = runCommand("pdftoppm -cropbox -r 72 -png -singlefile -f " + std::to_string(page) + " -l " +
                                       std::to_string(page) + " " + quoted(pdf) + " " + quoted(prefix));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // The image is loaded into memory here, before the folder goes. One common format makes
        // the pixels comparable.
        return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = render(before, "before");
    const QImage second = render(after, "after");
    Box changed;
    // A missing second rendering has size 0 by 0, so it is caught here too.
    if (first.isNull() || first.size() != second.size()) {
        ADD_FAILURE() << "the renderings differ in size";
        return changed;
    }
    // The bounds start inside out, so the first differing pixel sets all four; right stays -1 if
    // none differs.
    int left = first.width(), top = first.height(), right = -1, bottom = -1;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (first.pixel(x, y) != second.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return changed;
    // The last differing pixel belongs to the area, hence the 1 added: columns 60 to 119 of 600
    // give 0.1 to 0.2.
    return {double(left) / first.width(), double(top) / first.height(), double(right + 1) / first.width(),
            double(bottom + 1) / first.height()};
}

std::string XmlsecVerdict(const std::string& container, const std::vector<std::string>& names,
                          const std::string& workFolder, std::string* document) {
    const std::string XADES_NS = "http://uri.etsi.org/01903/v1.3.2#";
    // The work folder is deleted first, so files of an earlier container cannot be read in place
    // of this one's; it must hold nothing the caller needs.
    const auto unzip =
        runCommand("rm -rf " + quoted(workFolder) + " && unzip -q -d " + quoted(workFolder) + " " + quoted(container));
    if (unzip.exitCode != 0)
        return "unzip: " + unzip.output;
    std::string command = "xmlsec1 --verify --id-attr:Id " + quoted(XADES_NS + ":SignedProperties");
    // The signature refers to the signed files by name; each name is mapped to its unpacked copy.
    for (const std::string& name : names)
        command += " --url-map:" + quoted(name) + " " + quoted(workFolder + "/" + name);
    // The root is the trust anchor; the citizen CA merely helps to build the chain up to it.
    command += " --trusted-der " + quoted(outside_test::ImageFile("pki/root-ca.der")) + " --untrusted-der " +
               quoted(outside_test::ImageFile("pki/citizen-ca.der")) + " " +
               quoted(workFolder + "/META-INF/signatures.xml");
    const auto verify = runCommand(command);
    // Filled even when the verification fails, but left untouched when unpacking did.
    if (document != nullptr)
        *document = Velna::pdftest::readFile(workFolder + "/META-INF/signatures.xml");
    return verify.exitCode == 0 ? std::string() : verify.output;
}

}  // namespace signtest
