/*
 * Calls the master-data list methods directly on the fixture's module and checks their typed
 * results after small changes to the demo data. The operator test compares the count, all-rows and
 * window calls, and shows that only windows fill FAo_Ambiental. The module test checks the
 * operator-by-module matrix and its order. The parameter test checks which keys each module name
 * yields, and the basic-data test checks its two dates against today. The dynamic-fields test
 * checks the values and the log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "methods/lists/list_fixture.hpp"
#include "methods/lists/master_data_lists.hpp"

namespace dero::methods::lists::test {
namespace {

using MasterData = ListDatabase;

TEST_F(MasterData, OperatorsWithPasswordStockAndEnvironmentalFlagOnlyInWindows) {
    // 960 has no main stock in its default company; 961 is not on mobile.
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, SENHA, AO_MOBILE, AO_ATIVO) "
        "VALUES (960, 'Sem estoque', 'abc', 'S', 'S')");
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, AO_ATIVO) "
        "VALUES (961, 'Escritório', 'N', 'S')");
    // This stock row is not marked main, which leaves operator 960 without a main stock.
    run("INSERT INTO OPERADOR_ESTOQUE (CD_OPERADOR, CD_ESTOQUE, AO_PRINCIPAL) VALUES (960, 1, "
        "'N')");
    // The expected operators are read after the inserts: those that are both on mobile and active.
    const auto expected =
        column("SELECT CD_OPERADOR FROM OPERADOR WHERE AO_MOBILE = 'S' AND AO_ATIVO = 'S'");

    // Tipo T with a window of 0 to 0 asks only for the count.
    const auto count = GetListaOperador(module(), "", "", "T", 0, 0);
    ASSERT_TRUE(count);
    ASSERT_EQ(count->FListaOperador.size(), 1u);
    EXPECT_EQ(count->FListaOperador[0].FQtd_Registro, std::to_string(expected.size()));
    EXPECT_EQ(count->FListaOperador[0].FAo_Ambiental, "");

    const auto all = GetListaOperador(module(), "", "", "", 0, 0);
    // The window 1 to 1000 covers every operator as long as the demo has fewer than 1000, so
    // window rows line up index by index with all rows.
    const auto window = GetListaOperador(module(), "", "", "I", 1, 1000);
    ASSERT_TRUE(all);
    ASSERT_TRUE(window);
    ASSERT_EQ(all->FListaOperador.size(), expected.size());
    ASSERT_EQ(window->FListaOperador.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& a = all->FListaOperador[i];
        const auto& w = window->FListaOperador[i];
        SCOPED_TRACE(a.FCd_Operador);
        EXPECT_EQ(a.FAo_Ambiental, "");
        // Windows fill FAo_Ambiental with S, while the all-rows call leaves it empty. With that
        // field blanked, each window row must equal its all-rows row.
        EXPECT_EQ(w.FAo_Ambiental, "S");
        auto same = w;
        same.FAo_Ambiental = "";
        EXPECT_EQ(same, a);
        // Operator 961 is not on mobile, so it never appears.
        EXPECT_NE(a.FCd_Operador, "961");
    }
    const auto sem = std::find_if(all->FListaOperador.begin(), all->FListaOperador.end(),
                                  [](const auto& o) { return o.FCd_Operador == "960"; });
    ASSERT_NE(sem, all->FListaOperador.end());
    // Without a main stock, the stock code reads "0".
    EXPECT_EQ(sem->FCd_Estoque, "0");
    // The password is compared with what the database's CRIPT function returns for the same text
    // and key, not with the plain text.
    EXPECT_EQ(sem->FSenha, column("SELECT CRIPT('abc', 'PLOVAK-UNTEH') FROM DUAL").at(0));
    EXPECT_EQ(sem->FTabela_Preco, "V");  // from the parameter when the operator has none
    const auto first = std::find_if(all->FListaOperador.begin(), all->FListaOperador.end(),
                                    [](const auto& o) { return o.FCd_Operador == "1"; });
    ASSERT_NE(first, all->FListaOperador.end());
    // Operator 1 of the demo has main stock 1.
    EXPECT_EQ(first->FCd_Estoque, "1");
}

TEST_F(MasterData, ModuleMatrixByOperatorNameAndDescriptionWithAccess) {
    // With every existing operator taken off mobile and the module table emptied, only the rows
    // inserted below count.
    run("UPDATE OPERADOR SET AO_MOBILE = 'N'");
    run("DELETE FROM MODULO_MOBILE");
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, AO_ATIVO) "
        "VALUES (970, 'Bia', 'S', 'S')");
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, AO_ATIVO) "
        "VALUES (971, 'Ana', 'S', 'S')");
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, AO_ATIVO) "
        "VALUES (972, 'Inativa', 'S', 'N')");
    for (const char* sql : {"INSERT INTO MODULO_MOBILE VALUES (1, 'Vendas')",
                            "INSERT INTO MODULO_MOBILE VALUES (2, 'Coleta')",
                            "INSERT INTO MODULO_MOBILE VALUES (3, 'Entrega')",
                            "INSERT INTO OPERADOR_MODULO_MOBILE VALUES (971, 3)",
                            "INSERT INTO OPERADOR_MODULO_MOBILE VALUES (970, 1)",
                            "INSERT INTO OPERADOR_MODULO_MOBILE VALUES (970, 2)",
                            "INSERT INTO OPERADOR_MODULO_MOBILE VALUES (972, 2)"})
        run(sql);

    const auto count = GetListaModulo(module(), "", "", "T", 0, 0);
    ASSERT_TRUE(count);
    // The count of 6 is two active mobile operators times three modules. Operator 972 is inactive,
    // so it and its link are left out.
    EXPECT_EQ(count->FListaModulo.at(0).FQtd_Registro, "6");

    clear_log();
    const auto list = GetListaModulo(module(), "", "", "I", 1, 6);
    ASSERT_TRUE(list);
    std::vector<std::string> got;
    for (const auto& m : list->FListaModulo)
        got.push_back(m.FCd_Operador + " " + m.FCd_Modulo + " " + m.FDescricao + " " + m.FAcesso);
    // Rows are ordered by operator name, so 971 comes before 970, and then by module description.
    // Access is S only where OPERADOR_MODULO_MOBILE links the pair.
    EXPECT_EQ(got,
              (std::vector<std::string>{"971 2 Coleta N", "971 3 Entrega S", "971 1 Vendas N",
                                        "970 2 Coleta S", "970 3 Entrega N", "970 1 Vendas S"}));
    // One "Obtendo Módulo" line is logged per row, in row order, between the opening lines and the
    // closing pair.
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "ListaModulo - Criando Querys", "ListaModulo - Query aberta",
                  "Obtendo Módulo: Coleta", "Obtendo Módulo: Entrega", "Obtendo Módulo: Vendas",
                  "Obtendo Módulo: Coleta", "Obtendo Módulo: Entrega", "Obtendo Módulo: Vendas",
                  "Módulos - Processo Finalizado.", "----------------------------"}));
}

// Returns sorted "chave=valor" texts, so row order does not matter; an empty optional gives an
// empty vector.
std::vector<std::string> pairs(const std::optional<transfer::TListaParametro>& list) {
    std::vector<std::string> out;
    if (list)
        for (const auto& p : list->FListaParametro)
            out.push_back(p.FChave + "=" + p.FValor);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(MasterData, ParametersByModule) {
    struct Case {
        const char* modulo;
        std::vector<std::string> expected;
    };
    // Module names match case-sensitively: a lowercase, empty or unknown module each gives one row
    // with empty key and value.
    const Case cases[] = {
        {"LOGISTICA", {"PERMITE_LOGISTICA_PARCIAL=S", "UTILIZA_VOLUME_LOGISTICA=N"}},
        {"RESTAURANTE",
         {"AO_OBRIGA_VINCULO_COMANDA_CLIENTE=N", "AO_TIPO_CONTROLE_RESTAURANTE=C",
          "COD_CLIENTE_CONSUMIDOR=1", "NOME_CAMPO_DINAMICO_1_VENDAS=Pedido do cliente",
          "NOME_CAMPO_DINAMICO_2_VENDAS=Comprador", "NO_COUVERT=Couvert artístico",
          "PERCENTUAL_TX_SERVICO=10", "VL_COUVERT=R$12,50"}},
        {"logistica", {"="}},
        {"", {"="}},
        {"ESTOQUE", {"="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modulo);
        EXPECT_EQ(pairs(GetListaParametro(module(), c.modulo)), c.expected);
    }

    // A key that is missing gives one empty row.
    run("DELETE FROM PARAMETRO WHERE CHAVE = 'PERMITE_LOGISTICA_PARCIAL'");
    clear_log();
    EXPECT_EQ(pairs(GetListaParametro(module(), "LOGISTICA")),
              (std::vector<std::string>{"=", "UTILIZA_VOLUME_LOGISTICA=N"}));
    auto lines = log_lines();
    // The per-key lines are sorted for comparison, while the last two lines, the closing line and
    // the dashes, stay in place.
    std::sort(lines.begin(), lines.end() - 2);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Obtendo parâmetro: ", "Obtendo parâmetro: UTILIZA_VOLUME_LOGISTICA",
                         "Parâmetro - Processo Finalizado.", "----------------------------"}));
}

std::string day_text(int days_ahead) {
    const auto now = DateTime::now();
    // Going through the Julian day number handles month and year rollover. For example, three days
    // after the 30th of a 31-day month give the 2nd of the next month.
    const auto day = DateTime::from_julian(
        DateTime::date(now.year, now.month, now.day).to_julian() + days_ahead);
    char text[16];
    // Day and month are padded to two digits and the year to four, separated by slashes.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day.day, day.month, day.year);
    return text;
}

TEST_F(MasterData, BasicDataWithAndWithoutTheSyncWindow) {
    auto list = GetListaDadosBasico(module(), "", "");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->FListaDadosBasico.size(), 1u);
    // DATA in the session's default date format (DD/MM/RRRR), DATA_CONTROLE
    // as DD/MM/YYYY.
    const auto today = day_text(0);
    EXPECT_EQ(list->FListaDadosBasico[0].FData, today);
    // The control date is today plus the sync-days parameter, three days ahead on the demo data.
    EXPECT_EQ(list->FListaDadosBasico[0].FDataControle, day_text(3));

    // Without QUANTIDADE_DIA_SINCRONISMO, the control date falls back to today, zero days ahead.
    run("DELETE FROM PARAMETRO WHERE CHAVE = 'QUANTIDADE_DIA_SINCRONISMO'");
    clear_log();
    list = GetListaDadosBasico(module(), "", "");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->FListaDadosBasico.at(0).FData, today);
    EXPECT_EQ(list->FListaDadosBasico.at(0).FDataControle, day_text(0));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Obtendo dados básico",
                                                     "Dados básicos - Processo Finalizado.",
                                                     "----------------------------"}));
}

TEST_F(MasterData, DynamicSaleFields) {
    const auto list = GetListaDinamico(module(), "", "");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->FListaDinamico.size(), 1u);
    const auto& d = list->FListaDinamico[0];
    // These values come from the demo database's parameters, including a product page size of 50.
    EXPECT_EQ(d.FAo_Obriga, "N");
    EXPECT_EQ(d.FDinamico1, "Pedido do cliente");
    EXPECT_EQ(d.FDinamico2, "Comprador");
    EXPECT_EQ(d.FQtd_Paginacao_Produto, "50");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Obtendo campos dinâmicos para venda",
                                                     "Campos dinâmicos - Processo Finalizado.",
                                                     "----------------------------"}));
}

}  // namespace
}  // namespace dero::methods::lists::test
