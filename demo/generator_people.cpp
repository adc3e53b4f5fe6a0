// Operators (sales, technicians, waiters, stock counters), customers with
// their addresses, contacts and payment conditions, suppliers, carriers with
// drivers and vehicles, sales targets.

#include <algorithm>

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
// Default-constructed Value placed in any column that a row leaves empty; every table in this file
// shares it.
const V null;

// Name pools are read only through r.pick. Accented entries hold non-ASCII bytes, which email()
// drops, so "João" contributes "joo" to an address.
const std::vector<std::string> first_names = {
    "Ana",      "Bruno",   "Carla",  "Daniel", "Eduarda", "Felipe",  "Gabriela",
    "Henrique", "Isabela", "João",   "Karen",  "Lucas",   "Mariana", "Nelson",
    "Olívia",   "Paulo",   "Renata", "Sérgio", "Tatiana", "Vítor"};
const std::vector<std::string> surnames = {
    "Silva",   "Santos",   "Oliveira", "Souza", "Rodrigues", "Ferreira",
    "Alves",   "Pereira",  "Lima",     "Gomes", "Costa",     "Ribeiro",
    "Martins", "Carvalho", "Almeida",  "Lopes", "Araújo",    "Fernandes"};
const std::vector<std::string> companies = {
    "Comercial", "Construtora", "Distribuidora", "Mercado", "Oficina",
    "Padaria",   "Farmácia",    "Transportes",   "Hotel",   "Restaurante"};
const std::vector<std::string> streets = {
    "Rua das Flores",    "Av. Brasil",        "Rua XV de Novembro", "Rua Sete de Setembro",
    "Av. Independência", "Rua da Consolação", "Rua Augusta",        "Av. Rio Branco"};
const std::vector<std::string> districts = {"Centro",     "Jardim América", "Vila Nova",
                                            "Bela Vista", "Santa Cecília",  "Cambuí",
                                            "Taquaral",   "Moema"};
// City and state are kept as one pair, so a picked city always carries its own state.
const std::vector<std::pair<std::string, std::string>> cities = {
    {"São Paulo", "SP"},      {"Campinas", "SP"},       {"Santos", "SP"},  {"Curitiba", "PR"},
    {"Belo Horizonte", "MG"}, {"Rio de Janeiro", "RJ"}, {"Goiânia", "GO"}, {"Florianópolis", "SC"}};

// Area code from between(11, 99), then 9 for mobile or 3 otherwise, then digits(r, 3), a dash and
// digits(r, 4). Every helper here draws from the shared Random, so adding or removing a draw
// shifts every value drawn after it.
std::string phone(Random& r, bool mobile) {
    return join({"(", std::to_string(r.between(11, 99)), ") ", mobile ? "9" : "3", digits(r, 3),
                 "-", digits(r, 4)});
}

std::string email(const std::string& name, std::int64_t code) {
    std::string local;
    for (char ch : name) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
            local += static_cast<char>(ch | 0x20);
    }
    return local + std::to_string(code) + "@exemplo.com.br";
}

}  // namespace

// Generates operators, sales targets, suppliers, customers and carriers in that order. Later
// sections read values filled by earlier ones: customers need sales_operators and supplier_count.
// So the sections cannot be reordered freely.
void make_people(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    // Customer count, never below 5. With scale 1000: sales is max(3, 4) = 4, there are 2
    // technicians and 2 waiters, 10 suppliers and 3 carriers.
    const std::int64_t n = std::max<std::int64_t>(ctx.options.scale, 5);

    // Operators: 1 is the supervisor sales representative who also does
    // service work; then the other sales representatives, technicians,
    // waiters and stock counters; last an inactive and a desktop-only one.
    const std::int64_t sales = std::max<std::int64_t>(3, n / 250);
    const std::int64_t technicians = std::max<std::int64_t>(2, n / 2000);
    const std::int64_t waiters = std::max<std::int64_t>(2, n / 5000);
    const std::int64_t counters = 2;
    Table operador(
        c, ctx.counts, "OPERADOR",
        {"CD_OPERADOR", "NO_OPERADOR", "SENHA", "SUPERVISAO", "NIVEL_APROVACAO", "CD_CATEGORIA",
         "AO_LIBERA_REL_COMISSAO", "TAB_PRECO_UTIL", "AO_MOBILE_ORDEM_SEQUENCIAL", "AO_MOBILE",
         "AO_ATIVO", "CD_ESTOQUE", "APRO_SERVICO", "AO_MOBILE_TODAS_ORDENS",
         "HORA_INICIO_EXPEDIENTE", "HORA_FIM_EXPEDIENTE"});
    Table operador_empresa(c, ctx.counts, "OPERADOR_EMPRESA", {"CD_OPERADOR", "ID", "PADRAO"});
    Table operador_estoque(c, ctx.counts, "OPERADOR_ESTOQUE",
                           {"CD_OPERADOR", "CD_ESTOQUE", "AO_PRINCIPAL"});
    Table operador_modulo(c, ctx.counts, "OPERADOR_MODULO_MOBILE",
                          {"CD_OPERADOR", "CD_MODULO_MOBILE"});
    // Shared operator code, incremented only inside add_operator, so codes follow call order and
    // the first call gets 1.
    std::int64_t code = 0;
    // Derives every flag from the code. Stock alternates between 2 (even codes) and 1 (odd codes).
    // Category cycles 1-5, so code 6 is category 1 again. Every fourth code has no price-table
    // flag. Odd codes and the supervisor see all mobile orders. Every third code is also linked to
    // company 2. Returns the new code.
    auto add_operator = [&](const std::string& role, std::vector<int> modules, bool active,
                            bool mobile) {
        ++code;
        const std::string name = join({role, " ", r.pick(first_names), " ", r.pick(surnames)});
        // Only code 1 is supervisor, approves at level 2 and may release commission reports. This
        // relies on the supervisor call below being the first call.
        const bool supervisor = code == 1;
        const std::int64_t stock = code % 2 == 0 ? 2 : 1;
        // APRO_SERVICO is "S" only for technicians and the supervisor. Values must stay in the
        // column order given to operador.
        operador.row({code, name, "demo" + std::to_string(code), supervisor ? "S" : "N",
                      supervisor ? V(2) : V(0), (code - 1) % 5 + 1, supervisor ? "S" : "N",
                      code % 4 == 0 ? null : V("V"), "N", mobile ? "S" : "N", active ? "S" : "N",
                      stock, role == "Técnico" || supervisor ? "S" : "N",
                      supervisor || code % 2 == 1 ? "S" : "N", 8, 18});
        operador_empresa.row({code, 1, "S"});
        if (code % 3 == 0)
            operador_empresa.row({code, 2, "N"});
        // Every operator gets both stock locations 1 and 2, with its own CD_ESTOQUE marked
        // principal.
        operador_estoque.row({code, stock, "S"});
        operador_estoque.row({code, stock == 1 ? 2 : 1, "N"});
        for (int m : modules)
            operador_modulo.row({code, m});
        return code;
    };
    // Must stay the first call. It yields code 1, the supervisor, with all eight mobile modules,
    // and the literal 1 pushed into technicians next depends on it.
    ctx.sales_operators.push_back(add_operator("Vendedor", {1, 2, 3, 4, 5, 6, 7, 8}, true, true));
    ctx.technicians.push_back(1);
    // Starts at 1 because the supervisor already counts as one representative. So sales_operators
    // ends with exactly sales entries, which the portfolio modulo below needs.
    for (std::int64_t i = 1; i < sales; ++i)
        ctx.sales_operators.push_back(add_operator("Vendedor", {1, 8}, true, true));
    // With sales 4, technicians 2 and waiters 2: codes 1-4 sell, 5-6 are technicians, 7-8 are
    // waiters and 9-10 are stock counters.
    for (std::int64_t i = 0; i < technicians; ++i)
        ctx.technicians.push_back(add_operator("Técnico", {7}, true, true));
    for (std::int64_t i = 0; i < waiters; ++i)
        ctx.waiters.push_back(add_operator("Garçom", {6}, true, true));
    for (std::int64_t i = 0; i < counters; ++i)
        ctx.counters.push_back(add_operator("Conferente", {4, 5}, true, true));
    // Neither of these operators goes into a ctx list, so no customer is assigned to them; with
    // the counts above they get codes 11 and 12.
    add_operator("Inativo", {1}, false, true);
    add_operator("Escritório", {}, true, false);
    ctx.done("OPERADOR");
    ctx.done("OPERADOR_EMPRESA");
    ctx.done("OPERADOR_ESTOQUE");
    ctx.done("OPERADOR_MODULO_MOBILE");

    // Sales targets: overall and per category, every period, every sales representative.
    Table meta(c, ctx.counts, "META_OPERADOR",
               {"NREG", "CD_OPERADOR", "CD_PERIODO_COMPETENCIA", "CD_CATEGORIA", "VL_META"});
    std::int64_t meta_nreg = 0;
    // Periods 1-25 match the 25 PERIODO_COMPETENCIA rows. Each period gets one overall target with
    // no category plus five per-category targets, so each representative has 150 rows. Four
    // representatives give NREG 1-600.
    for (std::int64_t op : ctx.sales_operators) {
        for (int period = 1; period <= 25; ++period) {
            meta.row({++meta_nreg, op, period, null, r.money(20000, 80000)});
            for (int cat = 1; cat <= 5; ++cat)
                meta.row({++meta_nreg, op, period, cat, r.money(2000, 16000)});
        }
    }
    ctx.done("META_OPERADOR");

    // Suppliers.
    const std::int64_t supplier_count = std::max<std::int64_t>(10, n / 100);
    Table fornecedor(c, ctx.counts, "FORNECEDOR",
                     {"CD_FORNECEDOR", "DS_FORNECEDOR", "TELEFONE", "CELULAR", "ENDERECO", "BAIRRO",
                      "CEP", "CIDADE", "ESTADO"});
    Table contas(c, ctx.counts, "CONTAS_PAGAR",
                 {"NR_CONTA", "CD_FORNECEDOR", "DT_VENCIMENTO", "VALOR"});
    Table forn_terceiro(c, ctx.counts, "FORNECEDOR_SERV_TERCEIRO",
                        {"CD_SERVICO_TER", "CD_FORNECEDOR"});
    for (std::int64_t s = 1; s <= supplier_count; ++s) {
        const auto& city = r.pick(cities);
        fornecedor.row(
            {s, join({r.pick(companies), " ", r.pick(surnames), " Fornecimentos"}), phone(r, false),
             phone(r, true), join({r.pick(streets), ", ", std::to_string(r.between(1, 3000))}),
             r.pick(districts), join({digits(r, 5), "-", digits(r, 3)}), city.first, city.second});
        // One payable per supplier, numbered like the supplier. It falls due between 10 days
        // before and 60 days after the reference day, so some payables are already overdue.
        contas.row({s, s, V(ctx.day(static_cast<int>(r.between(-10, 60)))), r.money(100, 20000)});
        ctx.suppliers.push_back(s);
    }
    // Third-party services 45 and 46 match the SERVICO_TERCEIRO rows. Supplier 678 is used only
    // when that many suppliers exist, otherwise supplier 2: with 1000 suppliers 678 is kept, with
    // 10 it falls back to 2.
    forn_terceiro.row({45, 1});
    forn_terceiro.row({45, 678 <= supplier_count ? 678 : 2});
    forn_terceiro.row({46, 3});
    ctx.done("FORNECEDOR");
    ctx.done("CONTAS_PAGAR");
    ctx.done("FORNECEDOR_SERV_TERCEIRO");

    // Customers: 1 is the walk-in customer (COD_CLIENTE_CONSUMIDOR).
    Table cliente(c, ctx.counts, "CLIENTE",
                  {"CD_CLIENTE", "NO_CLIENTE", "SOBRENOME", "APELIDO", "CPF", "RG", "TELEFONE",
                   "CELULAR", "EMAIL", "TAB_PRECO_UTIL", "TP_CLIENTE", "NREG_CONTRATO_PADRAO",
                   "CD_FORNECEDOR", "PESSOA", "DT_CADASTRO"});
    Table endereco(c, ctx.counts, "ENDERECO",
                   {"NREG", "CD_CLIENTE", "TP_ENDERECO", "DS_ENDERECO", "NR_ENDERECO", "BAIRRO",
                    "CEP", "CIDADE", "ESTADO", "PONTO_REF"});
    Table contato(c, ctx.counts, "CONTATO",
                  {"NREG", "CD_CLIENTE", "NO_CONTATO", "TELEFONE", "RAMAL", "EMAIL"});
    Table carteira(c, ctx.counts, "CLIENTE_CATEGORIA_OPERADOR",
                   {"CD_CLIENTE", "CD_CATEGORIA", "CD_OPERADOR", "AO_MOBILE"});
    Table forma_cliente(c, ctx.counts, "CLIENTE_FORMA_PAGTO_RECUSADO",
                        {"CD_CLIENTE", "CD_FORMA_PAGTO", "AO_OPERACAO_FORMA_PAGTO"});
    Table tipo_cliente(c, ctx.counts, "TIPO_PAGTO_CLIENTE",
                       {"CD_CLIENTE", "CD_FORMA_PAGTO", "CD_TIPO_PAGTO"});
    std::int64_t address_nreg = 0, contact_nreg = 0;
    // Both vectors are indexed directly by customer id, so slot 0 is unused. A 0 entry means no
    // address (a customer drawn with zero addresses) or no operator (the walk-in customer).
    ctx.customer_address.assign(static_cast<std::size_t>(n + 1), 0);
    ctx.customer_operator.assign(static_cast<std::size_t>(n + 1), 0);
    for (std::int64_t id = 1; id <= n; ++id) {
        const bool walk_in = id == 1;
        // Drawn once and reused for the name pool, the "/0001-" document pattern, the empty RG,
        // customer type 2 and PESSOA "J".
        const bool company = !walk_in && r.chance(30);
        const std::string first =
            walk_in ? "CONSUMIDOR" : (company ? r.pick(companies) : r.pick(first_names));
        const std::string last = walk_in ? "FINAL" : r.pick(surnames);
        // Braced-list elements are evaluated left to right, so reordering columns changes which
        // random value lands where. The nickname is the first name plus the surname initial, e.g.
        // "Ana S.". The standard contract is 1 or 2 and the supplier code stays within
        // supplier_count. Registration falls 30 to 2000 days back.
        cliente.row({id, first, last,
                     walk_in || r.chance(30) ? null : V(first + " " + last.substr(0, 1) + "."),
                     company ? join({digits(r, 2), ".", digits(r, 3), ".", digits(r, 3), "/0001-",
                                     digits(r, 2)})
                             : join({digits(r, 3), ".", digits(r, 3), ".", digits(r, 3), "-",
                                     digits(r, 2)}),
                     company ? null : V(digits(r, 9)), phone(r, false),
                     r.chance(80) ? V(phone(r, true)) : null,
                     r.chance(85) ? V(email(first + last, id)) : null, "V",
                     company ? 2 : (r.chance(10) ? 3 : 1),
                     !walk_in && r.chance(10) ? V(r.between(1, 2)) : null,
                     !walk_in && r.chance(5) ? V(r.between(1, supplier_count)) : null,
                     company ? "J" : "F", V(ctx.day(-static_cast<int>(r.between(30, 2000))))});
        // The walk-in customer always has exactly one address; the others have 0 to 3, typed 1, 2
        // and 3 in order, matching the TIPO_DE_ENDERECO rows.
        const std::int64_t addresses = walk_in ? 1 : r.between(0, 3);
        for (std::int64_t a = 0; a < addresses; ++a) {
            const auto& city = r.pick(cities);
            ++address_nreg;
            // Only the first address of each customer is remembered.
            if (a == 0)
                ctx.customer_address[static_cast<std::size_t>(id)] = address_nreg;
            endereco.row({address_nreg, id, a == 0 ? 1 : (a == 1 ? 2 : 3), r.pick(streets),
                          r.chance(90) ? V(std::to_string(r.between(1, 3000))) : null,
                          r.pick(districts), join({digits(r, 5), "-", digits(r, 3)}), city.first,
                          city.second, r.chance(30) ? V("Próximo à padaria") : null});
        }
        const std::int64_t contacts = walk_in ? 0 : r.between(0, 3);
        for (std::int64_t k = 0; k < contacts; ++k) {
            const std::string name = join({r.pick(first_names), " ", r.pick(surnames)});
            contato.row({++contact_nreg, id, name, phone(r, false),
                         r.chance(30) ? V(digits(r, 3)) : null,
                         r.chance(70) ? V(email(name, contact_nreg)) : null});
        }
        if (!walk_in) {
            // The portfolio: every customer belongs to one sales representative.
            const std::int64_t op = ctx.sales_operators[static_cast<std::size_t>((id - 2) % sales)];
            ctx.customer_operator[static_cast<std::size_t>(id)] = op;
            // ctx.customers leaves out the walk-in customer.
            ctx.customers.push_back(id);
            // Category cycles with id: customer 2 gets 3, customer 5 gets 1.
            carteira.row({id, id % 5 + 1, op, r.chance(95) ? "S" : "N"});
            // Some customers refuse form 3, the only payment form flagged "S", and get a type-2
            // payment recorded for it.
            if (r.chance(10)) {
                forma_cliente.row({id, 3, "S"});
                tipo_cliente.row({id, 3, 2});
            }
        }
    }
    ctx.done("CLIENTE");
    ctx.done("ENDERECO");
    ctx.done("CONTATO");
    ctx.done("CLIENTE_CATEGORIA_OPERADOR");
    ctx.done("CLIENTE_FORMA_PAGTO_RECUSADO");
    ctx.done("TIPO_PAGTO_CLIENTE");

    // Carriers: the last one is inactive, the one before has no mobile password.
    const std::int64_t carrier_count = std::max<std::int64_t>(3, n / 2000);
    Table transportadora(c, ctx.counts, "TRANSPORTADORA",
                         {"CD_TRANSPORTADORA", "NO_TRANSPORTADORA", "ABREVIADO_MOBILE",
                          "SENHA_MOBILE", "AO_PERMITE_DESIGNAR", "ATIVO"});
    Table veiculo(c, ctx.counts, "VEICULO", {"NREG", "PLACA", "CD_MARCA", "CD_MODELO"});
    Table motorista(c, ctx.counts, "MOTORISTA",
                    {"NREG", "CD_TRANSPORTADORA", "NO_MOTORISTA", "NREG_VEICULO"});
    std::int64_t vehicle = 0;
    // Odd carriers get a short mobile name, and only carrier 1 may designate.
    for (std::int64_t t = 1; t <= carrier_count; ++t) {
        const std::string name = "Transportes " + r.pick(surnames) + " Ltda";
        transportadora.row({t, name, t % 2 == 0 ? null : V("TR " + std::to_string(t)),
                            t == carrier_count - 1 ? null : V("tr" + std::to_string(t)),
                            t == 1 ? "S" : "N", t == carrier_count ? "N" : "S"});
        // Each carrier gets two drivers, each with its own vehicle. The vehicle counter serves as
        // both VEICULO and MOTORISTA NREG, so driver k drives vehicle k.
        for (int d = 0; d < 2; ++d) {
            ++vehicle;
            // Layout: three letters, one digit, a letter at most 9 past 'A', then two digits.
            const std::string plate =
                join({std::string(1, static_cast<char>('A' + r.between(0, 25))),
                      std::string(1, static_cast<char>('A' + r.between(0, 25))),
                      std::string(1, static_cast<char>('A' + r.between(0, 25))), digits(r, 1),
                      std::string(1, static_cast<char>('A' + r.between(0, 9))), digits(r, 2)});
            // Every seventh vehicle gets brand 99, which matches none of the six MARCAS codes; the
            // others draw brand and model from between(1, 4).
            veiculo.row({vehicle, plate, vehicle % 7 == 0 ? 99 : r.between(1, 4), r.between(1, 4)});
            motorista.row(
                {vehicle, t, join({r.pick(first_names), " ", r.pick(surnames)}), vehicle});
        }
        // The inactive last carrier is left out of ctx.carriers; the one without a mobile password
        // stays in.
        if (t < carrier_count)
            ctx.carriers.push_back(t);
    }
    ctx.done("TRANSPORTADORA");
    ctx.done("VEICULO");
    ctx.done("MOTORISTA");
}

}  // namespace dero::demo::gen
