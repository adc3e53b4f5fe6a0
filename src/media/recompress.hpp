#pragma once

// Smaller copies of product and menu pictures for the handhelds.
//
// A JPEG is decoded and encoded again at a lower quality with the same pixel
// size (grey, colour and CMYK sources, baseline or progressive); a PNG is
// decoded and written again with the same pixels, colour type, bit depth,
// palette and transparency. The kind is told by the file's signature, not by
// its name. Decoding is bounded: a picture of more pixels than allowed is
// refused before its pixels are read.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace dero::media {

// A picture that cannot be read, decoded, encoded or written; what() says
// why, in the words the picture lists log.
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// 40 megapixels: a 160 MB CMYK buffer at most.
inline constexpr std::uint64_t kDefaultMaxPixels = 40'000'000;

enum class PictureKind { Jpeg, Png, Unknown };

// The kind the first bytes say.
PictureKind picture_kind(std::span<const std::uint8_t> bytes);

// The recompressed picture: a JPEG at quality |proportion| (clamped to
// 1-100), a PNG written again. Throws PictureError.
std::vector<std::uint8_t> recompress_picture(std::span<const std::uint8_t> source, int proportion,
                                             std::uint64_t max_pixels = kDefaultMaxPixels);

// The same from file to bytes. Throws PictureError.
std::vector<std::uint8_t> recompress_file(const std::filesystem::path& source, int proportion,
                                          std::uint64_t max_pixels = kDefaultMaxPixels);

// The routine the suite knows: recompresses `vCaminhoOrigem` into
// `vCaminhoDestino` (created or replaced). Throws PictureError.
void ComprimirImagem(int vProporcao, const std::filesystem::path& vCaminhoOrigem,
                     const std::filesystem::path& vCaminhoDestino,
                     std::uint64_t max_pixels = kDefaultMaxPixels);

}  // namespace dero::media
