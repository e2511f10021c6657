#pragma once
// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#include <string>

namespace JurnTest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// Permission bits of the file, or -1.
int FileMode(const std::string& path);

}  // namespace JurnTest
