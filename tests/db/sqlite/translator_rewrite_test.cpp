// Oracle's (+) outer joins, ROWNUM limits and numbering, sequences and stored
// functions with named arguments, checked by the rows they give.

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

// The fixture's rows leave gaps for the outer joins to expose. PEDIDO 2 has no NR_NOTA, and PEDIDO
// 3 points at a NOTA 300 that does not exist and has no status or date. Item 9 is a service with
// no product, PRODUTO 3 has a NULL ATIVO, and NOTA 100 appears twice (series A and B), so an
// unfiltered join doubles order 1.
class RewriteTest : public TranslatorTest {
  protected:
    RewriteTest() {
        exec(
            "CREATE TABLE PRODUTO (CD_PRODUTO NUMBER(10), NO_PRODUTO VARCHAR2(60), "
            "ATIVO VARCHAR2(1))");
        exec("CREATE TABLE ITENS (CD_ITEM NUMBER(10), TIPO VARCHAR2(1), QTD NUMBER(10,2))");
        exec("CREATE TABLE SERVICO (CD_SERVICO NUMBER(10), DS_SERVICO VARCHAR2(60))");
        exec("CREATE TABLE NOTA (NR_NOTA NUMBER(10), SERIE VARCHAR2(3), VALOR NUMBER(12,2))");
        exec(
            "CREATE TABLE PEDIDO (NR_PEDIDO NUMBER(10), NR_NOTA NUMBER(10), CD_STATUS NUMBER(3), "
            "DT_PEDIDO DATE)");
        exec("CREATE TABLE STATUS (CD_STATUS NUMBER(3), DESCRICAO VARCHAR2(30))");
        exec("INSERT INTO PRODUTO VALUES (1, 'Parafuso', 'S')");
        exec("INSERT INTO PRODUTO VALUES (2, 'Porca', 'N')");
        exec("INSERT INTO PRODUTO VALUES (3, 'Arruela', NULL)");
        exec("INSERT INTO ITENS VALUES (1, 'P', 10)");
        exec("INSERT INTO ITENS VALUES (2, 'P', 20)");
        exec("INSERT INTO ITENS VALUES (3, 'P', 30)");
        exec("INSERT INTO ITENS VALUES (9, 'S', 40)");
        exec("INSERT INTO SERVICO VALUES (9, 'Montagem')");
        exec("INSERT INTO NOTA VALUES (100, 'A', 50)");
        exec("INSERT INTO NOTA VALUES (100, 'B', 70)");
        // TO_DATE with 'DD/MM/YYYY' gives 10 and 12 March 2024; the comparison and DML tests below
        // rely on these two days.
        exec("INSERT INTO PEDIDO VALUES (1, 100, 1, TO_DATE('10/03/2024', 'DD/MM/YYYY'))");
        exec("INSERT INTO PEDIDO VALUES (2, NULL, 2, TO_DATE('12/03/2024', 'DD/MM/YYYY'))");
        exec("INSERT INTO PEDIDO VALUES (3, 300, NULL, NULL)");
        exec("INSERT INTO STATUS VALUES (1, 'aberto')");
        exec("INSERT INTO STATUS VALUES (2, 'FECHADO')");
    }
};

// Each case lists its rows in full, so a join that drops the unmatched side or duplicates the NOTA
// 100 rows fails on the row count.
TEST_F(RewriteTest, OuterJoinMarkersBecomeLeftJoins) {
    struct Case {
        const char* statement;
        Rows expected;
    };
    // First case traced: items 1, 2 and 3 find products. Porca's ATIVO 'N' removes item 2,
    // Arruela's NULL passes through NVL, and item 9 has no product, so its NULL ATIVO also becomes
    // 'S' and it stays with a NULL name.
    const Case cases[] = {
        // Marker inside a function argument, and a filter on the outer table
        // left unmarked (it applies after the join, as on Oracle).
        {"SELECT I.CD_ITEM, P.NO_PRODUTO FROM ITENS I, PRODUTO P "
         "WHERE TO_CHAR(I.CD_ITEM) = P.CD_PRODUTO(+) AND NVL(P.ATIVO, 'S') = 'S' ORDER BY 1",
         {{"1", "Parafuso"}, {"3", "Arruela"}, {"9", "<null>"}}},
        {"SELECT I.CD_ITEM, S.DS_SERVICO FROM ITENS I, SERVICO S "
         "WHERE TO_CHAR(I.CD_ITEM) = TO_CHAR(S.CD_SERVICO(+)) AND I.TIPO = 'S'",
         {{"9", "Montagem"}}},
        // A constant condition on the outer table belongs to the join.
        {"SELECT P.NR_PEDIDO, N.VALOR FROM PEDIDO P, NOTA N "
         "WHERE P.NR_NOTA = N.NR_NOTA(+) AND N.SERIE(+) = 'B' ORDER BY 1",
         {{"1", "70"}, {"2", "<null>"}, {"3", "<null>"}}},
        // The outer table written first; markers on the left-hand side.
        {"SELECT P.NR_PEDIDO, N.SERIE FROM NOTA N, PEDIDO P "
         "WHERE N.NR_NOTA(+) = P.NR_NOTA AND N.SERIE(+) = 'A' ORDER BY 1",
         {{"1", "A"}, {"2", "<null>"}, {"3", "<null>"}}},
        // A chain: STATUS joins PEDIDO, NOTA joins PEDIDO.
        {"SELECT P.NR_PEDIDO, NVL(INITCAP(S.DESCRICAO), 'Sem Status') STATUS, COUNT(N.SERIE) NOTAS "
         "FROM PEDIDO P, STATUS S, NOTA N WHERE P.CD_STATUS = S.CD_STATUS(+) "
         "AND P.NR_NOTA = N.NR_NOTA(+) GROUP BY P.NR_PEDIDO, S.DESCRICAO ORDER BY 1",
         {{"1", "Aberto", "2"}, {"2", "Fechado", "0"}, {"3", "Sem Status", "0"}}},
        // A filter on the outer table in WHERE turns the join into an inner one.
        {"SELECT P.NR_PEDIDO FROM PEDIDO P, STATUS S WHERE P.CD_STATUS = S.CD_STATUS(+) "
         "AND S.DESCRICAO = 'FECHADO'",
         {{"2"}}},
    };
    // SCOPED_TRACE names the statement in any failure. The catch turns a thrown error into a
    // failure, so the remaining cases still run. last_.sql is printed beside it so the rewritten
    // statement can be read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            EXPECT_EQ(rows(c.statement), c.expected) << last_.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << last_.sql;
        }
    }
}

// Items were inserted 1, 2, 3, 9. A limit applied after sorting would keep 9 and 3 for the first
// case instead of 2 and 1.
TEST_F(RewriteTest, RownumLimitsApplyBeforeTheOrderBy) {
    struct Case {
        const char* statement;
        Rows expected;
    };
    // ORDER BY QTD * -1 sorts the three rows read first (QTD 10, 20, 30) as 30, 20, 10, giving 3,
    // 2, 1. ROWNUM = 2 must return nothing because no row can be the second without a first kept.
    // Each product's correlated sub-query returns the QTD of the item with the same code.
    const Case cases[] = {
        // Oracle takes the first two rows it reads, then sorts those.
        {"SELECT CD_ITEM FROM ITENS WHERE ROWNUM <= 2 ORDER BY CD_ITEM DESC", {{"2"}, {"1"}}},
        {"SELECT CD_ITEM FROM ITENS WHERE ROWNUM < 3 AND TIPO = 'P' ORDER BY 1 DESC",
         {{"2"}, {"1"}}},
        {"SELECT * FROM (SELECT 2 SEQUENCIA, 'E' TIPO FROM DUAL UNION "
         "SELECT 1 SEQUENCIA, 'P' TIPO FROM DUAL) WHERE ROWNUM = 1 ORDER BY SEQUENCIA",
         {{"1", "P"}}},
        // Sort keys outside the select list.
        {"SELECT CD_ITEM FROM ITENS WHERE ROWNUM <= 3 ORDER BY QTD * -1", {{"3"}, {"2"}, {"1"}}},
        {"SELECT I.* FROM ITENS I WHERE ROWNUM <= 2 ORDER BY LENGTH(I.TIPO), I.QTD DESC",
         {{"2", "P", "20"}, {"1", "P", "10"}}},
        {"SELECT CD_ITEM FROM ITENS WHERE ROWNUM = 2", {}},
        {"SELECT CD_ITEM FROM ITENS WHERE ROWNUM <= 0", {}},
        {"SELECT P.NO_PRODUTO, NVL((SELECT I.QTD FROM ITENS I WHERE I.CD_ITEM = P.CD_PRODUTO "
         "AND ROWNUM = 1), 0) QTD FROM PRODUTO P ORDER BY 1",
         {{"Arruela", "30"}, {"Parafuso", "10"}, {"Porca", "20"}}},
        // Each block of a union keeps its own limit.
        {"SELECT CD_ITEM FROM ITENS WHERE ROWNUM = 1 UNION ALL "
         "SELECT CD_PRODUTO FROM PRODUTO WHERE 1 >= ROWNUM",
         {{"1"}, {"1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            EXPECT_EQ(rows(c.statement), c.expected) << last_.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << last_.sql;
        }
    }
}

// First case: the sub-query orders 9(40), 3, 2, 1. The outer filter drops 9 and then numbers the
// other three 1 to 3, so numbering follows the inner order, not the filter.
TEST_F(RewriteTest, RownumNumbersRowsInTheOrderOfTheOrderedSubquery) {
    // By an output column of the sub-query: the window orders explicitly.
    EXPECT_EQ(rows("SELECT ROWNUM LINHA, X.* FROM (SELECT CD_ITEM, QTD FROM ITENS "
                   "ORDER BY QTD DESC) X WHERE X.CD_ITEM < 9"),
              (Rows{{"1", "3", "30"}, {"2", "2", "20"}, {"3", "1", "10"}}));
    // The rewrite must carry the inner sort into an explicit ORDER BY on the outer alias's column;
    // the backtick quoting is the form last_.sql holds.
    EXPECT_NE(last_.sql.find("ORDER BY `X`.`QTD` DESC"), std::string::npos) << last_.sql;
    // By an expression the sub-query does not yield: the rows are numbered in
    // the order SQLite reads the sorted sub-query.
    EXPECT_EQ(rows("SELECT ROWNUM N, Y.NO_PRODUTO FROM (SELECT NO_PRODUTO FROM PRODUTO "
                   "ORDER BY LENGTH(NO_PRODUTO) DESC, CD_PRODUTO) Y"),
              (Rows{{"1", "Parafuso"}, {"2", "Arruela"}, {"3", "Porca"}}));
    // Row numbers of a window by position, with the whole numbered list in order.
    EXPECT_EQ(rows("SELECT * FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT NO_PRODUTO, CD_PRODUTO "
                   "FROM PRODUTO ORDER BY 1) X) Z WHERE LINHA BETWEEN 2 AND 3"),
              (Rows{{"2", "Parafuso", "1"}, {"3", "Porca", "2"}}));
}

// NOTA 100 has series A and B; ordering by SERIE DESC puts B first, so LINHA = 1 keeps the row
// worth 70.
TEST_F(RewriteTest, WindowFunctionsKeepTheirPartitionAndOrder) {
    EXPECT_EQ(rows("SELECT * FROM (SELECT ROW_NUMBER() OVER(PARTITION BY N.NR_NOTA ORDER BY "
                   "N.SERIE DESC) LINHA, N.* FROM NOTA N) WHERE LINHA = 1"),
              (Rows{{"1", "100", "B", "70"}}));
    // LEAD over QTD: 10 goes to 20 - 1 = 19, 20 to 29 and 30 to 39. Item 9 (QTD 40) has no next
    // row, so NVL replaces the NULL with '999999'.
    EXPECT_EQ(rows("SELECT CD_ITEM, NVL(LEAD(QTD) OVER(ORDER BY QTD) - 1, '999999') ATE "
                   "FROM ITENS ORDER BY CD_ITEM"),
              (Rows{{"1", "19"}, {"2", "29"}, {"3", "39"}, {"9", "999999"}}));
}

// The CREATE SEQUENCE translation reports the sequence's name, start and step in last_, which the
// next three checks read.
TEST_F(RewriteTest, SequencesDrawThroughTheEngine) {
    exec("CREATE SEQUENCE SEQ_NOTA START WITH 500 INCREMENT BY 10");
    EXPECT_EQ(last_.object_name, "SEQ_NOTA");
    EXPECT_EQ(last_.sequence_start, 500);
    EXPECT_EQ(last_.sequence_increment, 10);
    EXPECT_EQ(value("SELECT SEQ_NOTA.NEXTVAL QTD FROM DUAL"), "500");
    // Draws go 500, 510, and the INSERT takes 520. CURRVAL must then return that same 520, the
    // last value drawn on this connection.
    EXPECT_EQ(value("SELECT SEQ_NOTA.NEXTVAL QTD FROM DUAL"), "510");
    exec("INSERT INTO NOTA (NR_NOTA, SERIE) VALUES (SEQ_NOTA.NEXTVAL, 'C')");
    EXPECT_EQ(value("SELECT NR_NOTA FROM NOTA WHERE SERIE = 'C'"),
              value("SELECT SEQ_NOTA.CURRVAL FROM DUAL"));
    EXPECT_EQ(error_of("SELECT SEQ_NADA.NEXTVAL FROM DUAL"),
              "ORA-02289: sequence does not exist: SEQ_NADA");
}

// The signature registered in catalog_ maps the package function to the SQLite function test_args.
// Its parameter order is what named arguments are placed by.
TEST_F(RewriteTest, StoredFunctionsTakeNamedArgumentsInDeclarationOrder) {
    FunctionSignature f;
    f.name = "PCK_VENDA.F_CALCULA_VENDA_PRODUTO";
    f.parameters = {"V_CD_PRODUTO", "V_MARGEM", "V_DESCONTO", "V_ID", "V_VL_DESC_SOBRE_VL_VENDA"};
    f.result = Type::Number;
    f.sqlite_name = "test_args";
    catalog_.functions[f.name] = f;
    // Echoes its arguments, so that the order can be seen.
    sqlite3_create_function_v2(
        db_, "test_args", -1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            // sqlite3_value_text yields a null pointer for SQL NULL, which is written as "null" so
            // gaps in the argument list are visible.
            std::string out;
            for (int i = 0; i < argc; ++i) {
                if (i > 0)
                    out += ",";
                const auto* t = sqlite3_value_text(argv[i]);
                out += t ? reinterpret_cast<const char*>(t) : "null";
            }
            // SQLITE_TRANSIENT makes SQLite copy the text before out is destroyed at the end of
            // the lambda.
            sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
        },
        nullptr, nullptr, nullptr);
    // Three positional arguments fill slots 1 to 3, and V_ID => goes to slot 4. Nothing names the
    // fifth, so only four values reach the function.
    EXPECT_EQ(value("SELECT PCK_VENDA.F_CALCULA_VENDA_PRODUTO(P.CD_PRODUTO, 30, NULL, "
                    "V_ID => NVL(NULL, 7)) FROM PRODUTO P WHERE P.CD_PRODUTO = 1"),
              "1,30,null,7");
    // V_VL_DESC_SOBRE_VL_VENDA (fifth) and V_ID (fourth) are reordered by declaration. The skipped
    // second and third slots are passed as NULL, giving "1,null,null,2,S".
    EXPECT_EQ(value("SELECT PCK_VENDA.F_CALCULA_VENDA_PRODUTO(1, V_VL_DESC_SOBRE_VL_VENDA => 'S', "
                    "V_ID => 2) FROM DUAL"),
              "1,null,null,2,S");
    // An unknown parameter name, the same name given twice, and a function missing from the
    // catalog each fail with their own message.
    EXPECT_NE(error_of("SELECT PCK_VENDA.F_CALCULA_VENDA_PRODUTO(1, V_NADA => 2) FROM DUAL")
                  .find("has no parameter V_NADA"),
              std::string::npos);
    EXPECT_NE(error_of("SELECT PCK_VENDA.F_CALCULA_VENDA_PRODUTO(1, V_MARGEM => 2, V_MARGEM => 3) "
                       "FROM DUAL")
                  .find("given twice"),
              std::string::npos);
    EXPECT_NE(error_of("SELECT PCK_VENDA.F_OUTRA(1) FROM DUAL").find("unknown function"),
              std::string::npos);
}

// When text meets a number, the text side is converted to a number. TO_CHAR(CD_ITEM) IN (1, 2)
// therefore still matches items 1 and 2, and the NOT IN case leaves only item 9.
TEST_F(RewriteTest, ComparisonsConvertTextToTheOtherSidesType) {
    EXPECT_EQ(value("SELECT COUNT(*) FROM ITENS WHERE CD_ITEM = '2'"), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ITENS WHERE TO_CHAR(CD_ITEM) IN (1, 2)"), "2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ITENS WHERE CD_ITEM BETWEEN '2' AND '3'"), "2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ITENS WHERE TO_CHAR(CD_ITEM) IN (SELECT CD_PRODUTO "
                    "FROM PRODUTO)"),
              "3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ITENS WHERE CD_ITEM NOT IN (SELECT TO_CHAR(CD_PRODUTO) "
                    "FROM PRODUTO)"),
              "1");
    // '11/03/2024' is read as a DD/MM/YYYY date. Only order 2 (12 March) is on or after it; order
    // 3's NULL date never matches.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PEDIDO WHERE DT_PEDIDO >= '11/03/2024'"), "1");
    // Text compared with text is not converted, so 'n' does not match the stored 'N'.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PRODUTO WHERE ATIVO = 'n'"), "0");
}

TEST_F(RewriteTest, DmlStatementsWriteAndConvertValues) {
    // The positional :1 is bound under the key "#1". "1,5" uses a decimal comma and must reach the
    // number column as 1.5.
    exec("INSERT INTO PEDIDO (NR_PEDIDO, NR_NOTA, DT_PEDIDO) VALUES (:NR, :1, :DT)",
         {{"NR", Value("4")}, {"#1", Value("1,5")}, {"DT", Value("20/03/2024 08:00:00")}});
    EXPECT_EQ(last_.placeholders, (std::vector<std::string>{"NR", "#1", "DT"}));
    EXPECT_EQ(rows("SELECT NR_PEDIDO, NR_NOTA, DT_PEDIDO FROM PEDIDO WHERE NR_PEDIDO = :NR "
                   "OR NR_PEDIDO = :NR + 100",
                   {{"NR", Value(4)}}),
              (Rows{{"4", "1.5", "2024-03-20 08:00:00"}}));
    // :NR appears twice but is listed once, so each name is bound a single time.
    EXPECT_EQ(last_.placeholders, std::vector<std::string>{"NR"});
    // Binds bound as text convert as Oracle converts them against numbers and dates.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PEDIDO WHERE NR_NOTA = :N AND DT_PEDIDO < :D",
                    {{"N", Value("1,5")}, {"D", Value("21/03/2024")}}),
              "1");
    EXPECT_EQ(value("SELECT :N * 2 FROM DUAL", {{"N", Value("1,5")}}), "3");
    // A date at noon is a whole Julian day; the column keeps it as a date.
    exec(
        "INSERT INTO PEDIDO (NR_PEDIDO, DT_PEDIDO) VALUES (6, TO_DATE('15/03/2024 12:00', "
        "'DD/MM/YYYY HH24:MI'))");
    // The time part is kept, and the value comes back as a date text rather than as a number.
    EXPECT_EQ(value("SELECT DT_PEDIDO FROM PEDIDO WHERE NR_PEDIDO = 6"), "2024-03-15 12:00:00");
    exec("DELETE FROM PEDIDO WHERE NR_PEDIDO = 6");

    // The alias P in both UPDATE and SET must be accepted. The sub-query's MAX status is 2, and
    // DT_PEDIDO + 1 moves 20 March to 21 March.
    exec(
        "UPDATE PEDIDO P SET P.CD_STATUS = (SELECT MAX(S.CD_STATUS) FROM STATUS S), "
        "DT_PEDIDO = DT_PEDIDO + 1 WHERE P.NR_PEDIDO = 4");
    EXPECT_EQ(rows("SELECT CD_STATUS, TO_CHAR(DT_PEDIDO, 'DD/MM') FROM PEDIDO WHERE NR_PEDIDO = 4"),
              (Rows{{"2", "21/03"}}));
    // The empty string '' is stored as NULL, so orders 1 and 2 yield two statuses with a NULL
    // description. The aliased DELETE then removes codes 11 and 12, leaving the original two.
    exec(
        "INSERT INTO STATUS (CD_STATUS, DESCRICAO) SELECT NR_PEDIDO + 10, '' FROM PEDIDO "
        "WHERE NR_PEDIDO < 3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM STATUS WHERE DESCRICAO IS NULL"), "2");
    exec("DELETE FROM STATUS S WHERE S.CD_STATUS > 10");
    EXPECT_EQ(value("SELECT COUNT(*) FROM STATUS"), "2");
    // A date column refuses what is not a date.
    EXPECT_NE(error_of("INSERT INTO PEDIDO (NR_PEDIDO, DT_PEDIDO) VALUES (5, 'amanha')")
                  .find("ORA-01858"),
              std::string::npos);
    // The same bad date also fails with DatabaseError when sent through raw.
    EXPECT_THROW(raw("INSERT INTO PEDIDO (NR_PEDIDO, DT_PEDIDO) VALUES (5, 'amanha')"),
                 DatabaseError);
}

// Ascending order puts NULL last and descending order puts it first, unless NULLS FIRST says
// otherwise.
TEST_F(RewriteTest, NullsSortAsOracleSortsThem) {
    EXPECT_EQ(rows("SELECT CD_STATUS FROM PEDIDO ORDER BY CD_STATUS"),
              (Rows{{"1"}, {"2"}, {"<null>"}}));
    EXPECT_EQ(rows("SELECT CD_STATUS FROM PEDIDO ORDER BY CD_STATUS DESC"),
              (Rows{{"<null>"}, {"2"}, {"1"}}));
    EXPECT_EQ(rows("SELECT CD_STATUS FROM PEDIDO ORDER BY CD_STATUS NULLS FIRST"),
              (Rows{{"<null>"}, {"1"}, {"2"}}));
    // A select-list alias inside an ORDER BY expression.
    EXPECT_EQ(rows("SELECT CD_STATUS S FROM PEDIDO ORDER BY NVL(S, 9)"),
              (Rows{{"1"}, {"2"}, {"<null>"}}));
}

// Unaliased expressions are named by their text in upper case with spaces removed, so 'x' becomes
// 'X'. A plain column keeps only its bare name, and a quoted alias keeps its case.
TEST_F(RewriteTest, ColumnsAreNamedAndTypedAsOracleReturnsThem) {
    rows(
        "SELECT P.NR_PEDIDO, P.DT_PEDIDO + 1, NVL(P.DT_PEDIDO, SYSDATE) DT, "
        "MAX(P.DT_PEDIDO) ULTIMO, SYSDATE - P.DT_PEDIDO DIAS, "
        "CASE WHEN 1 = 1 THEN P.DT_PEDIDO END \"Quando\", TO_CHAR(P.NR_PEDIDO), "
        "DECODE(P.NR_PEDIDO, 1, TRUNC(SYSDATE)) D, COUNT(*), P.CD_STATUS || 'x' "
        "FROM PEDIDO P GROUP BY P.NR_PEDIDO, P.DT_PEDIDO, P.CD_STATUS");
    EXPECT_EQ(
        last_.column_names,
        (std::vector<std::string>{"NR_PEDIDO", "P.DT_PEDIDO+1", "DT", "ULTIMO", "DIAS", "Quando",
                                  "TO_CHAR(P.NR_PEDIDO)", "D", "COUNT(*)", "P.CD_STATUS||'X'"}));
    // A date plus a number stays a date, while SYSDATE minus a date is a Number. DECODE takes its
    // type from TRUNC(SYSDATE), and COUNT(*) is an Integer.
    EXPECT_EQ(last_.column_types,
              (std::vector<Type>{Type::Integer, Type::DateTime, Type::DateTime, Type::DateTime,
                                 Type::Number, Type::DateTime, Type::Text, Type::DateTime,
                                 Type::Integer, Type::Text}));
    // Through a view and a sub-query the types survive.
    exec("CREATE VIEW V_PEDIDO AS SELECT NR_PEDIDO, DT_PEDIDO + 0 DT FROM PEDIDO");
    // Index 1 is the view's DT column; DT_PEDIDO + 0 must keep the date type through CREATE VIEW.
    EXPECT_EQ(last_.object_columns.at(1).type, Type::DateTime);
    // Through the view and an outer sub-query, the value still comes back as date text and is
    // typed DateTime.
    EXPECT_EQ(rows("SELECT X.DT FROM (SELECT V.* FROM V_PEDIDO V WHERE NR_PEDIDO = 1) X"),
              (Rows{{"2024-03-10"}}));
    EXPECT_EQ(last_.column_types, std::vector<Type>{Type::DateTime});
}

}  // namespace
}  // namespace dero::db::sqlite::test
