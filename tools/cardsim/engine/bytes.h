#pragma once
// Byte strings and their hexadecimal form, as card images and the control protocol write them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cardsim {

using Bytes = std::vector<std::uint8_t>;

// Reads hexadecimal digits; blanks between them are ignored. Throws std::invalid_argument on any
// other character or on an odd number of digits.
Bytes fromHex(std::string_view hex);

// Upper-case hexadecimal, without separators.
std::string toHex(const Bytes& bytes);

}  // namespace cardsim
