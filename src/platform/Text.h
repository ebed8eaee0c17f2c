#pragma once
// The program's text files keep the bytes of the earlier Windows version: CP932 when every
// character fits, otherwise the whole file in UTF-8 after a byte-order mark. Readers decode first,
// then parse, because CP932 trail bytes collide with '[', ']', '|' and '\'.
//
// The encoding is decided once per file, never per string: many CP932 texts are valid UTF-8 as
// well ("ﾃｽ" is c3 bd, which UTF-8 reads as "ý"), so a file without the mark is CP932 whenever
// its bytes are, and the program writes UTF-8 only with the mark. What EncodeText writes,
// DecodeText reads back as the same text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TextEncoding { Utf8, Cp932 };

bool IsValidUtf8(std::string_view bytes);
bool IsAscii(std::string_view bytes);

// nullopt when a character has no CP932 form that reads back as the same character.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// nullopt when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes with every sequence that is not valid UTF-8 replaced by U+FFFD (one for each
// maximal part of a sequence, as the Unicode standard recommends).
std::string RepairUtf8(std::string_view bytes);

// File bytes to UTF-8 text, always valid UTF-8. After a byte-order mark: UTF-8 (the mark
// dropped). Without one: CP932 when the bytes are CP932 throughout, else UTF-8 when they are
// valid UTF-8, else CP932. Sequences the chosen encoding cannot read become U+FFFD.
std::string DecodeText(std::string_view bytes, TextEncoding* detected = nullptr);
// UTF-8 text to file bytes: CP932 when `preferred` is CP932 and every character fits, else the
// text in UTF-8 after a byte-order mark (sequences of the text that are not UTF-8 replaced).
std::string EncodeText(std::string_view utf8, TextEncoding* used = nullptr,
                       TextEncoding preferred = TextEncoding::Cp932);

// Splits at LF; a CR before the LF is dropped. A last line without LF is kept; an empty text
// gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace platform
