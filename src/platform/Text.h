#pragma once
// The program's text files keep the bytes of the earlier Windows version: CP932 when every
// character fits, otherwise the whole file in UTF-8. Readers decode first, then parse, because
// CP932 trail bytes collide with '[', ']', '|' and '\'.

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

// File bytes to UTF-8: a UTF-8 BOM is dropped; valid UTF-8 is taken as it is; anything else is
// read as CP932, with bytes that are not CP932 replaced by U+FFFD.
std::string DecodeText(std::string_view bytes, TextEncoding* detected = nullptr);
// UTF-8 text to file bytes: CP932 when all of it fits, else UTF-8 unchanged (no BOM).
std::string EncodeText(std::string_view utf8, TextEncoding* used = nullptr);

// Splits at LF; a CR before the LF is dropped. A last line without LF is kept; an empty text
// gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace platform
