#include <errno.h>
#include <iconv.h>

#include <cstring>

#include "platform/text.h"

namespace plat {
namespace {

// Converts with iconv; invalid or incomplete input bytes become '?' rather than
// ending the text, so a damaged string still shows what it can.
template <typename Out>
Out Convert(const char* to, const char* from, std::string_view in, std::size_t unit) {
    Out out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::string buffer(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::string result;
    while (srcLeft > 0) {
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.append(buffer.data(), buffer.size() - dstLeft);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Skip one bad byte and mark it.
            ++src;
            --srcLeft;
            if (unit == 1) {
                result.push_back('?');
            } else {
                char32_t q = U'?';
                result.append(reinterpret_cast<const char*>(&q), sizeof q);
            }
        }
    }
    iconv_close(cd);
    out.resize(result.size() / unit);
    std::memcpy(out.data(), result.data(), out.size() * unit);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert<std::string>("UTF-8", "CP932", cp932, 1); }

std::string Utf8ToCp932(std::string_view utf8) { return Convert<std::string>("CP932", "UTF-8", utf8, 1); }

std::u32string Cp932ToUtf32(std::string_view cp932) {
    return Convert<std::u32string>("UTF-32LE", "CP932", cp932, 4);
}

}  // namespace plat
