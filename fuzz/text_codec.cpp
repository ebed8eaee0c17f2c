// Text codec: any bytes decode, in one encoding for the whole text, to valid UTF-8; that text
// encoded again (in the encoding found, in CP932 by preference, or in UTF-8) decodes to the same
// text in the encoding the encoder chose.
//
// Both directions are also held to an outside reference, CP932 as the system's iconv reads and
// writes it (Cp932Table.h, made by make-cp932-table.py): bytes decode to what the table reads,
// and a text is written in CP932, byte for byte as the table writes it, exactly when the table
// holds every character of it. The look-alikes that Shift_JIS holds and CP932 cannot (U+301C
// WAVE DASH, U+2212 MINUS SIGN, the yen sign) must go to UTF-8, and the NEC and IBM extensions
// to CP932. The whole table is checked once per process, each input then against it.

#include "Cp932Table.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

using platform::TextEncoding;

[[noreturn]] void Fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "text_codec: %s:", what);
    for (unsigned char c : text)
        std::fprintf(stderr, " %02X", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

struct Reference {
    std::unordered_map<std::uint16_t, std::uint32_t> reads;
    std::unordered_map<std::uint32_t, std::uint16_t> writes;
    std::unordered_set<std::uint32_t> lookAlikes;
};

const Reference& Table()
{
    static const Reference table = [] {
        Reference t;
        for (const Cp932Pair& p : kCp932Reads)
            t.reads.emplace(p.code, p.character);
        for (const Cp932Pair& p : kCp932Writes)
            t.writes.emplace(p.character, p.code);
        for (std::uint32_t c : kCp932LookAlikes)
            t.lookAlikes.insert(c);
        return t;
    }();
    return table;
}

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendCode(std::string& out, std::uint16_t code)
{
    if (code > 0xFF)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

// The bytes as the table reads them. Strict: nothing unless every sequence reads. Otherwise a
// sequence that does not read gives one U+FFFD and the next byte starts afresh.
std::optional<std::string> ReadByTable(std::string_view bytes, bool strict)
{
    const auto& reads = Table().reads;
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (auto one = reads.find(b); one != reads.end()) {
            AppendUtf8(out, one->second);
            ++i;
            continue;
        }
        if (i + 1 < bytes.size()) {
            const auto two = reads.find(
                static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(bytes[i + 1])));
            if (two != reads.end()) {
                AppendUtf8(out, two->second);
                i += 2;
                continue;
            }
        }
        if (strict)
            return std::nullopt;
        out.append("\xEF\xBF\xBD");
        ++i;
    }
    return out;
}

// The characters of valid UTF-8 text.
std::vector<std::uint32_t> Characters(std::string_view text)
{
    std::vector<std::uint32_t> chars;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::uint32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        chars.push_back(c);
        i += len;
    }
    return chars;
}

// The text as the table writes it; nothing when it holds a character CP932 cannot.
std::optional<std::string> WriteByTable(std::string_view text)
{
    const Reference& t = Table();
    std::string out;
    for (std::uint32_t c : Characters(text)) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const auto code = t.writes.find(c);
        if (code == t.writes.end())
            return std::nullopt;
        if (t.lookAlikes.count(c))
            Fail("a look-alike in the table of characters CP932 holds", text);
        AppendCode(out, code->second);
    }
    return out;
}

// What DecodeText must give for the bytes, and in which encoding.
std::string ExpectedDecode(std::string_view bytes, TextEncoding& encoding)
{
    if (bytes.starts_with(platform::kUtf8Bom)) {
        bytes.remove_prefix(platform::kUtf8Bom.size());
        encoding = TextEncoding::Utf8;
        return platform::IsValidUtf8(bytes) ? std::string(bytes) : platform::RepairUtf8(bytes);
    }
    encoding = TextEncoding::Cp932;
    if (auto text = ReadByTable(bytes, true))
        return *text;
    if (platform::IsValidUtf8(bytes)) {
        encoding = TextEncoding::Utf8;
        return std::string(bytes);
    }
    return *ReadByTable(bytes, false);
}

// EncodeText of valid UTF-8 text held to the table.
void CheckEncode(const std::string& text)
{
    TextEncoding used{};
    const std::string bytes = platform::EncodeText(text, &used, TextEncoding::Cp932);
    std::optional<std::string> cp932 = WriteByTable(text);
    if (cp932 && cp932->starts_with(platform::kUtf8Bom))
        cp932.reset();  // such bytes would read as UTF-8
    if (cp932) {
        if (used != TextEncoding::Cp932 || bytes != *cp932)
            Fail("a text CP932 holds was not written in CP932 as iconv writes it", text);
    } else if (used != TextEncoding::Utf8 || bytes != std::string(platform::kUtf8Bom) + text) {
        Fail("a text CP932 cannot hold was not written in UTF-8", text);
    }
    const std::string utf8 = platform::EncodeText(text, &used, TextEncoding::Utf8);
    if (used != TextEncoding::Utf8 || utf8 != std::string(platform::kUtf8Bom) + text)
        Fail("UTF-8 was asked for and not written", text);
}

// Every entry of the table, once: each character CP932 holds is written as iconv writes it and
// read back, each code reads as iconv reads it, each look-alike goes to UTF-8.
bool CheckWholeTable()
{
    for (const Cp932Pair& p : kCp932Writes) {
        std::string text, code;
        AppendUtf8(text, p.character);
        AppendCode(code, p.code);
        TextEncoding used{}, found{};
        if (platform::EncodeText(text, &used) != code || used != TextEncoding::Cp932)
            Fail("a character CP932 holds was not written as iconv writes it", text);
        if (platform::DecodeText(code, &found) != text || found != TextEncoding::Cp932)
            Fail("a CP932 code did not read back as its character", code);
    }
    for (const Cp932Pair& p : kCp932Reads) {
        std::string text, code;
        AppendUtf8(text, p.character);
        AppendCode(code, p.code);
        TextEncoding found{};
        if (platform::DecodeText(code, &found) != text || found != TextEncoding::Cp932)
            Fail("a CP932 code did not read as iconv reads it", code);
    }
    for (std::uint32_t c : kCp932LookAlikes) {
        std::string text = "x";
        AppendUtf8(text, c);
        TextEncoding used{};
        platform::EncodeText(text, &used);
        if (used != TextEncoding::Utf8)
            Fail("a look-alike CP932 cannot hold was written in CP932", text);
    }
    return true;
}

void RoundTrip(const std::string& text, TextEncoding preferred)
{
    TextEncoding used{}, found{};
    const std::string bytes = platform::EncodeText(text, &used, preferred);
    if (platform::DecodeText(bytes, &found) != text || found != used)
        std::abort();
    if (preferred == TextEncoding::Utf8 && used != TextEncoding::Utf8)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool tableHolds = CheckWholeTable();
    (void)tableHolds;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TextEncoding found{}, expected{};
    const std::string text = platform::DecodeText(bytes, &found);
    if (!platform::IsValidUtf8(text))
        std::abort();
    if (text != ExpectedDecode(bytes, expected) || found != expected)
        Fail("bytes did not decode as iconv's CP932 reads them", bytes);
    for (TextEncoding preferred : {found, TextEncoding::Cp932, TextEncoding::Utf8})
        RoundTrip(text, preferred);
    CheckEncode(text);

    // The bytes taken as UTF-8 text, with what is not UTF-8 replaced.
    const std::string repaired = platform::RepairUtf8(bytes);
    if (!platform::IsValidUtf8(repaired) || (platform::IsValidUtf8(bytes) && repaired != bytes))
        std::abort();
    RoundTrip(repaired, TextEncoding::Cp932);
    CheckEncode(repaired);
    return 0;
}
