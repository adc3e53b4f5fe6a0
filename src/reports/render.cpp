/*
 * Draws laid-out pages with cairo, either as a multi-page PDF or as one page in PNG, and returns
 * the encoded bytes. Both entry points first resolve the regular and bold faces of the requested
 * family through fontconfig, so a missing font throws before any drawing. Resolved faces, and
 * failures too, are cached for the life of the process. Each entry point scales its cairo context
 * so that one unit is a millimetre. A Painter then walks every page's elements in order, wrapping
 * and aligning text and decoding JPEG or PNG logos as it meets them.
 */
#include "reports/render.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "errors/error_kind.hpp"

namespace dero::reports {

namespace {

// Inner margins of a text box (the report engine's defaults): 2 px at the
// sides, 1 px at the top.
constexpr double kGapX = 2 * kMmPerPixel;
// With 96 dpi pixels the gaps come to about 0.53 mm at the sides and 0.26 mm at the top.
constexpr double kGapY = 1 * kMmPerPixel;
// About 2.835, which makes A4 roughly 595 by 842 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

[[noreturn]] void fail(const std::string& message) {
    throw Error(ErrorKind::Internal, message);
}

// ---- Faces ----

struct Face {
    // Null when resolution failed, in which case error says why.
    cairo_font_face_t* face = nullptr;  // kept for the process's life
    std::string error;
};

// Accepts fontconfig's best match only if it has exactly the requested family and a fitting
// weight, so that a substitute family is never used silently. Bold needs at least the bold weight,
// and regular must stay below demibold.
Face resolve_face(const std::string& family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    const std::string wanted = family + (bold ? " (negrito)" : "");
    if (!match)
        return {nullptr, "fonte " + wanted + " não encontrada"};
    FcChar8* found = nullptr;
    int weight = 0;
    FcPatternGetString(match, FC_FAMILY, 0, &found);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    const std::string found_family = found ? reinterpret_cast<const char*>(found) : "";
    const bool weight_ok = bold ? weight >= FC_WEIGHT_BOLD : weight < FC_WEIGHT_DEMIBOLD;
    if (found_family != family || !weight_ok) {
        FcPatternDestroy(match);
        return {nullptr, "fonte " + wanted + " não encontrada (o sistema daria \"" + found_family +
                             "\"; instale fonts-liberation)"};
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);  // the face holds its own reference
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return {nullptr, "fonte " + wanted + " não pôde ser aberta"};
    }
    return {face, ""};
}

// Resolves each family and weight pair once. The map keeps failures as well, so a missing font
// throws again on every later call without asking fontconfig again. The mutex guards the shared
// map against concurrent calls.
cairo_font_face_t* face_of(const std::string& family, bool bold) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, bool>, Face> faces;
    std::lock_guard lock(mutex);
    auto it = faces.find({family, bold});
    if (it == faces.end())
        it = faces.emplace(std::pair{family, bold}, resolve_face(family, bold)).first;
    if (!it->second.face)
        fail("Não foi possível gerar o relatório: " + it->second.error);
    return it->second.face;
}

// ---- Pictures ----

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

SurfacePtr no_surface() {
    return SurfacePtr(nullptr, cairo_surface_destroy);
}

// Checks only the leading signature bytes; the decoder decides whether the rest is readable.
bool is_jpeg(const std::vector<std::uint8_t>& b) {
    return b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool is_png(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() > sizeof kSignature &&
           std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

// The JPEG decoded for drawing, with its own bytes attached so that the PDF
// embeds them as they are.
SurfacePtr jpeg_surface(const std::vector<std::uint8_t>& bytes) {
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return no_surface();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    SurfacePtr surface = no_surface();
    // The header is read first so that the surface can be sized. Dimensions above 20000 pixels on
    // either side are refused before anything is allocated.
    if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                            &height, &subsampling, &colourspace) == 0 &&
        width > 0 && height > 0 && width <= 20000 && height <= 20000) {
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        // Cairo needs a flush before its pixel buffer is written directly, and mark_dirty
        // afterwards.
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        // Decodes straight into the surface's buffer, using cairo's row stride and four bytes per
        // pixel.
        if (!data || tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), data,
                                   width, stride, height, TJPF_BGRX, 0) != 0) {
            surface.reset();
        } else {
            cairo_surface_mark_dirty(surface.get());
            // The copy belongs to the surface from here on, and cairo calls the lambda to delete
            // it when it releases the mime data. This lets a PDF target embed the original JPEG
            // bytes instead of re-encoding the pixels.
            auto* copy = new std::vector<std::uint8_t>(bytes);
            cairo_surface_set_mime_data(
                surface.get(), CAIRO_MIME_TYPE_JPEG, copy->data(), copy->size(),
                [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, copy);
        }
    }
    tjDestroy(tj);
    return surface;
}

// Feeds the bytes to cairo's PNG reader through a callback. A request for more bytes than remain
// fails the read, and any failure yields a null surface.
SurfacePtr png_surface(const std::vector<std::uint8_t>& bytes) {
    struct Reader {
        const std::vector<std::uint8_t>& bytes;
        std::size_t at = 0;
    } reader{bytes};
    SurfacePtr surface(cairo_image_surface_create_from_png_stream(
                           [](void* closure, unsigned char* data, unsigned int length) {
                               auto* r = static_cast<Reader*>(closure);
                               if (r->bytes.size() - r->at < length)
                                   return CAIRO_STATUS_READ_ERROR;
                               std::memcpy(data, r->bytes.data() + r->at, length);
                               r->at += length;
                               return CAIRO_STATUS_SUCCESS;
                           },
                           &reader),
                       cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        surface.reset();
    return surface;
}

// ---- Drawing ----

class Painter {
  public:
    // Both faces are looked up in the initialiser list, so a missing face throws from the
    // constructor. With hinting off, glyph advances stay unrounded, so text measures the same at
    // every scale, in the PDF and in the PNG.
    Painter(cairo_t* cr, const RenderOptions& options)
        : cr_(cr),
          options_(options),
          regular_(face_of(options.family, false)),
          bold_(face_of(options.family, true)) {
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr_, fo);
        cairo_font_options_destroy(fo);
    }

    // Elements draw strictly in vector order, so later ones cover earlier ones.
    void page(const Page& page) {
        for (const auto& e : page.elements) {
            switch (e.kind) {
                case Element::Kind::Fill:
                    colour(e.colour);
                    cairo_rectangle(cr_, e.box.left, e.box.top, e.box.width, e.box.height);
                    cairo_fill(cr_);
                    break;
                case Element::Kind::Rule:
                    colour(e.colour);
                    cairo_set_line_width(cr_, e.rule_width);
                    cairo_move_to(cr_, e.box.left, e.box.top);
                    cairo_line_to(cr_, e.box.left + e.box.width, e.box.top);
                    cairo_stroke(cr_);
                    break;
                case Element::Kind::Text:
                    text(e);
                    break;
                case Element::Kind::Picture:
                    picture(e);
                    break;
            }
        }
    }

  private:
    void colour(Colour c) {
        cairo_set_source_rgb(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    }

    // Width in the current font and size, in millimetres because the context is scaled. It is used
    // for both wrapping and alignment.
    double advance(const std::string& s) {
        cairo_text_extents_t te;
        cairo_text_extents(cr_, s.c_str(), &te);
        return te.x_advance;
    }

    // Greedy wrapping on single spaces, within the box width minus both side gaps. Words join the
    // line while it still fits, and the first word of a line is kept even when it alone is too
    // wide. If "a b" fits but "a b c" does not, the lines are "a b" and "c". Running until i
    // equals the size handles the final word, and empty text gives one empty line.
    std::vector<std::string> lines_of(const Element& e) {
        if (!e.word_wrap)
            return {e.text};
        const double width = e.box.width - 2 * kGapX;
        std::vector<std::string> lines;
        std::string line;
        std::size_t i = 0;
        while (i <= e.text.size()) {
            std::size_t end = e.text.find(' ', i);
            if (end == std::string::npos)
                end = e.text.size();
            const std::string word = e.text.substr(i, end - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && advance(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = end + 1;
        }
        lines.push_back(line);
        return lines;
    }

    void text(const Element& e) {
        if (e.text.empty())
            return;
        cairo_save(cr_);
        cairo_rectangle(cr_, e.box.left, e.box.top, e.box.width, e.box.height);
        cairo_clip(cr_);
        cairo_set_font_face(cr_, e.bold ? bold_ : regular_);
        // Converts pixels to millimetres, so 11 px becomes about 2.91 mm.
        cairo_set_font_size(cr_, e.font_px * kMmPerPixel);
        cairo_font_extents_t fe;
        cairo_font_extents(cr_, &fe);
        const std::vector<std::string> lines = lines_of(e);
        const double block = fe.height * static_cast<double>(lines.size());
        // A centred block ignores the top gap. When it is taller than the box it starts above it,
        // and the clip trims the overflow.
        double top =
            e.centre_vertically ? e.box.top + (e.box.height - block) / 2 : e.box.top + kGapY;
        colour(e.colour);
        for (const auto& line : lines) {
            // Stops at the first line that starts at or below the box bottom. A line that starts
            // inside but runs past the bottom is clipped.
            if (top >= e.box.top + e.box.height)
                break;
            double x = e.box.left + kGapX;
            if (e.align != Align::Left) {
                const double w = advance(line);
                // Right alignment keeps the side gap, while centring uses the full box width.
                x = e.align == Align::Right ? e.box.left + e.box.width - kGapX - w
                                            : e.box.left + (e.box.width - w) / 2;
            }
            // The baseline is the line's top plus the font ascent.
            cairo_move_to(cr_, x, top + fe.ascent);
            cairo_show_text(cr_, line.c_str());
            top += fe.height;
        }
        cairo_restore(cr_);
    }

    void picture(const Element& e) {
        const auto& bytes = *e.picture;
        SurfacePtr image = is_jpeg(bytes)  ? jpeg_surface(bytes)
                           : is_png(bytes) ? png_surface(bytes)
                                           : no_surface();
        // A logo that cannot be read, or is in neither format, is reported through the optional
        // note callback and skipped. The rest of the page still renders.
        if (!image) {
            if (options_.note)
                options_.note("Logotipo ilegível (" + std::to_string(bytes.size()) +
                              " bytes): o relatório sai sem ele");
            return;
        }
        const double w = cairo_image_surface_get_width(image.get());
        const double h = cairo_image_surface_get_height(image.get());
        // Keeps the aspect ratio. A 700 by 150 pixel logo in the 35 by 15 mm box gets scale
        // min(0.05, 0.1) = 0.05 mm per pixel and draws 35 by 7.5 mm, with 3.75 mm above and below.
        const double scale = std::min(e.box.width / w, e.box.height / h);
        cairo_save(cr_);
        cairo_rectangle(cr_, e.box.left, e.box.top, e.box.width, e.box.height);
        cairo_clip(cr_);
        cairo_translate(cr_, e.box.left + (e.box.width - w * scale) / 2,
                        e.box.top + (e.box.height - h * scale) / 2);
        cairo_scale(cr_, scale, scale);
        cairo_set_source_surface(cr_, image.get(), 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    // A reference to the caller's options, so the Painter must not outlive them.
    const RenderOptions& options_;
    cairo_font_face_t* regular_;  // looked up once per document, not per text
    cairo_font_face_t* bold_;
};

// Turns any cairo failure into an Internal error carrying cairo's own message.
void check(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS)
        fail(std::string("Não foi possível gerar o relatório: ") + cairo_status_to_string(status));
}

// Write callback for cairo's streams: appends every chunk to the vector passed as the closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> render_pdf(const std::vector<Page>& pages, const RenderOptions& options) {
    // Both faces first, so that a missing one fails before anything is drawn.
    face_of(options.family, false);
    face_of(options.family, true);
    std::vector<std::uint8_t> out;
    SurfacePtr surface(cairo_pdf_surface_create_for_stream(append, &out, kPageWidth * kPointsPerMm,
                                                           kPageHeight * kPointsPerMm),
                       cairo_surface_destroy);
    // Cairo reports a failed creation through the surface status rather than a null pointer, hence
    // the check.
    check(cairo_surface_status(surface.get()));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR,
                                   options.author.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_SUBJECT,
                                   options.subject.c_str());
    // Author and subject are always set, even when empty; the title is set only when it is given.
    if (!options.title.empty())
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       options.title.c_str());
    cairo_t* cr = cairo_create(surface.get());
    // From here on, drawing units are millimetres.
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    Painter painter(cr, options);
    for (const auto& page : pages) {
        painter.page(page);
        cairo_show_page(cr);
    }
    // The status is read before the context is destroyed, since the context cannot be queried
    // afterwards.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    check(status);
    // Finishing writes the rest of the PDF through append, so out is complete only after this
    // call.
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()));
    return out;
}

std::vector<std::uint8_t> render_png(const Page& page, double dpi, const RenderOptions& options) {
    face_of(options.family, false);
    face_of(options.family, true);
    // Pixels per millimetre. At 96 dpi the page comes to 794 by 1123 pixels after rounding.
    const double per_mm = dpi / 25.4;
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kPageWidth * per_mm + 0.5),
                                   static_cast<int>(kPageHeight * per_mm + 0.5)),
        cairo_surface_destroy);
    check(cairo_surface_status(surface.get()));
    cairo_t* cr = cairo_create(surface.get());
    // Paints the page white before scaling, so the background is white rather than the surface's
    // initial zeroed pixels.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, per_mm, per_mm);
    // An image surface holds a single page, so no show_page call follows.
    Painter(cr, options).page(page);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    check(status);
    std::vector<std::uint8_t> out;
    // Encodes the pixels as PNG into out through append.
    check(cairo_surface_write_to_png_stream(surface.get(), append, &out));
    return out;
}

}  // namespace dero::reports
