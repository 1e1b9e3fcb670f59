#pragma once

#include <string>
#include <string_view>

// Splitting of a path into the pieces the container stores. Only "\" is a
// separator; the last "." is searched for over the whole text, folder part
// included. Byte-wise, no case folding.
namespace dromlet {

// Everything after the last "\" (the whole text when there is none).
std::string GetFileNameAndExt(std::string_view path);

// Everything after the last "." (the whole text when there is none).
std::string GetExt(std::string_view path);

// The text between the last "\" and the last "."; empty when the dot is
// missing, lies in front of the backslash or directly behind it.
std::string GetFileName(std::string_view path);

} // namespace dromlet
