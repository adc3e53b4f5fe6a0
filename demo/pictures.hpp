#pragma once

// Small real pictures for the demo catalogue: product, group and menu images
// that the picture lists recompress and send.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace dero::demo {

// A width x height picture filled with a two-colour pattern chosen by `seed`,
// encoded as JPEG (quality 85) or PNG. Throws std::runtime_error on failure.
std::vector<std::uint8_t> make_jpeg(int width, int height, std::uint32_t seed);
std::vector<std::uint8_t> make_png(int width, int height, std::uint32_t seed);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace dero::demo
