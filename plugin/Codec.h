// Base64 (standard alphabet, with padding) and SHA-256 for the activation exchange.
#ifndef JURN_PLUGIN_CODEC_H
#define JURN_PLUGIN_CODEC_H

#include <cstddef>
#include <optional>
#include <string>

namespace jurn_plugin {

std::string Base64Encode(const unsigned char* bytes, size_t size);
// Nothing when the text is not Base64 with padding.
std::optional<std::string> Base64Decode(const std::string& text);
// The 32-byte SHA-256 hash.
std::string Sha256(const std::string& bytes);

}  // namespace jurn_plugin

#endif
