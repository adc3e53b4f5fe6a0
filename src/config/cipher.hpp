#pragma once

// The value cipher of the configuration file.
//
// Text is handled as the suite's 16-bit characters: every character of the
// UTF-8 input counts with its code (characters beyond U+FFFF as two surrogate
// codes), and a deciphered code c becomes the character U+00cc. A round trip
// restores every character with a code from 1 to 254; codes 0 and 255 may come
// back as each other, and codes above 255 are not preserved.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dero::config {

// The fixed key text of the cipher.
inline constexpr std::string_view kCipherKey =
    "QTZ31PRMV52NUBYCGELXOQRTPZMKA917UNVEYCTPGLRZKQXBNMDU6[2093175PVRK8TBZNCQEXGUMLYPRDWKTZQFNVBXPE"
    "20K4";

// Raised when the text to decipher is not cipher text (not hexadecimal, or
// too short to hold a character).
class CipherError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Draws the starting offset of an encipherment, 0 to 255.
using OffsetSource = std::function<int()>;

// The default offset source: uniformly random, from a generator seeded once
// per process from the system's entropy.
int random_offset();

// `Action` "C" enciphers with a freshly drawn offset, "D" deciphers (throws
// CipherError on text that is not cipher text); any other action, and an empty
// `Src`, give an empty result.
std::string Crypt(std::string_view Action, std::string_view Src);
std::string Crypt(std::string_view Action, std::string_view Src, const OffsetSource& offsets);

// The two directions, for callers that know which one they want.
std::string encipher(std::string_view plain, int offset);
std::string decipher(std::string_view cipher_text);

}  // namespace dero::config
