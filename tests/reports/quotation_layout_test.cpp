/*
 * Tests lay_out_quotation, which turns a Quotation header, its lines and a print time into Pages
 * of positioned Text, Fill and Rule elements measured in millimetres. Boxes, colours, alignment,
 * font size and wrapping are checked element by element. Other tests cover how empty and negative
 * amounts print, and how lines split across pages with the totals block kept whole. Amounts and
 * dates go through the shared regional settings, which the fixture resets to defaults.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "regional/regional.hpp"
#include "reports/quotation_layout.hpp"

namespace dero::reports {
namespace {

using ::testing::Contains;

Quotation sample(int lines) {
    Quotation q;
    auto& h = q.header;
    h.cd_cotacao = 4711;
    h.dt_cotacao = DateTime::date(2026, 3, 5);
    h.nome_cliente = "Maria da Silva";
    h.cidade = "São Paulo";
    h.descricao = "30/60 dias";
    h.ds_tipo_pagto = "Boleto";
    h.vl_frete = 12.5;
    h.valor_total_proposta = 1234567.891;
    for (int i = 0; i < lines; ++i) {
        QuotationLine l;
        l.cd_produto = "P-" + std::to_string(i + 1);
        l.no_produto = "Produto " + std::to_string(i + 1);
        l.quantidade = 1.5;
        l.vl_unitario_acres = 10;
        l.vl_total_liquido = 15;
        l.vl_ipi = 0.25;
        q.lines.push_back(l);
    }
    return q;
}

// Printed in each page footer as "13/12/2026 09:05:07".
const DateTime kPrinted{2026, 12, 13, 9, 5, 7, 0};

// Text elements only, in page order; fills and rules are skipped.
std::vector<std::string> texts(const Page& page) {
    std::vector<std::string> out;
    for (const auto& e : page.elements)
        if (e.kind == Element::Kind::Text)
            out.push_back(e.text);
    return out;
}

// Returns the first Text element with exactly this text, or nullptr; later duplicates are never
// reached.
const Element* find_text(const Page& page, const std::string& text) {
    for (const auto& e : page.elements)
        if (e.kind == Element::Kind::Text && e.text == text)
            return &e;
    return nullptr;
}

class QuotationLayout : public ::testing::Test {
  protected:
    void SetUp() override { regional::set_current({}); }
    void TearDown() override { regional::set_current({}); }
};

TEST_F(QuotationLayout, ElementsAtTheirPlaceOnThePage) {
    const Quotation q = sample(1);
    // One line leaves room for the totals, so everything lands on one page.
    const auto pages = lay_out_quotation(q, kPrinted);
    ASSERT_EQ(pages.size(), 1u);
    // Page coordinates: 10 mm margins; title band at 10, captions at 47.3,
    // the line at 55.4, the totals at 59.6, the page footer at 280.
    struct Case {
        const char* text;
        Box box;
        Colour colour;
        Align align;
        double px;
    };
    // Each box is {left, top, width, height} in mm. "R$ 15,00" is both the line total and the
    // one-line sum, and find_text returns the first, the line's box at 55.6.
    const Case cases[] = {
        {"Cotação", {152.0, 10.0, 46.0, 5.0}, kMaroon, Align::Centre, 13},
        {"4711", {152.0, 15.3, 45.7, 6.0}, kBlack, Align::Centre, 13},
        {"05/03/2026", {152.0, 22.0, 45.7, 4.0}, kBlack, Align::Centre, 11},
        {"RELATÓRIO DE COTAÇÃO", {10.0, 28.0, 190.0, 5.0}, kWhite, Align::Centre, 11},
        {"Cliente:", {11.0, 33.3, 11.0, 4.0}, kMaroon, Align::Left, 11},
        {"Maria da Silva", {21.5, 33.3, 79.7, 4.0}, kBlack, Align::Left, 11},
        {"Cidade:", {151.0, 38.3, 11.0, 4.0}, kMaroon, Align::Left, 11},
        {"São Paulo", {161.2, 38.3, 25.7, 4.0}, kBlack, Align::Left, 11},
        {"Celular:", {151.0, 43.3, 11.0, 4.0}, kMaroon, Align::Left, 11},
        {"Produto", {11.0, 49.3, 28.0, 4.0}, kMaroon, Align::Left, 12},
        {"Vl. Total", {183.5, 49.3, 16.5, 4.0}, kMaroon, Align::Left, 12},
        {"P-1", {11.0, 55.6, 24.7, 4.0}, kBlack, Align::Left, 11},
        {"1,5", {147.0, 55.6, 11.7, 4.0}, kBlack, Align::Centre, 11},
        {"R$ 10,00", {160.0, 55.6, 17.7, 4.0}, kBlack, Align::Right, 11},
        {"Valor total:", {156.0, 60.6, 22.0, 5.0}, kMaroon, Align::Right, 11},
        {"R$ 15,00", {180.0, 55.6, 19.7, 4.0}, kBlack, Align::Right, 11},
        {"Total de ICMS de subst.", {145.0, 81.6, 33.0, 5.0}, kMaroon, Align::Right, 11},
        {"R$ 1.234.567,89", {180.0, 87.8, 19.7, 5.0}, kBlack, Align::Right, 11},
        {"Forma de pagamento:", {18.0, 65.8, 30.0, 5.0}, kMaroon, Align::Right, 11},
        {"Boleto", {48.5, 70.6, 49.0, 5.0}, kBlack, Align::Left, 11},
        {"13/12/2026 09:05:07", {10.0, 281.0, 80.0, 5.0}, kBlack, Align::Left, 11},
        {"Página 1", {180.0, 281.0, 20.0, 5.0}, kBlack, Align::Right, 11},
    };
    for (const auto& c : cases) {
        const Element* e = find_text(pages[0], c.text);
        ASSERT_NE(e, nullptr) << c.text;
        // Coordinates are sums of doubles, so they are compared within 1e-6; the font size is
        // compared exactly.
        EXPECT_NEAR(e->box.left, c.box.left, 1e-6) << c.text;
        EXPECT_NEAR(e->box.top, c.box.top, 1e-6) << c.text;
        EXPECT_NEAR(e->box.width, c.box.width, 1e-6) << c.text;
        EXPECT_NEAR(e->box.height, c.box.height, 1e-6) << c.text;
        EXPECT_EQ(e->colour, c.colour) << c.text;
        EXPECT_EQ(e->align, c.align) << c.text;
        EXPECT_EQ(e->font_px, c.px) << c.text;
    }
    const Element* bar = find_text(pages[0], "RELATÓRIO DE COTAÇÃO");
    // The band's white title is bold and centred vertically. The quotation number and product
    // names do not wrap.
    EXPECT_TRUE(bar->bold);
    EXPECT_TRUE(bar->centre_vertically);
    EXPECT_FALSE(find_text(pages[0], "4711")->word_wrap);
    EXPECT_FALSE(find_text(pages[0], "Produto 1")->word_wrap);
    // The grey bar lies under its text; rules under the captions and above the page footer.
    std::vector<Box> fills, rules;
    // Every fill must be grey; rules are collected to check their heights.
    for (const auto& e : pages[0].elements) {
        if (e.kind == Element::Kind::Fill) {
            fills.push_back(e.box);
            EXPECT_EQ(e.colour, kGrey);
        }
        if (e.kind == Element::Kind::Rule)
            rules.push_back(e.box);
    }
    // Exactly one fill, the title band, with the same box as its white text.
    EXPECT_THAT(fills, ::testing::ElementsAre(Box{10.0, 28.0, 190.0, 5.0}));
    // One rule above the caption row (captions start at 49.3), one below it (they end at 53.3),
    // and one at the footer line.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_NEAR(rules[0].top, 47.6, 1e-6);
    EXPECT_NEAR(rules[1].top, 53.4, 1e-6);
    EXPECT_NEAR(rules[2].top, 280.0, 1e-6);
}

TEST_F(QuotationLayout, AmountsAndEmptyValues) {
    Quotation q = sample(0);
    q.header.vl_frete.reset();
    q.header.valor_total_proposta = -5;
    QuotationLine l;
    l.cd_produto = "X";
    l.vl_total_liquido = -2.5;  // a line with nothing else
    // With no lines, the line sums have nothing to add.
    auto pages = lay_out_quotation(q, kPrinted);
    // No lines: the sums (total, IPI, ICMS substitution) print zero; an
    // absent freight prints nothing.
    const auto t = texts(pages[0]);
    // The total, IPI and ICMS substitution sums each print as zero money.
    EXPECT_EQ(std::count(t.begin(), t.end(), "R$ 0,00"), 3);
    EXPECT_THAT(texts(pages[0]), Contains("-R$ 5,00"));
    // Relies on each value element directly following its caption. An absent freight prints empty
    // text rather than R$ 0,00.
    const auto freight = std::find_if(pages[0].elements.begin(), pages[0].elements.end(),
                                      [](const Element& e) { return e.text == "Valor frete:"; });
    ASSERT_NE(freight, pages[0].elements.end());
    EXPECT_EQ(std::next(freight)->text, "");

    // The added line sets only its net total, so that total and the sum both show -R$ 2,50. The
    // line's unset amounts add no "R$ 0,00", leaving only the IPI and ICMS sums.
    q.lines.push_back(l);
    pages = lay_out_quotation(q, kPrinted);
    const auto with_line = texts(pages[0]);
    EXPECT_EQ(std::count(with_line.begin(), with_line.end(), "-R$ 2,50"), 2);  // line and sum
    EXPECT_EQ(std::count(with_line.begin(), with_line.end(), "R$ 0,00"), 2);   // IPI, ICMS
}

TEST_F(QuotationLayout, Pagination) {
    struct Case {
        int lines;
        std::vector<int> lines_per_page;
        std::size_t totals_page;
    };
    // Lines are 4.2 mm apart from 55.4, and the totals block needs 33.2 mm above 280. 45 lines end
    // at 244.4, and 244.4 + 33.2 = 277.6 fits. 46 end at 248.6, which would reach 281.8, so the
    // totals move. 53 end at 278.0, filling page one. 200 lines split as 53 + 62 + 62, with 23 on
    // the fourth page beside the totals.
    const Case cases[] = {
        {20, {20}, 0},
        {45, {45}, 0},  // the last that leaves room for the totals (244.4 + 33.2 <= 280)
        {46, {46}, 1},  // the totals move whole to a page of their own
        {53, {53}, 1},  // a full first page
        {54, {53, 1}, 1},
        {80, {53, 27}, 1},
        {200, {53, 62, 62, 23}, 3},  // 62 lines on the pages after the first
    };
    for (const auto& c : cases) {
        const auto pages = lay_out_quotation(sample(c.lines), kPrinted);
        SCOPED_TRACE(c.lines);
        ASSERT_GE(pages.size(), c.lines_per_page.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto t = texts(pages[p]);
            int count = 0;
            for (const auto& s : t)
                count += s.rfind("P-", 0) == 0;
            // Every page repeats the caption row and its own page number. Only the first has the
            // title band, and only the totals page has "Total geral:".
            EXPECT_EQ(count, p < c.lines_per_page.size() ? c.lines_per_page[p] : 0) << p;
            EXPECT_THAT(t, Contains("Produto")) << p;
            EXPECT_THAT(t, Contains("Página " + std::to_string(p + 1))) << p;
            EXPECT_EQ(find_text(pages[p], "RELATÓRIO DE COTAÇÃO") != nullptr, p == 0) << p;
            EXPECT_EQ(find_text(pages[p], "Total geral:") != nullptr, p == c.totals_page) << p;
        }
        // No page follows the one holding the totals.
        EXPECT_EQ(pages.size(), c.totals_page + 1);
    }
}

}  // namespace
}  // namespace dero::reports
