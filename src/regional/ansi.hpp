#pragma once

// Conversion between the program's UTF-8 text and the Windows-1252 ("ANSI")
// bytes of the files that the suite's tools read and write: the configuration
// file and the log files.

#include <string>
#include <string_view>

namespace dero::regional {

// UTF-8 to Windows-1252. A character without a Windows-1252 code becomes '?',
// and so does every byte of a malformed UTF-8 sequence.
std::string utf8_to_ansi(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes without a Windows-1252 character
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081 and so on, so that any file
// survives a read and a write unchanged.
std::string ansi_to_utf8(std::string_view ansi);

// True when `text` is well-formed UTF-8 throughout.
bool is_utf8(std::string_view text);

// Decodes one UTF-8 character at `pos` and moves `pos` past it. Returns false
// (and moves past one byte) on a malformed sequence.
bool next_code_point(std::string_view utf8, std::size_t& pos, char32_t& out);
// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace dero::regional
