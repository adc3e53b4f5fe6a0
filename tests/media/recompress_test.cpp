/*
 * Tests recompress_picture, picture_kind, ComprimirImagem and the Base64 helpers on pictures built
 * in memory with TurboJPEG and libpng. JPEG cases check that the proportion becomes the output
 * quality, read back from the first quantisation table, while size and colour model stay. PNG
 * cases check that a rewrite keeps the header fields, palette, transparency and every pixel.
 * Broken, truncated and oversized inputs must raise PictureError with a message, and a file on
 * disk is recognised by its bytes, not its name.
 */
#include "media/recompress.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "media/base64.hpp"
#include "support/temp_dir.hpp"

namespace dero::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of `format` pixels (a gradient), at `quality`, optionally progressive.
Bytes jpeg(int width, int height, int format, int subsampling, int quality, bool progressive) {
    // tjPixelSize gives bytes per pixel, 3 for RGB, so 123 by 77 RGB needs 28,413 bytes.
    Bytes pixels(static_cast<std::size_t>(width) * height * tjPixelSize[format]);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 97) % 251);
    // tjDestroy frees the handle whichever way the function returns.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows are packed with no padding; the library allocates out and sets size.
    EXPECT_EQ(tjCompress2(handle.get(), pixels.data(), width, 0, height, format, &out, &size,
                          subsampling, quality, progressive ? TJFLAG_PROGRESSIVE : 0),
              0)
        << tjGetErrorStr2(handle.get());
    // Copied before tjFree because out belongs to the library.
    Bytes bytes(out, out + size);
    tjFree(out);
    return bytes;
}

struct JpegHeader {
    // Zeros and -1 remain when tjDecompressHeader3 fails, which the EXPECT in header_of also
    // reports.
    int width = 0, height = 0, subsampling = -1, colorspace = -1;
};

JpegHeader header_of(const Bytes& bytes) {
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    JpegHeader h;
    EXPECT_EQ(tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &h.width, &h.height,
                                  &h.subsampling, &h.colorspace),
              0);
    return h;
}

// The first three entries of the first quantisation table, in file order.
std::vector<int> first_quantisers(const Bytes& bytes) {
    // After the DQT marker FF DB come two length bytes and one precision-and-table byte, so
    // entries start five bytes in; the bound keeps i + 7 inside the buffer, and no marker gives an
    // empty vector.
    for (std::size_t i = 0; i + 7 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB)
            return {bytes[i + 5], bytes[i + 6], bytes[i + 7]};
    }
    return {};
}

// The libjpeg luminance table scaled to a quality, first three entries in
// zig-zag order.
std::vector<int> expected_quantisers(int quality) {
    // Quality 30 gives scale 166, so 16, 11 and 12 become 27, 18 and 20; quality 100 gives scale 0
    // and every entry clamps to 1; quality 1 gives 5000 and every entry clamps to 255.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> q;
    for (int base : {16, 11, 12})
        q.push_back(std::clamp((base * scale + 50) / 100, 1, 255));
    return q;
}

TEST(Recompress, JpegQualityFromTheProportionSizeAndColourKept) {
    // The expected qualities show the proportion's sign dropped and the result held to 1..100,
    // even for INT32_MIN, whose magnitude does not fit in an int.
    const struct {
        const char* what;
        int format, subsampling;
        bool progressive;
        int proportion, quality;
    } cases[] = {
        {"colour", TJPF_RGB, TJSAMP_420, false, 30, 30},
        {"sign ignored", TJPF_RGB, TJSAMP_444, false, -30, 30},
        {"progressive", TJPF_RGB, TJSAMP_422, true, 30, 30},
        {"grey", TJPF_GRAY, TJSAMP_GRAY, false, 30, 30},
        {"cmyk", TJPF_CMYK, TJSAMP_444, false, 30, 30},
        {"zero is 1", TJPF_RGB, TJSAMP_420, false, 0, 1},
        {"above 100 is 100", TJPF_RGB, TJSAMP_420, false, 150, 100},
        {"most negative", TJPF_RGB, TJSAMP_420, false, INT32_MIN, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every source is encoded at quality 90 so quality 30 has room to shrink it.
        const Bytes source = jpeg(123, 77, c.format, c.subsampling, 90, c.progressive);
        const Bytes copy = recompress_picture(source, c.proportion);
        const JpegHeader in = header_of(source), out = header_of(copy);
        EXPECT_EQ(out.width, 123);
        EXPECT_EQ(out.height, 77);
        // Only the colour model family is compared: grey must stay grey, and CMYK may come back as
        // CMYK or YCCK.
        EXPECT_EQ(out.colorspace == TJCS_GRAY, in.colorspace == TJCS_GRAY);
        EXPECT_EQ(out.colorspace == TJCS_CMYK || out.colorspace == TJCS_YCCK,
                  in.colorspace == TJCS_CMYK || in.colorspace == TJCS_YCCK);
        EXPECT_EQ(first_quantisers(copy), expected_quantisers(c.quality));
        // Size is only checked for the quality 30 cases; the 1 and 100 cases make no size claim.
        if (c.quality == 30) {
            EXPECT_LT(copy.size(), source.size());
        }
    }
}

// ---- PNG ----

struct PngSource {
    const char* what;
    std::uint32_t format;
    bool colormap;
};

Bytes png(const PngSource& s, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = s.format;
    // Linear formats store 16-bit components, two bytes each.
    const std::size_t component = (s.format & PNG_FORMAT_FLAG_LINEAR) ? 2 : 1;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    Bytes colormap;
    if (s.colormap) {
        // Four RGBA entries make the 16 bytes below, and each pixel byte is an index from 0 to 3.
        image.colormap_entries = 4;
        colormap = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255};
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>((i / 3) % 4);
    } else {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>((i * 13 + i / (width * component)) % 256);
    }
    // The first call, with a null buffer, only reports the needed size; the second writes into a
    // buffer of that size and may lower size, hence the resize.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                                          s.colormap ? colormap.data() : nullptr));
    Bytes bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0,
                                          s.colormap ? colormap.data() : nullptr))
        << image.message;
    bytes.resize(size);
    return bytes;
}

// The chunk's data, or "" when the file has none.
std::string chunk(const Bytes& bytes, const char* type) {
    // Skips the 8-byte PNG signature; each chunk is a 4-byte big-endian length, a 4-byte type, the
    // data and a 4-byte CRC, so a step is 12 + length. A chunk with empty data also gives "".
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::size_t length = (std::size_t(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                                   (bytes[at + 2] << 8) | bytes[at + 3];
        if (std::memcmp(&bytes[at + 4], type, 4) == 0)
            return std::string(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
        at += 12 + length;
    }
    return {};
}

// Every pixel as 16-bit RGBA.
std::vector<std::uint16_t> pixels_of(const Bytes& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // Every file, whatever its layout, is read as 16-bit linear RGBA so two files compare value by
    // value.
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    // PNG_IMAGE_SIZE counts bytes, so halving it gives the number of 16-bit components.
    std::vector<std::uint16_t> pixels(PNG_IMAGE_SIZE(image) / 2);
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    return pixels;
}

TEST(Recompress, PngWrittenAgainWithTheSamePixelsColourTypePaletteAndTransparency) {
    const PngSource sources[] = {
        {"rgb", PNG_FORMAT_RGB, false},
        {"rgba", PNG_FORMAT_RGBA, false},
        {"grey", PNG_FORMAT_GRAY, false},
        {"grey alpha", PNG_FORMAT_GA, false},
        {"16-bit", PNG_FORMAT_LINEAR_RGB_ALPHA, false},
        {"palette with transparency", PNG_FORMAT_RGBA_COLORMAP, true},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        const Bytes source = png(s, 45, 31);
        if (s.colormap) {
            // Asserted first so the PLTE and tRNS comparisons below are not two empty strings
            // agreeing.
            ASSERT_NE(chunk(source, "PLTE"), "");
            ASSERT_NE(chunk(source, "tRNS"), "");
        }
        const Bytes copy = recompress_picture(source, 30);
        ASSERT_EQ(picture_kind(copy), PictureKind::Png);
        // The first ten IHDR bytes are width, height, bit depth and colour type; compression,
        // filter and interlace are not compared.
        EXPECT_EQ(chunk(copy, "IHDR").substr(0, 10), chunk(source, "IHDR").substr(0, 10));
        EXPECT_EQ(chunk(copy, "PLTE"), chunk(source, "PLTE"));
        EXPECT_EQ(chunk(copy, "tRNS"), chunk(source, "tRNS"));
        EXPECT_EQ(pixels_of(copy), pixels_of(source));
    }
}

TEST(Recompress, BrokenAndOversizedPicturesFailWithAMessage) {
    const Bytes good_jpeg = jpeg(64, 48, TJPF_RGB, TJSAMP_420, 90, false);
    const Bytes good_png = png({"rgb", PNG_FORMAT_RGB, false}, 64, 48);
    // A JPEG whose frame header claims 60000 x 60000 pixels.
    Bytes huge = good_jpeg;
    // In a baseline frame header FF C0 the length takes two bytes and the precision one, so height
    // sits at offsets 5 and 6 and width at 7 and 8.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xEA;
            huge[i + 6] = huge[i + 8] = 0x60;
            break;
        }
    }
    // A limit of 64 * 48 - 1 is one pixel short of the 3,072 in the good pictures, while the
    // checks after the loop show a limit equal to the pixel count passes.
    const struct {
        const char* what;
        Bytes bytes;
        std::uint64_t max_pixels;
    } cases[] = {
        {"empty", {}, kDefaultMaxPixels},
        {"text", {'h', 'e', 'l', 'l', 'o'}, kDefaultMaxPixels},
        {"truncated jpeg", Bytes(good_jpeg.begin(), good_jpeg.begin() + good_jpeg.size() / 2),
         kDefaultMaxPixels},
        {"truncated png", Bytes(good_png.begin(), good_png.begin() + good_png.size() / 2),
         kDefaultMaxPixels},
        {"jpeg header only", Bytes(good_jpeg.begin(), good_jpeg.begin() + 3), kDefaultMaxPixels},
        {"jpeg of too many pixels", huge, kDefaultMaxPixels},
        {"jpeg over a lower limit", good_jpeg, 64 * 48 - 1},
        {"png over a lower limit", good_png, 64 * 48 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            recompress_picture(c.bytes, 30, c.max_pixels);
            ADD_FAILURE() << "accepted";
        } catch (const PictureError& e) {
            // Any PictureError must carry a non-empty message; another exception type escapes the
            // try and fails the test.
            EXPECT_STRNE(e.what(), "");
        }
    }
    EXPECT_NO_THROW(recompress_picture(good_jpeg, 30, 64 * 48));
    EXPECT_NO_THROW(recompress_picture(good_png, 30, 64 * 48));
}

TEST(Recompress, TheKindComesFromTheContentNotTheName) {
    test::TempDir dir;
    // A folder named x.png holds a file named foto.jpg, and the copy is named .PNG, so no name
    // matches the JPEG content.
    std::filesystem::create_directories(dir.path() / "x.png");
    const auto source = dir.path() / "x.png" / "foto.jpg";
    const auto copy = dir.path() / "copia.PNG";
    const Bytes bytes = jpeg(40, 30, TJPF_RGB, TJSAMP_420, 90, false);
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ComprimirImagem(30, source, copy);
    std::ifstream in(copy, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copy must still be a JPEG, 40 pixels wide.
    EXPECT_EQ(picture_kind(written), PictureKind::Jpeg);
    EXPECT_EQ(header_of(written).width, 40);
    // A source file that does not exist is reported as a PictureError.
    EXPECT_THROW(ComprimirImagem(30, dir.path() / "missing.jpg", copy), PictureError);
}

TEST(Base64, EncodesWithPaddingAndNoLineBreaksAndDecodesBack) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& c : cases) {
        const Bytes bytes(c.bytes, c.bytes + std::strlen(c.bytes));
        EXPECT_EQ(base64_encode(bytes), c.text);
    }
    // 3,000 bytes encode to 4,000 characters, long enough that any line wrapping would show up as
    // CR or LF.
    Bytes all(3000);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 31);
    const std::string text = base64_encode(all);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(base64_decode(text), all);
}

}  // namespace
}  // namespace dero::media
