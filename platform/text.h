#pragma once
// Text conversion at the boundary. Engine text is CP932 (Shift-JIS) bytes.
// Any thread.
#include <string>
#include <string_view>

namespace plat {

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::u32string Cp932ToUtf32(std::string_view cp932);

}  // namespace plat
