// Standard Base64 (padded).
#pragma once

#include <string>
#include <vector>

namespace engine {
namespace base64 {

std::string encode(const std::string& data);
std::string encode(const unsigned char* data, size_t len);
// Returns false on a character outside the alphabet or a bad length.
bool decode(const std::string& text, std::string* out);

}  // namespace base64
}  // namespace engine
