/*
 * Turns a Quotation into pages of positioned elements for the renderer. lay_out_quotation walks
 * down each page with a running y in millimetres and gives every band function its top. A Band
 * shifts band-relative coordinates by the left margin and that top, then appends elements to the
 * page. The title and column captions open the first page, and product lines follow until the next
 * one would cross the printable bottom, where a new page starts with captions again. The totals
 * follow the last line, and footers are added to every page once all pages exist.
 */
#include "reports/quotation_layout.hpp"

#include <optional>
#include <string>

#include "regional/regional.hpp"

namespace dero::reports {

namespace {

// Footers start here: 297 - 10 - 7 = 280 mm, so a footer ends at 287 mm and the 10 mm bottom
// margin stays clear. No band body may pass this line.
constexpr double kPrintableBottom = kPageHeight - kMargin - kPageFooterHeight;

// Absent amounts print as empty boxes. Present ones carry the currency symbol, so 1234.5 prints as
// "R$ 1.234,50" under the default settings.
std::string money(const std::optional<double>& value) {
    return value ? regional::format_currency(*value) : std::string();
}

std::string quantity(const std::optional<double>& value) {
    return value ? regional::format_number(*value) : std::string();
}

// Adds a band's elements at its place on the page: positions are given
// relative to the band's top left corner.
class Band {
  public:
    // Holds a reference to the page, so a Band must not outlive it. The top is absolute on the
    // page, in mm.
    Band(Page& page, double top) : page_(page), top_(top) {}

    // Returns the element just pushed so that callers can set its alignment or style. The
    // reference is valid only until the next element is added to the same page, because push_back
    // may reallocate.
    Element& text(double left, double top, double width, double height, std::string text,
                  double px = 11) {
        Element e;
        e.kind = Element::Kind::Text;
        e.box = at(left, top, width, height);
        e.text = std::move(text);
        e.font_px = px;
        page_.elements.push_back(std::move(e));
        return page_.elements.back();
    }
    Element& label(double left, double top, double width, double height, std::string caption,
                   double px = 11) {
        Element& e = text(left, top, width, height, std::move(caption), px);
        e.colour = kMaroon;
        return e;
    }
    void fill(double left, double top, double width, double height, Colour colour) {
        Element e;
        e.kind = Element::Kind::Fill;
        e.box = at(left, top, width, height);
        e.colour = colour;
        page_.elements.push_back(std::move(e));
    }
    // A rule spans the whole 190 mm band. Its thickness is given in pixels, so 1 px is about 0.26
    // mm and 2 px about 0.53 mm.
    void rule(double top, double width_px) {
        Element e;
        e.kind = Element::Kind::Rule;
        e.box = at(0, top, kBandWidth, 0);
        e.rule_width = width_px * kMmPerPixel;
        page_.elements.push_back(std::move(e));
    }
    void picture(double left, double top, double width, double height,
                 const std::vector<std::uint8_t>& bytes) {
        Element e;
        e.kind = Element::Kind::Picture;
        e.box = at(left, top, width, height);
        // Only the address is stored, so the bytes must stay alive until the page is rendered.
        e.picture = &bytes;
        page_.elements.push_back(std::move(e));
    }

  private:
    // The only horizontal offset is the left margin, so a band x of 0 lands at 10 mm on the page.
    Box at(double left, double top, double width, double height) const {
        return Box{kMargin + left, top_ + top, width, height};
    }

    Page& page_;
    double top_;
};

void title_band(Page& page, double top, const QuotationHeader& h) {
    Band b(page, top);
    // Without a logo no picture element is added, so the renderer never receives an empty picture.
    if (!h.logotipo.empty())
        b.picture(3.0, 2.0, 35.0, 15.0, h.logotipo);
    b.text(44.0, 2.0, 94.7, 4.0, h.nome_empresa);
    b.text(44.0, 7.0, 94.7, 4.0, h.endereco_empresa);
    b.text(44.0, 12.0, 94.7, 4.0, h.dados_empresa);
    b.label(142.0, 0.0, 46.0, 5.0, "Cotação", 13).align = Align::Centre;
    Element& number = b.text(142.0, 5.3, 45.7, 6.0, std::to_string(h.cd_cotacao), 13);
    number.align = Align::Centre;
    // The number stays on one line, and a long number is clipped at the box edge instead of
    // wrapping.
    number.word_wrap = false;
    b.text(142.0, 12.0, 45.7, 4.0, h.dt_cotacao ? regional::format_date_time(*h.dt_cotacao) : "")
        .align = Align::Centre;

    // The grey bar is filled first and the white caption drawn over it, since elements draw in
    // order.
    b.fill(0.0, 18.0, kBandWidth, 5.0, kGrey);
    Element& bar = b.text(0.0, 18.0, kBandWidth, 5.0, "RELATÓRIO DE COTAÇÃO");
    bar.bold = true;
    bar.colour = kWhite;
    bar.align = Align::Centre;
    bar.centre_vertically = true;

    // The value member is a reference into the header, so the strings are not copied. That
    // reference is valid because the array lives only during this call.
    struct Field {
        double top, label_left, value_left, label_width, value_width;
        const char* caption;
        const std::string& value;
    };
    const Field fields[] = {
        {23.3, 1.0, 11.5, 11.0, 79.7, "Cliente:", h.nome_cliente},
        {23.3, 92.8, 102.4, 10.0, 35.7, "RG/IE:", h.rg},
        {23.3, 141.0, 156.0, 16.0, 32.7, "CPF/CNPJ:", h.cpf},
        {28.3, 1.0, 14.7, 14.0, 51.7, "Endereço:", h.ds_endereco},
        {28.3, 67.6, 79.1, 12.0, 11.7, "Número:", h.nr_endereco},
        {28.3, 92.8, 101.9, 10.0, 36.7, "Bairro:", h.bairro},
        {28.3, 141.0, 151.2, 11.0, 25.7, "Cidade:", h.cidade},
        {28.3, 178.3, 184.4, 6.0, 4.7, "UF:", h.estado},
        {33.3, 1.0, 11.1, 10.0, 79.7, "E-mail:", h.email},
        {33.3, 92.8, 105.7, 13.0, 32.7, "Telefone:", h.telefone},
        {33.3, 141.0, 151.7, 11.0, 37.7, "Celular:", h.celular},
    };
    for (const auto& f : fields) {
        b.label(f.label_left, f.top, f.label_width, 4.0, f.caption);
        b.text(f.value_left, f.top, f.value_width, 4.0, f.value);
    }
}

void page_header_band(Page& page, double top) {
    Band b(page, top);
    // The rules at 0.3 and 6.1 mm frame the captions within the 8.1 mm page-header height.
    b.rule(0.3, 1);
    struct Caption {
        double left, width;
        const char* text;
    };
    const Caption captions[] = {
        {1.0, 28.0, "Produto"}, {30.0, 28.0, "Prod. Original"}, {59.0, 78.0, "Descrição"},
        {138.0, 13.0, "Qtde"},  {152.0, 20.0, "Vl. Unitário"},  {173.5, 16.5, "Vl. Total"},
    };
    for (const auto& c : captions)
        b.label(c.left, 2.0, c.width, 4.0, c.text, 12);
    b.rule(6.1, 1);
}

void line_band(Page& page, double top, const QuotationLine& line) {
    Band b(page, top);
    auto value = [&b](double left, double width, std::string text, Align align) {
        Element& e = b.text(left, 0.2, width, 4.0, std::move(text));
        e.align = align;
        e.word_wrap = false;
    };
    value(1.0, 24.7, line.cd_produto, Align::Left);
    value(30.0, 26.7, line.cd_produto_original, Align::Left);
    value(59.0, 76.7, line.no_produto, Align::Left);
    value(137.0, 11.7, quantity(line.quantidade), Align::Centre);
    value(150.0, 17.7, money(line.vl_unitario_acres), Align::Right);
    value(170.0, 19.7, money(line.vl_total_liquido), Align::Right);
}

void totals_band(Page& page, double top, const Quotation& q) {
    // Sums every line of the quotation, not only those on this page, and counts absent values as
    // zero. Freight, discount and the grand total come from the header instead.
    double total = 0, ipi = 0, icms_sub = 0;  // over the printed lines
    for (const auto& line : q.lines) {
        total += line.vl_total_liquido.value_or(0);
        ipi += line.vl_ipi.value_or(0);
        icms_sub += line.vl_icms_sub.value_or(0);
    }
    Band b(page, top);
    struct Row {
        double top, label_left, label_width;
        const char* caption;
        std::string value;
    };
    const Row rows[] = {
        {1.0, 146.0, 22.0, "Valor total:", money(total)},
        {6.2, 146.0, 22.0, "Valor frete:", money(q.header.vl_frete)},
        {11.7, 146.0, 22.0, "Descontos:", money(q.header.vl_total_desconto)},
        {17.0, 146.0, 22.0, "Total de IPI:", money(ipi)},
        {22.0, 135.0, 33.0, "Total de ICMS de subst.", money(icms_sub)},
        {28.2, 146.0, 22.0, "Total geral:", money(q.header.valor_total_proposta)},
    };
    for (const auto& r : rows) {
        b.label(r.label_left, r.top, r.label_width, 5.0, r.caption).align = Align::Right;
        b.text(170.0, r.top, 19.7, 5.0, r.value).align = Align::Right;
    }
    b.label(8.0, 6.2, 30.0, 5.0, "Forma de pagamento:").align = Align::Right;
    b.text(38.5, 6.2, 49.0, 5.0, q.header.descricao);
    b.label(8.0, 11.0, 30.0, 5.0, "Tipo de pagamento:").align = Align::Right;
    b.text(38.5, 11.0, 49.0, 5.0, q.header.ds_tipo_pagto);
}

// The footer sits at the fixed printable bottom rather than at the running y, so it lands in the
// same place on every page.
void page_footer_band(Page& page, int number, const DateTime& printed_at) {
    Band b(page, kPrintableBottom);
    b.rule(0.0, 2);
    b.text(0.0, 1.0, 80.0, 5.0,
           regional::format_date(printed_at) + " " + regional::format_time(printed_at));
    b.text(170.0, 1.0, 20.0, 5.0, "Página " + std::to_string(number)).align = Align::Right;
}

}  // namespace

// Always returns at least one page, even with no lines, because the title, captions and totals
// always print.
std::vector<Page> lay_out_quotation(const Quotation& q, const DateTime& printed_at) {
    std::vector<Page> pages(1);
    double y = kMargin;
    title_band(pages.back(), y, q.header);
    y += kTitleHeight;
    page_header_band(pages.back(), y);
    y += kPageHeaderHeight;
    auto next_page = [&] {
        pages.emplace_back();
        y = kMargin;
        page_header_band(pages.back(), y);
        y += kPageHeaderHeight;
    };
    for (const auto& line : q.lines) {
        // The 1e-9 slack lets a band that ends exactly on the bottom stay despite rounding in the
        // running sum. The first page starts lines at 10 + 37.3 + 8.1 = 55.4 mm and fits 53 of
        // them, ending at 278.0 mm. Later pages start at 18.1 mm and fit 62.
        if (y + kLineHeight > kPrintableBottom + 1e-9)
            next_page();
        line_band(pages.back(), y, line);
        y += kLineHeight;
    }
    // The totals band moves whole. It stays on the current page only if y is at most 280 - 33.2 =
    // 246.8 mm; otherwise a fresh page with captions takes it.
    if (y + kTotalsHeight > kPrintableBottom + 1e-9)
        next_page();
    totals_band(pages.back(), y, q);
    // Footers are appended after every page exists, so each one is the last element of its page in
    // drawing order. Page numbers start at 1.
    for (std::size_t i = 0; i < pages.size(); ++i)
        page_footer_band(pages[i], static_cast<int>(i + 1), printed_at);
    return pages;
}

}  // namespace dero::reports
