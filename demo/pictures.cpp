/*
 * Encodes synthetic striped images as JPEG or PNG byte vectors and writes byte vectors to files.
 * Both encoders build the same RGB buffer from pattern, so a seed gives the same stripes in either
 * format. That buffer goes to the TurboJPEG API or to libpng's simplified write API. Failures from
 * either library, or from writing the file, become std::runtime_error.
 */
#include "pictures.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace dero::demo {
namespace {

// RGB pixels: diagonal stripes of two colours derived from the seed.
std::vector<std::uint8_t> pattern(int width, int height, std::uint32_t seed) {
    // Each channel takes the seed shifted by 0, 8 or 16 bits, times 37 plus 40, kept modulo 256.
    // Seed 7 gives 43, 40, 40, and b is the complement 212, 215, 215.
    auto channel = [&](int shift) {
        return static_cast<std::uint8_t>((seed >> shift) * 37u + 40u);
    };
    const std::uint8_t a[3] = {channel(0), channel(8), channel(16)};
    const std::uint8_t b[3] = {static_cast<std::uint8_t>(255 - a[0]),
                               static_cast<std::uint8_t>(255 - a[1]),
                               static_cast<std::uint8_t>(255 - a[2])};
    // Stripe width is 4 to 10 pixels; seed 7 gives 4. The colour flips each time x + y crosses a
    // multiple of it, which draws diagonal bands.
    const int stripe = 4 + static_cast<int>(seed % 7);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = ((x + y) / stripe) % 2 == 0 ? a : b;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
    }
    return rgb;
}

}  // namespace

std::vector<std::uint8_t> make_jpeg(int width, int height, std::uint32_t seed) {
    const auto rgb = pattern(width, height, seed);
    // The unique_ptr calls tjDestroy on every exit, including the throws below.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    if (!handle)
        throw std::runtime_error("JPEG encoder unavailable");
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 means tightly packed rows, with 4:2:0 subsampling at quality 85. The library
    // allocates out, which is freed on both the error path and the success path.
    if (tjCompress2(handle.get(), rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420,
                    85, 0) != 0) {
        std::string message = tjGetErrorStr2(handle.get());
        tjFree(out);
        throw std::runtime_error("JPEG encoding failed: " + message);
    }
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

std::vector<std::uint8_t> make_png(int width, int height, std::uint32_t seed) {
    const auto rgb = pattern(width, height, seed);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only reports the size needed. The second writes into a
    // vector of that size, and resize keeps the bytes actually written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    }
    bytes.resize(size);
    return bytes;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // trunc replaces an existing file. A failure to open or to write shows up in the stream state
    // checked after the write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace dero::demo
