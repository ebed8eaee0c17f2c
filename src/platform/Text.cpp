#include "platform/Text.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// One conversion with iconv; stops at the first invalid or unmappable sequence unless a
// replacement is given, in which case one input byte is skipped and the replacement written.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::string_view replacement = {})
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (truncated sequence at the end)
        if (replacement.empty()) {
            ok = false;
            break;
        }
        out.resize(used);
        out.append(replacement);
        used = out.size();
        out.resize(used + srcLeft * 2 + 16);
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(used);
    return out;
}

}  // namespace

bool IsAscii(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    auto encoded = Convert("CP932", "UTF-8", utf8);
    if (!encoded)
        return std::nullopt;
    // Some characters encode to a code that reads back as another one (U+2212 becomes the
    // full-width hyphen-minus): those do not fit.
    auto back = Convert("UTF-8", "CP932", *encoded);
    if (!back || *back != utf8)
        return std::nullopt;
    return encoded;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    return Convert("UTF-8", "CP932", cp932);
}

std::string RepairUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in; the later
        // bytes are continuation bytes. This rules out overlong forms, surrogates and values
        // above U+10FFFF.
        std::size_t len = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
        std::size_t k = 1;
        for (; len && k < len && i + k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80)
                break;
        }
        if (len && k == len) {
            out.append(s.substr(i, len));
        } else {
            // The lead byte and the continuation bytes that still fitted: one replacement.
            out.append("\xEF\xBF\xBD");
        }
        i += len ? k : 1;
    }
    return out;
}

std::string DecodeText(std::string_view bytes, TextEncoding* detected)
{
    auto result = [detected](TextEncoding encoding, std::string text) {
        if (detected)
            *detected = encoding;
        return text;
    };
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
        return result(TextEncoding::Utf8,
                      IsValidUtf8(bytes) ? std::string(bytes) : RepairUtf8(bytes));
    }
    if (IsAscii(bytes))
        return result(TextEncoding::Cp932, std::string(bytes));
    // Files of the Windows version are CP932 without a mark, and many of them are valid UTF-8
    // too: CP932 comes first.
    if (auto text = Convert("UTF-8", "CP932", bytes))
        return result(TextEncoding::Cp932, std::move(*text));
    if (IsValidUtf8(bytes))
        return result(TextEncoding::Utf8, std::string(bytes));
    auto text = Convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD");
    return result(TextEncoding::Cp932, text ? std::move(*text) : std::string());
}

std::string EncodeText(std::string_view utf8, TextEncoding* used, TextEncoding preferred)
{
    if (preferred == TextEncoding::Cp932) {
        // Utf8ToCp932 gives only bytes that convert back to the same text, which is how
        // DecodeText reads CP932 bytes that do not begin with the mark.
        std::optional<std::string> cp = Utf8ToCp932(utf8);
        if (cp && !cp->starts_with(kUtf8Bom)) {
            if (used)
                *used = TextEncoding::Cp932;
            return std::move(*cp);
        }
    }
    if (used)
        *used = TextEncoding::Utf8;
    std::string out(kUtf8Bom);
    out += IsValidUtf8(utf8) ? std::string(utf8) : RepairUtf8(utf8);
    return out;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
    return lines;
}

}  // namespace platform
