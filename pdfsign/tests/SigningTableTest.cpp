// Every input document, signed as an incremental update and as a full rewrite, must come out as a
// file that qpdf finds clean and pdfsig finds validly signed over the whole document.
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace Velna;
using namespace Velna::pdftest;

namespace {

class SigningTable : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

std::string caseName(const ::testing::TestParamInfo<SigningTable::ParamType> &info)
{
    std::string name = std::get<0>(info.param) + (std::get<1>(info.param) ? "_incremental" : "_rewrite");
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

TEST_P(SigningTable, SignedFileValidates)
{
    const auto &[name, incremental] = GetParam();
    const std::string input = fixture(name);
    ASSERT_FALSE(input.empty());
    TempDir dir;
    const std::string output = dir.file("signed.pdf");
    const size_t signaturesBefore = pdfsigReports(input).size();

    const SignResult result = signPdf(input, output, incremental);
    ASSERT_EQ(result.prepare, pdfSignOk);
    ASSERT_EQ(result.close, pdfSignOk);
    ASSERT_EQ(result.save, pdfSaveOk);

    EXPECT_TRUE(qpdfCheckClean(output));
    EXPECT_TRUE(byteRangeCoversAllBut(output, result.toSign));
    if (incremental) {
        const std::string original = readFile(input);
        EXPECT_EQ(readFile(output).compare(0, original.size(), original), 0)
            << "an incremental update must keep the original bytes verbatim";
    }
    const std::vector<std::string> reports = pdfsigReports(output);
    ASSERT_EQ(reports.size(), signaturesBefore + 1);
    EXPECT_TRUE(signatureValid(reports.back(), true));
    if (incremental) {
        for (size_t i = 0; i + 1 < reports.size(); ++i) {
            EXPECT_TRUE(signatureValid(reports[i], false)) << "an earlier signature broke";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MadeHere, SigningTable,
                         ::testing::Combine(::testing::ValuesIn(signableFixtures()), ::testing::Bool()), caseName);
INSTANTIATE_TEST_SUITE_P(Debian, SigningTable,
                         ::testing::Combine(::testing::ValuesIn(realWorldFixtures()), ::testing::Bool()), caseName);

} // namespace
