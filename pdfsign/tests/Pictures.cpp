/*
 * Runs ImageMagick's convert and reads the picture back while its temporary folder exists; the
 * .jpg ending selects the format, and the arguments stay unquoted because they are several words.
 */
#include "pdfsign/tests/Pictures.h"

#include "pdfsign/tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace Velna::pdftest {

std::string magickJpeg(const std::string& arguments) {
    TempDir dir;
    const std::string path = dir.file("picture.jpg");
    const CommandResult run = runCommand("convert " + arguments + " " + quoted(path));
    if (run.exitCode != 0) {
        ADD_FAILURE() << "convert " << arguments << " failed (" << run.exitCode << "): " << run.output
                      << "\nscripts/setup installs imagemagick";
        return "";
    }
    return readFile(path);
}

}  // namespace Velna::pdftest
