// The paging wrapper every list uses, the (+) joins, ROWNUM limits and the
// row numbering they rely on, checked by the rows they return.

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

class PagingTest : public TranslatorTest {
  protected:
    PagingTest() {
        // CLIENTE is created by exec, so it enters the catalogue that the paged query is
        // translated against.
        exec(
            "CREATE TABLE CLIENTE (CD_CLIENTE NUMBER(10) PRIMARY KEY, NO_CLIENTE VARCHAR2(60), "
            "SOBRENOME VARCHAR2(60), TP_CLIENTE NUMBER(5), DT_CADASTRO DATE)");
        exec(
            "CREATE TABLE TIPO_DE_CLIENTE (TP_CLIENTE NUMBER(5), LIMITE_DESCONTO_PECAS "
            "NUMBER(10,2))");
        exec(
            "CREATE TABLE CLIENTE_OPERADOR (CD_OPERADOR NUMBER(10), CD_CLIENTE NUMBER(10), "
            "AO_MOBILE VARCHAR2(1))");
        exec("CREATE TABLE PARAMETRO (CHAVE VARCHAR2(60) PRIMARY KEY, VALOR VARCHAR2(255))");
        exec("INSERT INTO TIPO_DE_CLIENTE VALUES (1, 12.5)");
        exec("INSERT INTO TIPO_DE_CLIENTE VALUES (2, NULL)");
        const char* names[] = {"Ana", "Bia", "Caio", "Duda", "Edu", "Fabi", "Gil"};
        for (int i = 0; i < 7; ++i) {
            // Inserted out of order so that visiting order and key order differ.
            const int code = (i * 5) % 7 + 1;
            // Each code gets the name at position code - 1. Code 3 has a NULL surname, and the
            // type is code % 2 + 1, so even codes get type 1 (limit 12.5) and odd codes get type 2
            // (NULL limit). The day of DT_CADASTRO is the code.
            exec(
                "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, TP_CLIENTE, DT_CADASTRO) "
                "VALUES (" +
                std::to_string(code) + ", '" + names[code - 1] + "', " +
                (code == 3 ? "NULL" : "'Silva'") + ", " + std::to_string(code % 2 + 1) +
                ", TO_DATE('0" + std::to_string(code) + "/01/2024', 'DD/MM/YYYY'))");
        }
        // Operator 10 is linked to customers 6, 2, 4 and 7, but only 7 gets AO_MOBILE 'N', which
        // the list filters out.
        for (int code : {6, 2, 4, 7})
            exec("INSERT INTO CLIENTE_OPERADOR VALUES (10, " + std::to_string(code) + ", '" +
                 (code == 7 ? "N" : "S") + "')");
        exec("INSERT INTO PARAMETRO VALUES ('COD_CLIENTE_CONSUMIDOR', '1')");
        // The catalogue entry makes the translator accept F_VERIFICA_PARAMETRO with one argument,
        // typed as Text, and call it as test_parametro.
        FunctionSignature f;
        f.name = "F_VERIFICA_PARAMETRO";
        f.parameters = {"V_CHAVE"};
        f.result = Type::Text;
        f.sqlite_name = "test_parametro";
        catalog_.functions[f.name] = f;
        raw("CREATE TEMP VIEW x AS SELECT 1");  // the catalogue holds no temp objects
        // The user data is the connection itself, so the function looks up PARAMETRO on the same
        // database. It returns VALOR for the given key, or NULL when no row matches.
        sqlite3_create_function_v2(
            db_, "test_parametro", 1, SQLITE_UTF8, db_,
            [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                auto* db = static_cast<sqlite3*>(sqlite3_user_data(ctx));
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "SELECT VALOR FROM PARAMETRO WHERE CHAVE = ?1", -1, &st,
                                   nullptr);
                sqlite3_bind_value(st, 1, argv[0]);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
                } else {
                    sqlite3_result_null(ctx);
                }
                sqlite3_finalize(st);
            },
            nullptr, nullptr, nullptr);
    }

    // The customer statement of the paged customer list, for operator 10.
    std::string customers(const std::string& outer, const std::string& window) {
        // outer goes before the numbered sub-query and window after it. The inner UNION combines
        // the operator's mobile customers with the customer that the parameter names, and ORDER BY
        // 2 sorts them by CD_CLIENTE, so ROWNUM numbers LINHA in key order.
        return outer +
               " FROM (SELECT ROWNUM LINHA, X.* FROM ("
               " SELECT CO.CD_OPERADOR, C.CD_CLIENTE, C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE,"
               "        'N' CONSUMIDOR_FINAL, NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO"
               "   FROM CLIENTE_OPERADOR CO, CLIENTE C, TIPO_DE_CLIENTE TC"
               "  WHERE CO.CD_CLIENTE = C.CD_CLIENTE AND C.TP_CLIENTE = TC.TP_CLIENTE"
               "    AND CO.CD_OPERADOR = '10' AND CO.AO_MOBILE = 'S'"
               " UNION"
               " SELECT 10, C.CD_CLIENTE, C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, 'S',"
               "        NVL(TC.LIMITE_DESCONTO_PECAS,0)"
               "   FROM CLIENTE C, TIPO_DE_CLIENTE TC"
               "  WHERE C.TP_CLIENTE = TC.TP_CLIENTE"
               "    AND C.CD_CLIENTE = F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR')"
               " ORDER BY 2) X WHERE X.CD_CLIENTE IS NOT NULL) Z" +
               window;
    }
};

TEST_F(PagingTest, CountWindowAndAllRowsOfTheCustomerList) {
    // Customers 2, 4 and 6 come from operator 10, with 7 excluded by 'N', and customer 1 comes
    // from the parameter: 4 rows.
    EXPECT_EQ(value(customers(" SELECT COUNT(*) QTD ", "")), "4");
    EXPECT_EQ(last_.column_names, std::vector<std::string>{"QTD"});

    Rows all = rows(customers(" SELECT * ", ""));
    EXPECT_EQ(last_.column_names,
              (std::vector<std::string>{"LINHA", "CD_OPERADOR", "CD_CLIENTE", "NOME_CLIENTE",
                                        "CONSUMIDOR_FINAL", "LIMITE_DESCONTO"}));
    // Customer 1 is the consumer row ('S'). Its type 2 has a NULL limit, so NVL gives 0, while the
    // even codes get 12.5. LINHA runs 1 to 4 in key order even though the rows were inserted out
    // of order.
    EXPECT_EQ(all, (Rows{{"1", "10", "1", "Ana Silva", "S", "0"},
                         {"2", "10", "2", "Bia Silva", "N", "12.5"},
                         {"3", "10", "4", "Duda Silva", "N", "12.5"},
                         {"4", "10", "6", "Fabi Silva", "N", "12.5"}}));

    // LINHA 2 and 3 select customers 2 and 4, the second and third in key order.
    Rows window = rows(customers(" SELECT * ", " WHERE LINHA BETWEEN 2 AND 3"));
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[0][0], "2");
    EXPECT_EQ(window[0][2], "2");
    EXPECT_EQ(window[1][0], "3");
    EXPECT_EQ(window[1][2], "4");
    // With only 4 rows numbered, a window starting at 5 is empty.
    EXPECT_TRUE(rows(customers(" SELECT * ", " WHERE LINHA BETWEEN 5 AND 8")).empty());
}

}  // namespace
}  // namespace dero::db::sqlite::test
