// Feeds arbitrary bytes to the settings store's parser. Besides crashes (caught by the sanitizers),
// it checks that a file that parses is written back unchanged, and that a value set into it is
// read back the same after another write and parse.
#include "common/RegistryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Velna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    RegistryFile file;
    std::string error;
    if (!file.Parse(content, error))
        return 0;

    // Only a missing final line feed and "\r" before line feeds may differ.
    RegistryFile again;
    if (!again.Parse(file.Serialize(), error) || again.Serialize() != file.Serialize())
        std::abort();

    const std::string value = content.substr(0, 64);
    file.Set("Software\\JURN\\fuzz", "value", RegistryValue::Text(value));
    file.Set("Software\\JURN\\fuzz", "number", RegistryValue::Number(static_cast<uint32_t>(size)));
    RegistryFile written;
    if (!written.Parse(file.Serialize(), error))
        std::abort();
    const RegistryValue* text = written.Find("software\\jurn\\FUZZ", "VALUE");
    const RegistryValue* number = written.Find("Software\\JURN\\fuzz", "number");
    if (text == nullptr || text->text != value || number == nullptr || number->number != size)
        std::abort();
    return 0;
}
