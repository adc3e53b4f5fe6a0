/*
 * Recompresses a JPEG or PNG held in memory or read from a file. recompress_picture() tells the
 * kind from the signature with picture_kind(). A JPEG goes through TurboJPEG: it is decoded to raw
 * pixels and encoded again at the requested quality. A PNG goes through libpng: decode_png() fills
 * a PngPicture with its pixels and ancillary chunks, and encode_png() writes them back. Both paths
 * compare width times height with max_pixels before allocating the pixel buffer, and failures are
 * reported as PictureError with the library's message.
 */
#include "media/recompress.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace dero::media {

namespace {

// Files larger than this are not pictures the lists send.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

std::string too_big(std::uint64_t width, std::uint64_t height, std::uint64_t max_pixels) {
    return "imagem de " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels acima do limite de " + std::to_string(max_pixels) + " pixels";
}

// ---- JPEG (TurboJPEG) ----

using TjHandle = std::unique_ptr<void, int (*)(tjhandle)>;

std::vector<std::uint8_t> recompress_jpeg(std::span<const std::uint8_t> source, int quality,
                                          std::uint64_t max_pixels) {
    // TjHandle runs tjDestroy on the handle on every way out, including the throws below.
    TjHandle decoder(tjInitDecompress(), tjDestroy);
    if (!decoder)
        throw PictureError("decodificador JPEG indisponível");
    auto failed = [](tjhandle handle, const char* what) {
        // tjGetErrorStr2 reads the last error of that handle, so the message is built while the
        // handle still exists.
        return PictureError(std::string(what) + ": " + tjGetErrorStr2(handle));
    };
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder.get(), source.data(), static_cast<unsigned long>(source.size()),
                            &width, &height, &subsampling, &colorspace) != 0)
        throw failed(decoder.get(), "JPEG inválido");
    if (width <= 0 || height <= 0)
        throw PictureError("JPEG sem pixels");
    // Widening to 64 bits keeps the product exact, since 70000 x 70000 would overflow int. The
    // check comes before the pixel buffer is allocated.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > max_pixels)
        throw PictureError(too_big(width, height, max_pixels));

    // Grey stays one byte per pixel and CMYK or YCCK stays four, so the encoder gets the same
    // colour model back; anything else is decoded to three-byte RGB.
    int format = TJPF_RGB;
    if (colorspace == TJCS_GRAY)
        format = TJPF_GRAY;
    else if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK)
        format = TJPF_CMYK;
    // For example, 4000 x 3000 in RGB needs 4000*3000*3 = 36,000,000 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height *
                                     static_cast<std::size_t>(tjPixelSize[format]));
    // A warning (a truncated or damaged stream) fails the picture too: half
    // a picture is not sent.
    if (tjDecompress2(decoder.get(), source.data(), static_cast<unsigned long>(source.size()),
                      pixels.data(), width, 0, height, format, 0) != 0)
        throw failed(decoder.get(), "JPEG inválido");

    // Grey pixels can only be encoded with grey subsampling. A colour image whose header gave an
    // unknown or grey value falls back to 4:2:0.
    if (format == TJPF_GRAY)
        subsampling = TJSAMP_GRAY;
    else if (subsampling < 0 || subsampling >= TJ_NUMSAMP || subsampling == TJSAMP_GRAY)
        subsampling = TJSAMP_420;
    TjHandle encoder(tjInitCompress(), tjDestroy);
    if (!encoder)
        throw PictureError("codificador JPEG indisponível");
    // With out null, tjCompress2 allocates the buffer itself; tjFree releases it both on failure
    // and after the copy into the vector.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(encoder.get(), pixels.data(), width, 0, height, format, &out, &size,
                    subsampling, quality, 0) != 0) {
        tjFree(out);
        throw failed(encoder.get(), "falha ao gravar JPEG");
    }
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

// ---- PNG (libpng) ----
//
// libpng reports errors by longjmp. The functions that call it keep every
// C++ object they touch in their callers' frames, so a jump back to their
// setjmp skips no destructor.

struct PngPicture {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::size_t row_bytes = 0;
    // One contiguous buffer of row_bytes * height bytes. rows holds a pointer into it for each row
    // and is used by both png_read_image and png_write_image.
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> trans_alpha;  // palette transparency
    bool has_trans_color = false;       // grey or RGB transparency
    png_color_16 trans_color{};
    bool has_gamma = false;
    png_fixed_point gamma = 0;
    // -1 marks that no sRGB chunk was read; encode_png writes sRGB in preference to gAMA.
    int srgb_intent = -1;
    bool has_phys = false;
    png_uint_32 res_x = 0, res_y = 0;
    int res_unit = 0;
};

struct PngState {
    // The callbacks reach this state through the error and I/O pointers. A read state uses source
    // and position; a write state appends to *out.
    std::span<const std::uint8_t> source;
    std::size_t position = 0;
    std::vector<std::uint8_t>* out = nullptr;
    bool out_of_memory = false;
    // A plain char array has no destructor for the longjmp to skip. It starts zeroed and strncpy
    // copies at most 255 bytes, so the last byte stays the terminator.
    char message[256] = {};
};

void png_failed(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message ? message : "erro", sizeof state->message - 1);
    // Never returns: it jumps back to the setjmp in decode_png or encode_png.
    png_longjmp(png, 1);
}

// Warnings are ignored, so only errors end a decode or encode.
void png_warned(png_structp, png_const_charp) {}

void png_read_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // position never exceeds the source size, so the subtraction cannot wrap. A short source ends
    // the read with an error instead of reading past the span.
    if (state->source.size() - state->position < length)
        png_error(png, "PNG truncado");
    std::memcpy(data, state->source.data() + state->position, length);
    state->position += length;
}

void png_write_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    try {
        state->out->insert(state->out->end(), data, data + length);
    } catch (...) {
        state->out_of_memory = true;
    }
    if (state->out_of_memory)
        png_error(png, "memória insuficiente");
}

void png_flush(png_structp) {}

// Returns false with state.message set on failure.
bool decode_png(PngState& state, PngPicture& picture, std::uint64_t max_pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, png_failed, png_warned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Any later png_error lands here, after both structs exist, so both are destroyed before
    // failure is reported.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, png_read_bytes);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &picture.width, &picture.height, &picture.bit_depth,
                 &picture.color_type, &interlace, nullptr, nullptr);
    // Checked right after the header, so a huge picture is refused before its rows are allocated.
    if (static_cast<std::uint64_t>(picture.width) * picture.height > max_pixels) {
        const std::string message = too_big(picture.width, picture.height, max_pixels);
        std::strncpy(state.message, message.c_str(), sizeof state.message - 1);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Updates info for the transforms set so far, so png_get_rowbytes gives the size of each row
    // as it will be read.
    png_read_update_info(png, info);
    picture.row_bytes = png_get_rowbytes(png, info);
    picture.pixels.resize(picture.row_bytes * picture.height);
    picture.rows.resize(picture.height);
    for (png_uint_32 y = 0; y < picture.height; ++y)
        picture.rows[y] = picture.pixels.data() + y * picture.row_bytes;
    png_read_image(png, picture.rows.data());
    png_read_end(png, nullptr);

    png_colorp palette = nullptr;
    int colours = 0;
    // Palette, transparency, gamma and resolution are copied out because info is destroyed below
    // and encode_png needs them.
    if (png_get_PLTE(png, info, &palette, &colours) & PNG_INFO_PLTE)
        picture.palette.assign(palette, palette + colours);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(png, info, &alpha, &alphas, &colour) & PNG_INFO_tRNS) {
        if (picture.color_type == PNG_COLOR_TYPE_PALETTE && alpha)
            picture.trans_alpha.assign(alpha, alpha + alphas);
        else if (colour) {
            picture.has_trans_color = true;
            picture.trans_color = *colour;
        }
    }
    picture.has_gamma = png_get_gAMA_fixed(png, info, &picture.gamma) & PNG_INFO_gAMA;
    if (!(png_get_sRGB(png, info, &picture.srgb_intent) & PNG_INFO_sRGB))
        picture.srgb_intent = -1;
    picture.has_phys =
        png_get_pHYs(png, info, &picture.res_x, &picture.res_y, &picture.res_unit) & PNG_INFO_pHYs;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encode_png(PngState& state, PngPicture& picture) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, png_failed, png_warned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, png_write_bytes, png_flush);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bit_depth, picture.color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.trans_alpha.empty())
        png_set_tRNS(png, info, picture.trans_alpha.data(),
                     static_cast<int>(picture.trans_alpha.size()), nullptr);
    else if (picture.has_trans_color)
        png_set_tRNS(png, info, nullptr, 0, &picture.trans_color);
    if (picture.srgb_intent >= 0)
        png_set_sRGB(png, info, picture.srgb_intent);
    else if (picture.has_gamma)
        png_set_gAMA_fixed(png, info, picture.gamma);
    if (picture.has_phys)
        png_set_pHYs(png, info, picture.res_x, picture.res_y, picture.res_unit);
    // Every chunk must be set before png_write_info, which writes them ahead of the image data.
    png_write_info(png, info);
    png_write_image(png, picture.rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<std::uint8_t> recompress_png(std::span<const std::uint8_t> source,
                                         std::uint64_t max_pixels) {
    PngPicture picture;
    PngState read;
    read.source = source;
    if (!decode_png(read, picture, max_pixels))
        throw PictureError(std::string("PNG inválido: ") + read.message);
    std::vector<std::uint8_t> bytes;
    // The output is expected to be about the size of the source; reserving avoids repeated growth
    // in png_write_bytes.
    bytes.reserve(source.size());
    // A separate state keeps the encoder's message apart from the decoder's.
    PngState write;
    write.out = &bytes;
    if (!encode_png(write, picture))
        throw PictureError(std::string("falha ao gravar PNG: ") + write.message);
    return bytes;
}

}  // namespace

PictureKind picture_kind(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Checks the three-byte JPEG start first, then the eight-byte PNG signature; a span shorter
    // than either is Unknown.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureKind::Jpeg;
    if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
        return PictureKind::Png;
    return PictureKind::Unknown;
}

std::vector<std::uint8_t> recompress_picture(std::span<const std::uint8_t> source, int proportion,
                                             std::uint64_t max_pixels) {
    // llabs on long long keeps INT_MIN from overflowing. For example, -75 gives quality 75, 0
    // gives 1 and 250 gives 100. The PNG path does not use the quality.
    const auto quality = static_cast<int>(
        std::clamp<long long>(std::llabs(static_cast<long long>(proportion)), 1, 100));
    switch (picture_kind(source)) {
        case PictureKind::Jpeg:
            return recompress_jpeg(source, quality, max_pixels);
        case PictureKind::Png:
            return recompress_png(source, max_pixels);
        case PictureKind::Unknown:
            break;
    }
    throw PictureError("arquivo não é JPEG nem PNG");
}

std::vector<std::uint8_t> recompress_file(const std::filesystem::path& source, int proportion,
                                          std::uint64_t max_pixels) {
    std::error_code ec;
    // The error_code overload reports a missing or unreadable file without throwing
    // filesystem_error.
    const auto size = std::filesystem::file_size(source, ec);
    if (ec)
        throw PictureError("não foi possível ler " + source.string() + ": " + ec.message());
    // 256u << 20 is 268,435,456 bytes; the size is checked before a buffer of that size is
    // allocated.
    if (size > kMaxFileBytes)
        throw PictureError("arquivo grande demais: " + std::to_string(size) + " bytes");
    std::ifstream in(source, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrinks after file_size makes the read fail, and that is reported.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw PictureError("não foi possível ler " + source.string());
    return recompress_picture(bytes, proportion, max_pixels);
}

void ComprimirImagem(int vProporcao, const std::filesystem::path& vCaminhoOrigem,
                     const std::filesystem::path& vCaminhoDestino, std::uint64_t max_pixels) {
    // Recompression runs before the destination is opened, so a failing source leaves an existing
    // destination untouched.
    const auto bytes = recompress_file(vCaminhoOrigem, vProporcao, max_pixels);
    std::ofstream out(vCaminhoDestino, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so a write failure shows in the stream state checked next.
    out.close();
    if (!out)
        throw PictureError("não foi possível gravar " + vCaminhoDestino.string());
}

}  // namespace dero::media
