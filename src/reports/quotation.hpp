#pragma once

// What the quotation report prints: the header row (quotation, customer,
// address, payment, company) and the product lines in sequence order. Empty
// texts and absent numbers print as empty boxes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "regional/date_time.hpp"

namespace dero::reports {

struct QuotationHeader {
    std::int64_t cd_cotacao = 0;
    std::optional<DateTime> dt_cotacao;
    std::string descricao;      // payment form
    std::string ds_tipo_pagto;  // payment type
    std::string nome_cliente, rg, cpf, email, telefone, celular;
    std::string ds_endereco, nr_endereco, bairro, cidade, estado;
    std::string nome_empresa, endereco_empresa, dados_empresa;
    std::vector<std::uint8_t> logotipo;  // JPEG or PNG; empty when there is none
    std::optional<double> vl_frete;
    std::optional<double> vl_total_desconto;
    std::optional<double> valor_total_proposta;
};

struct QuotationLine {
    std::string cd_produto, cd_produto_original, no_produto;
    std::optional<double> quantidade;
    std::optional<double> vl_unitario_acres;
    std::optional<double> vl_total_liquido;
    std::optional<double> vl_ipi;
    std::optional<double> vl_icms_sub;
};

struct Quotation {
    QuotationHeader header;
    std::vector<QuotationLine> lines;
};

}  // namespace dero::reports
