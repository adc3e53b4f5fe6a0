// Reference data: companies, stock locations, units, groups, statuses,
// payment forms and types, services, classifications, accounting periods and
// the picture files.

#include <filesystem>

#include "generator_context.hpp"
#include "pictures.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
// Default-constructed Value used for empty columns in this file.
const V null;

// Creates the folder if needed and writes 16 pictures. Numbers 5, 10 and 15 are 96x72 PNGs (10
// with ".png", the others with ".PNG"); the rest are 160x120 JPEGs. Seed plus i gives each file
// its own stripes, and the same seed reproduces them.
void make_pictures(Context& ctx) {
    const auto folder = ctx.options.picture_folder;
    std::filesystem::create_directories(folder);
    // A small pool the products, groups and menu share: JPEG mostly, some PNG
    // (one with a lower-case extension, as the lists must accept).
    for (int i = 1; i <= 16; ++i) {
        std::filesystem::path file;
        if (i % 5 == 0) {
            file = folder / ("produto_" + std::to_string(i) + (i == 10 ? ".png" : ".PNG"));
            write_file(file, make_png(96, 72, static_cast<std::uint32_t>(ctx.options.seed + i)));
        } else {
            file = folder / ("produto_" + std::to_string(i) + ".jpg");
            write_file(file, make_jpeg(160, 120, static_cast<std::uint32_t>(ctx.options.seed + i)));
        }
        // Paths are stored in creation order, so ctx.pictures[k] is produto_(k+1).
        ctx.pictures.push_back(file.string());
    }
}

}  // namespace

void make_reference_data(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    // Must run before GRUPO, which indexes ctx.pictures.
    make_pictures(ctx);

    Table empresa(
        c, ctx.counts, "EMPRESA",
        {"ID", "NOME_EMPRESA", "ENDERECO_EMPRESA", "BAIRRO_EMPRESA", "CIDADE_EMPRESA",
         "ESTADO_EMPRESA", "TELEFONE_EMPRESA", "CGC_EMPRESA", "CD_FORNECEDOR", "LOGOTIPO"});
    // Company 1 stores a generated PNG logo inline; company 2 has none. Supplier codes 1 and 2
    // always exist because make_people creates at least ten suppliers.
    empresa.row({1, "DERO Comércio Ltda", "Av. Paulista, 1000", "Bela Vista", "São Paulo", "SP",
                 "(11) 3333-4444", "12.345.678/0001-90", 1, V(make_png(120, 50, 7))});
    empresa.row({2, "DERO Filial Campinas", "Rua Barão de Jaguara, 200", "Centro", "Campinas", "SP",
                 "(19) 3222-1111", "12.345.678/0002-71", 2, null});
    ctx.done("EMPRESA");

    // Locations 1 and 2 belong to company 1 and are the two that every operator receives; location
    // 3 belongs to company 2.
    Table estoque(c, ctx.counts, "ESTOQUE", {"CD_ESTOQUE", "DESCRICAO", "ID"});
    estoque.row({1, "Depósito central", 1});
    estoque.row({2, "Loja matriz", 1});
    estoque.row({3, "Depósito Campinas", 2});
    ctx.done("ESTOQUE");

    Table unidades(c, ctx.counts, "UNIDADES", {"CD_UNIDADE", "DS_UNIDADE"});
    for (auto [code, name] : {std::pair{"UN", "Unidade"},
                              {"CX", "Caixa"},
                              {"KG", "Quilograma"},
                              {"LT", "Litro"},
                              {"MT", "Metro"},
                              {"PC", "Peça"}}) {
        unidades.row({code, name});
    }
    ctx.done("UNIDADES");

    // Groups 1-8 are the sales catalogue, 9-12 the restaurant menu.
    Table grupo(c, ctx.counts, "GRUPO",
                {"CD_GRUPO", "DS_GRUPO", "AO_MOBILE_RESTAURANTE", "AO_ATIVO", "CAMINHO_IMAGEM"});
    const char* groups[] = {"Ferramentas", "Elétrica",   "Hidráulica", "Pintura",
                            "Fixação",     "Jardinagem", "Limpeza",    "Escritório",
                            "Pratos",      "Bebidas",    "Sobremesas", "Porções"};
    // Groups 9-12 are the restaurant; group 12 is inactive and group 11 has no picture. Group g
    // uses ctx.pictures[g], so group 9 gets produto_10.png, the lower-case PNG. This needs at
    // least 13 pictures, and 16 are made.
    for (int g = 1; g <= 12; ++g) {
        const bool restaurant = g >= 9;
        grupo.row({g, groups[g - 1], restaurant ? "S" : "N", g == 12 ? "N" : "S",
                   restaurant && g != 11 ? V(ctx.pictures[static_cast<std::size_t>(g)]) : null});
    }
    ctx.done("GRUPO");

    Table plano(c, ctx.counts, "PLANO_CONTAS_PRODUTO",
                {"CD_PLANO_CONTAS_PRODUTO", "DS_PLANO_CONTAS"});
    int p = 0;
    for (const char* name :
         {"Mercadoria para revenda", "Produto acabado", "Matéria-prima", "Material de consumo"}) {
        plano.row({++p, name});
    }
    ctx.done("PLANO_CONTAS_PRODUTO");

    Table fabricante(c, ctx.counts, "FABRICANTE", {"CD_FABRICANTE", "NOME_FABRICANTE"});
    int f = 0;
    for (const char* name :
         {"Tramontina", "Vonder", "Tigre", "Suvinil", "Bosch", "Makita", "3M", "Pado"}) {
        fabricante.row({++f, name});
    }
    ctx.done("FABRICANTE");

    Table marcas(c, ctx.counts, "MARCAS", {"CD_MARCA", "DS_MARCA"});
    Table modelos(c, ctx.counts, "MODELOS", {"CD_MODELO", "DS_MODELO"});
    int m = 0;
    for (const char* name : {"Volkswagen", "Fiat", "Mercedes-Benz", "Ford", "Samsung", "Motorola"})
        marcas.row({++m, name});
    // Reset so model codes also start at 1; vehicles draw both brand and model codes from
    // between(1, 4).
    m = 0;
    for (const char* name : {"Delivery 9.170", "Fiorino", "Sprinter", "Cargo 816", "Galaxy A54",
                             "Moto G84", "Saveiro", "Strada"}) {
        modelos.row({++m, name});
    }
    ctx.done("MARCAS");
    ctx.done("MODELOS");

    // Codes 1-5 are the CD_CATEGORIA values used by operators, price tables and the customer
    // portfolio.
    Table categoria(c, ctx.counts, "CATEGORIA_COTACAO_ORCAMENTO", {"CD_CATEGORIA", "DS_CATEGORIA"});
    int k = 0;
    for (const char* name : {"Varejo", "Atacado", "Construtoras", "Órgãos públicos", "Indústria"})
        categoria.row({++k, name});
    ctx.done("CATEGORIA_COTACAO_ORCAMENTO");

    // Codes 1-3 are the TP_CLIENTE values that customers receive; type 3 has no discount limit.
    Table tipo_cliente(c, ctx.counts, "TIPO_DE_CLIENTE",
                       {"TP_CLIENTE", "DS_TIPO_CLIENTE", "LIMITE_DESCONTO_PECAS"});
    tipo_cliente.row({1, "Consumidor", 5});
    tipo_cliente.row({2, "Revenda", 10});
    tipo_cliente.row({3, "Atacado", null});
    ctx.done("TIPO_DE_CLIENTE");

    Table tipo_endereco(c, ctx.counts, "TIPO_DE_ENDERECO", {"TP_ENDERECO", "DS_ENDERECO"});
    tipo_endereco.row({1, "Comercial"});
    tipo_endereco.row({2, "Entrega"});
    tipo_endereco.row({3, "Cobrança"});
    ctx.done("TIPO_DE_ENDERECO");

    // Codes 1-8 are those listed per operator in OPERADOR_MODULO_MOBILE.
    Table modulo(c, ctx.counts, "MODULO_MOBILE", {"CD_MODULO_MOBILE", "DESCRICAO"});
    int md = 0;
    for (const char* name : {"Vendas", "Logística", "Coleta", "Inventário", "Recebimento",
                             "Restaurante", "Serviços", "Compras"}) {
        modulo.row({++md, name});
    }
    ctx.done("MODULO_MOBILE");

    Table status(c, ctx.counts, "STATUS", {"CD_STATUS", "DESCRICAO"});
    status.row({1, "EM ABERTO"});
    status.row({2, "PEDIDO MOBILE"});
    status.row({3, "APROVADO"});
    status.row({4, "FATURADO"});
    ctx.done("STATUS");

    Table formas(c, ctx.counts, "FORMAS_DE_PAGAMENTO",
                 {"CD_FORMA_PAGTO", "DESCRICAO", "ENTRADA", "QTD_PARCELAS", "DIAS_INTERVALO",
                  "PC_ACRESCIMO", "DT_VENCIMENTO", "AO_OPERACAO_FORMA_PAGTO"});
    // Form 3 is the only form flagged "S" and the one some customers refuse. Form 4 stays valid
    // for a year; form 5 expired yesterday.
    formas.row({1, "À vista", 0, 1, 0, 0, null, "N"});
    formas.row({2, "30 dias", 30, 1, 0, 0, null, "N"});
    formas.row({3, "30/60/90 dias", 30, 3, 30, 2.5, null, "S"});
    formas.row({4, "Cartão 2x", 30, 2, 30, 0, V(ctx.day(365)), "N"});
    formas.row({5, "Promoção encerrada", 0, 1, 0, 0, V(ctx.day(-1)), "N"});
    ctx.done("FORMAS_DE_PAGAMENTO");

    // Types 2 and 4 are tied to companies 1 and 2; the others have no company.
    Table tipos(c, ctx.counts, "TIPO_DE_PAGAMENTO", {"CD_TIPO_PAGTO", "DS_TIPO_PAGTO", "ID"});
    tipos.row({1, "Dinheiro", null});
    tipos.row({2, "Boleto bancário", 1});
    tipos.row({3, "Cartão de crédito", null});
    tipos.row({4, "PIX Campinas", 2});
    ctx.done("TIPO_DE_PAGAMENTO");

    Table forma_tipo(c, ctx.counts, "FORMAS_DE_PAGAMENTO_TIPO",
                     {"CD_FORMA_PAGTO", "CD_TIPO_PAGTO"});
    // Form 1 allows both cash and type 4, which belongs to company 2.
    for (auto [fp, tp] : {std::pair{1, 1}, {1, 4}, {2, 2}, {3, 2}, {4, 3}, {5, 1}})
        forma_tipo.row({fp, tp});
    ctx.done("FORMAS_DE_PAGAMENTO_TIPO");

    Table motivo(c, ctx.counts, "MOTIVO_CANCELAMENTO_VENDA", {"CD_MOTIVO", "DS_MOTIVO"});
    int mo = 0;
    for (const char* name : {"Cliente desistiu", "Preço acima do concorrente", "Prazo de entrega",
                             "Erro de digitação"}) {
        motivo.row({++mo, name});
    }
    ctx.done("MOTIVO_CANCELAMENTO_VENDA");

    Table indice(c, ctx.counts, "INDICE", {"CD_INDICE", "DS_INDICE"});
    int in = 0;
    for (const char* name :
         {"Instalação", "Manutenção", "Visita técnica", "Montagem", "Consultoria"}) {
        indice.row({++in, name});
    }
    ctx.done("INDICE");

    // Services: AO_MUDA_STATUS_CONTROLE 'S', 'N' and empty all occur.
    Table servico(c, ctx.counts, "SERVICO",
                  {"CD_SERVICO", "DS_SERVICO", "CD_INDICE", "ATIVO", "AO_MUDA_STATUS_CONTROLE",
                   "PC_ISS", "VL_SERVICO"});
    const char* services[] = {
        "Instalação elétrica", "Instalação hidráulica",   "Troca de disjuntor",
        "Revisão geral",       "Visita de orçamento",     "Visita de emergência",
        "Montagem de móveis",  "Montagem de prateleiras", "Consultoria de projeto",
        "Laudo técnico",       "Limpeza de caixa d'água", "Serviço desativado"};
    // Status flag by s % 3: 0 gives "S" (3, 6, 9, 12), 1 gives "N" (1, 4, 7, 10) and 2 leaves it
    // empty. The index is (s - 1) / 3 + 1 capped at 5, so services 1-3 use index 1 and 10-12 use
    // index 4. Service 12 is inactive but still enters ctx.services.
    for (int s = 1; s <= 12; ++s) {
        const char* status_control = s % 3 == 0 ? "S" : (s % 3 == 1 ? "N" : nullptr);
        servico.row({s, services[s - 1], (s - 1) / 3 + 1 > 5 ? 5 : (s - 1) / 3 + 1,
                     s == 12 ? "N" : "S", status_control ? V(status_control) : null, 5,
                     r.money(80, 600)});
        ctx.services.push_back(s);
    }
    ctx.done("SERVICO");

    Table seguradora(c, ctx.counts, "SEGURADORA_INDICE", {"CD_SEGURADORA", "CD_INDICE", "VALOR"});
    // Insurers 1 and 2 each get a value for all five indices.
    for (int i = 1; i <= 5; ++i) {
        seguradora.row({1, i, r.money(90, 450)});
        seguradora.row({2, i, r.money(90, 450)});
    }
    ctx.done("SEGURADORA_INDICE");

    Table residuo(c, ctx.counts, "RESIDUO", {"CD_RESIDUO", "DESCRICAO"});
    int rs = 0;
    for (const char* name :
         {"Óleo lubrificante usado", "Lâmpadas fluorescentes", "Pilhas e baterias",
          "Resíduo hospitalar", "Entulho", "Lodo industrial"}) {
        residuo.row({++rs, name});
    }
    ctx.done("RESIDUO");

    Table nota(c, ctx.counts, "COLETA_NOTA_CLASSIFICACAO",
               {"CD_COLETA_NOTA_CLASSIFICACAO", "DESCRICAO", "ATIVO"});
    Table tipo(c, ctx.counts, "COLETA_TIPO_CLASSIFICACAO",
               {"CD_COLETA_TIPO_CLASSIFICACAO", "DESCRICAO", "ATIVO"});
    // One counter serves both lists; the fifth entry of each list is inactive.
    int n = 0;
    for (const char* name : {"Material úmido", "Material misturado", "Peso divergente",
                             "Embalagem rompida", "Obsoleta"}) {
        ++n;
        nota.row({n, name, n == 5 ? "N" : "S"});
    }
    n = 0;
    for (const char* name : {"Papel", "Plástico", "Metal", "Vidro", "Eletrônico"}) {
        ++n;
        tipo.row({n, name, n == 5 ? "N" : "S"});
    }
    ctx.done("COLETA_NOTA_CLASSIFICACAO");
    ctx.done("COLETA_TIPO_CLASSIFICACAO");

    Table documento(c, ctx.counts, "DOCUMENTO_CADASTRO_CLIENTE", {"NREG", "DS_DOCUMENTO"});
    documento.row({1, "Termo de consentimento LGPD"});
    documento.row({2, "Contrato social"});
    ctx.done("DOCUMENTO_CADASTRO_CLIENTE");

    Table terceiro(c, ctx.counts, "SERVICO_TERCEIRO", {"CD_SERVICO_TER", "DS_SERVICO_TER"});
    // Codes 45 and 46 are the ones FORNECEDOR_SERV_TERCEIRO links to suppliers.
    terceiro.row({45, "Frete terceirizado"});
    terceiro.row({46, "Calibração de balança"});
    ctx.done("SERVICO_TERCEIRO");

    // Monthly accounting periods from a year before to a year after the reference date.
    Table periodo(c, ctx.counts, "PERIODO_COMPETENCIA",
                  {"CD_PERIODO_COMPETENCIA", "DT_INICIAL", "DT_FINAL"});
    // 25 months starting from the reference month of the previous year. With reference month 3,
    // period 1 is month 3 of the previous year, 13 is month 3 of the current year and 25 is month
    // 3 of the next year. META_OPERADOR refers to these 25 codes.
    int year = ctx.options.today.year - 1, month = ctx.options.today.month;
    for (int i = 1; i <= 25; ++i) {
        periodo.row({i, V(DateTime::date(year, month, 1)),
                     V(DateTime::date(year, month, days_in_month(year, month)))});
        // Months past 12 wrap to January of the next year.
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    ctx.done("PERIODO_COMPETENCIA");
}

}  // namespace dero::demo::gen
