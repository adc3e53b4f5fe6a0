/*
 * Tests render_pdf and render_png on pages from lay_out_quotation. The PDF must have its header,
 * trailer and metadata, embed both font faces as subsets with Unicode maps, and yield its text
 * again through read_pdf. The logo is drawn from JPEG or PNG bytes, and undecodable bytes are
 * reported through options.note instead of failing. Colours and clipping are checked by decoding
 * the PNG output with cairo and reading pixels. A font family that cannot be found must raise an
 * Internal Error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>

#include "demo/pictures.hpp"
#include "errors/error_kind.hpp"
#include "regional/regional.hpp"
#include "reports/quotation_layout.hpp"
#include "reports/render.hpp"
#include "support/pdf_reader.hpp"

namespace dero::reports {
namespace {

using ::dero::test::read_pdf;
using ::testing::Contains;
using ::testing::HasSubstr;

// The accented names make text extraction go through the fonts' Unicode maps. Each line totals 10,
// so 80 lines sum to R$ 800,00, apart from the header total of R$ 1.234,50.
Quotation sample(int lines) {
    Quotation q;
    q.header.cd_cotacao = 4711;
    q.header.nome_cliente = "João Conceição";
    q.header.valor_total_proposta = 1234.5;
    for (int i = 0; i < lines; ++i) {
        QuotationLine l;
        l.cd_produto = "P-" + std::to_string(i + 1);
        l.no_produto = "Ação número " + std::to_string(i + 1);
        l.vl_total_liquido = 10;
        q.lines.push_back(l);
    }
    return q;
}

const DateTime kPrinted{2026, 12, 13, 9, 5, 7, 0};

// Copies the raw bytes so the PDF can be searched as text.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A PNG's pixels, read back with cairo.
class Picture {
  public:
    // bytes_ and at_ are declared before surface_, so both are ready before the decoder starts
    // calling back. The callback converts to a function pointer because it captures nothing, and
    // it gets `this` as its closure argument. A short read returns an error, so truncated data
    // leaves surface_ in an error status that valid() reports.
    explicit Picture(const std::vector<std::uint8_t>& png) : bytes_(png) {
        surface_ = cairo_image_surface_create_from_png_stream(
            [](void* self, unsigned char* data, unsigned int length) {
                auto* p = static_cast<Picture*>(self);
                // Written as remaining bytes against length, so it cannot wrap, since at_ never
                // passes the size.
                if (p->bytes_.size() - p->at_ < length)
                    return CAIRO_STATUS_READ_ERROR;
                std::memcpy(data, p->bytes_.data() + p->at_, length);
                p->at_ += length;
                return CAIRO_STATUS_SUCCESS;
            },
            this);
    }
    ~Picture() { cairo_surface_destroy(surface_); }

    // The pixel at (x, y) mm for a picture of `dpi`.
    Colour at(double x, double y, double dpi) const {
        // Millimetres to pixels at 25.4 mm per inch, truncated to the pixel containing the point;
        // 30.5 mm at 96 dpi is pixel 115.
        const int px = static_cast<int>(x * dpi / 25.4);
        const int py = static_cast<int>(y * dpi / 25.4);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        std::uint32_t v;
        // Rows are addressed by stride, which can exceed width times 4. Cairo's ARGB32 word keeps
        // red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; alpha is dropped.
        std::memcpy(&v, data + py * stride + px * 4, 4);
        return Colour{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v)};
    }
    // The darkest pixel inside a box (the ink of its text).
    Colour ink(const Box& box, double dpi) const {
        // Samples one point per pixel step across the box and keeps the one with the lowest
        // channel sum. Starting from white means an empty box returns kWhite.
        Colour darkest = kWhite;
        for (double y = box.top; y < box.top + box.height; y += 25.4 / dpi)
            for (double x = box.left; x < box.left + box.width; x += 25.4 / dpi) {
                const Colour c = at(x, y, dpi);
                if (c.red + c.green + c.blue < darkest.red + darkest.green + darkest.blue)
                    darkest = c;
            }
        return darkest;
    }
    bool valid() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }

  private:
    // The PNG's own copy, read by the decoder from at_ onward.
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    cairo_surface_t* surface_ = nullptr;
};

class Render : public ::testing::Test {
  protected:
    void SetUp() override { regional::set_current({}); }
};

TEST_F(Render, PdfDocument) {
    const Quotation q = sample(80);
    const auto pages = lay_out_quotation(q, kPrinted);
    const auto pdf = render_pdf(pages);
    const std::string text = as_text(pdf);
    // A PDF must start with the version marker and end with "%%EOF" and a newline.
    EXPECT_EQ(text.rfind("%PDF-1.", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
    auto has = [&text](const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has("/Author (FastReport)"));
    EXPECT_TRUE(has("/Subject (FastReport PDF export)"));
    EXPECT_FALSE(has("/Encrypt"));
    EXPECT_FALSE(has("/Outlines"));
    // Both faces embedded as subsets (a tag before the name), with their
    // Unicode maps so that text can be extracted.
    EXPECT_TRUE(has("+LiberationSans\n"));
    EXPECT_TRUE(has("+LiberationSans-Bold\n"));
    EXPECT_TRUE(has("/FontFile2"));
    EXPECT_TRUE(has("/ToUnicode"));

    // read_pdf gives the page count and the strings extracted from the content. 80 lines take two
    // pages.
    const auto contents = read_pdf(pdf);
    EXPECT_EQ(contents.pages, 2);
    for (const char* expected :
         {"RELATÓRIO DE COTAÇÃO", "Cotação", "João Conceição", "Ação número 80", "R$ 1.234,50",
          "R$ 800,00", "Página 1", "Página 2", "13/12/2026 09:05:07", "Total de ICMS de subst."})
        EXPECT_THAT(contents.texts, Contains(expected));
}

TEST_F(Render, Logo) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> logo;
        bool drawn;
    };
    const auto jpeg = demo::make_jpeg(120, 50, 3);
    // Two inputs that cannot be decoded: bytes with a GIF signature, and the JPEG cut to 20 bytes.
    Case cases[] = {
        {"JPEG", jpeg, true},
        {"PNG", demo::make_png(60, 60, 5), true},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, false},
        {"a truncated JPEG", {jpeg.begin(), jpeg.begin() + 20}, false},
    };
    for (auto& c : cases) {
        Quotation q = sample(1);
        q.header.logotipo = c.logo;
        const auto pages = lay_out_quotation(q, kPrinted);
        std::vector<std::string> notes;
        RenderOptions options;
        // Collects every note; a failed logo must add one note per render, so two here.
        options.note = [&notes](std::string_view n) { notes.emplace_back(n); };
        const auto pdf = render_pdf(pages, options);
        const Picture png(render_png(pages[0], 96, options));
        ASSERT_TRUE(png.valid());
        // The logo box: 3 mm, 2 mm into the title band, 35 x 15 mm.
        const Colour middle = png.at(13.0 + 17.5, 12.0 + 7.5, 96);
        EXPECT_EQ(middle != kWhite, c.drawn) << c.what;
        EXPECT_EQ(notes.size(), c.drawn ? 0u : 2u) << c.what;  // the PDF and the PNG
        if (std::string(c.what) == "JPEG") {
            // Embedded as it is.
            const std::string text = as_text(pdf);
            EXPECT_NE(text.find(std::string(jpeg.begin(), jpeg.end())), std::string::npos);
            EXPECT_THAT(text, HasSubstr("/DCTDecode"));
        }
    }
}

TEST_F(Render, Colours) {
    const auto pages = lay_out_quotation(sample(1), kPrinted);
    const double dpi = 150;
    const Picture png(render_png(pages[0], dpi));
    ASSERT_TRUE(png.valid());
    // The title bar, left of its centred text.
    EXPECT_EQ(png.at(15.0, 30.5, dpi), kGrey);
    // Captions maroon, values black.
    const Colour caption = png.ink(Box{11.0, 33.3, 11.0, 4.0}, dpi);  // "Cliente:"
    // Thresholds rather than equality, since even the darkest antialiased pixel may blend with the
    // background.
    EXPECT_GT(caption.red, 90);
    EXPECT_LT(caption.green, 30);
    EXPECT_LT(caption.blue, 30);
    const Colour value = png.ink(Box{21.5, 33.3, 79.7, 4.0}, dpi);  // the customer
    EXPECT_LT(value.red + value.green + value.blue, 90);
    // White text on the bar.
    const Colour bar_text = png.ink(Box{10.0, 28.0, 190.0, 5.0}, dpi);
    // White text on grey adds nothing darker, so the darkest pixel in the band is the grey itself.
    EXPECT_EQ(bar_text, kGrey);  // nothing darker than the bar
}

TEST_F(Render, TextStaysInItsBox) {
    Quotation q = sample(1);
    // Two hundred 'W's, far wider than the description box.
    q.lines[0].no_produto = std::string(200, 'W');  // far wider than its 76.7 mm
    const auto pages = lay_out_quotation(q, kPrinted);
    const double dpi = 150;
    const Picture png(render_png(pages[0], dpi));
    // Right of the description's box (59 + 76.7 mm from the band) up to the
    // quantity's text nothing is drawn.
    EXPECT_EQ(png.ink(Box{10.0 + 59.0 + 76.7 + 0.2, 55.6, 1.0, 4.0}, dpi), kWhite);
}

TEST_F(Render, MissingFaceFailsTheDocument) {
    const auto pages = lay_out_quotation(sample(1), kPrinted);
    RenderOptions options;
    // A family that cannot be found must fail the render with an Internal Error naming it, not
    // fall back to a substitute face.
    options.family = "Fonte Que Não Existe";
    try {
        render_pdf(pages, options);
        FAIL() << "rendered with a substitute face";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Internal);
        EXPECT_THAT(e.what(), HasSubstr("Fonte Que Não Existe"));
    }
}

}  // namespace
}  // namespace dero::reports
