/*
 * Checks the pieces of a procedure call. Names are split and checked, and an anonymous block calls
 * the procedure with positional binds. The describe query gets its binds, and rows of argument
 * metadata become a ProcedureDescription. That step picks one owner by rank and one overload, and
 * keeps the top-level arguments in position order.
 */
#include "db/oracle/procedure_call.hpp"

#include <gtest/gtest.h>

#include "db/error.hpp"

namespace dero::db::oracle {
namespace {

TEST(OracleProcedureCall, NamesSplitIntoPlainIdentifiersOnly) {
    // Parts are uppercased. Letters, digits, _, $ and # are allowed after a leading letter, in one
    // to three dot-separated parts.
    EXPECT_EQ(split_procedure_name("p_x"), (std::vector<std::string>{"P_X"}));
    EXPECT_EQ(split_procedure_name("Pck_Gestao_Web.P_Grava$#1"),
              (std::vector<std::string>{"PCK_GESTAO_WEB", "P_GRAVA$#1"}));
    EXPECT_EQ(split_procedure_name("APP.PCK.P").size(), 3u);
    // Rejected: empty or extra parts, and anything beyond a plain identifier, such as spaces,
    // quotes, parentheses or SQL text.
    for (const char* bad : {"", "P_X; DROP TABLE T", "P_X(1)", ".P", "P.", "A..B", "A.B.C.D", "1P",
                            "P X", "\"P\"", "P--"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(split_procedure_name(bad), DatabaseError);
    }
}

TEST(OracleProcedureCall, AnonymousBlockBindsEveryPositionInOrder) {
    EXPECT_EQ(call_block("PCK_GESTAO_WEB.P_CANCELA_PEDIDO", 3),
              "BEGIN PCK_GESTAO_WEB.P_CANCELA_PEDIDO(:1, :2, :3); END;");
    EXPECT_EQ(call_block("p_x", 1), "BEGIN P_X(:1); END;");
    // With no arguments the call has no parentheses.
    EXPECT_EQ(call_block("P_NO_ARGS", 0), "BEGIN P_NO_ARGS; END;");
    EXPECT_THROW(call_block("P_X(1); EXECUTE IMMEDIATE 'x'", 0), DatabaseError);
}

TEST(OracleProcedureCall, DescribeBindsNameTheParts) {
    // Two parts fill the first two binds; the third, for the missing part, is NULL.
    auto binds = describe_binds({"PCK", "P"});
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(binds[0].name, "A");
    EXPECT_EQ(binds[0].value, Value("PCK"));
    EXPECT_EQ(binds[1].value, Value("P"));
    EXPECT_TRUE(binds[2].value.is_null());
}

// Rows as the describe query returns them.
class DescriptionFromRows : public ::testing::Test {
  protected:
    // The object name is always P_GRAVA, and sequence follows insertion order from 1. data_level
    // defaults to 0, a top-level argument.
    void add(int rank, const char* owner, const char* package, const char* overload, int position,
             const char* argument, const char* type, const char* in_out, int data_level = 0) {
        ArgumentRow r;
        r.rank = rank;
        r.owner = owner;
        r.package = package;
        r.object = "P_GRAVA";
        r.overload = overload;
        r.position = position;
        r.sequence = static_cast<int>(rows.size()) + 1;
        r.data_level = data_level;
        r.argument = argument;
        r.data_type = type;
        r.in_out = in_out;
        rows.push_back(r);
    }
    std::vector<std::string> names(const ProcedureDescription& d) {
        std::vector<std::string> out;
        for (const auto& p : d.parameters)
            out.push_back(p.name);
        return out;
    }
    std::vector<ArgumentRow> rows;
};

TEST_F(DescriptionFromRows, PositionsCountFromZeroWithDirections) {
    // Listed out of order; position 0 is a function result, level 1 a record field.
    add(1, "APP", "PCK", "", 2, "V_TEXTO", "VARCHAR2", "IN/OUT");
    add(1, "APP", "PCK", "", 0, "", "NUMBER", "OUT");
    add(1, "APP", "PCK", "", 1, "V_CODIGO", "NUMBER", "IN");
    add(1, "APP", "PCK", "", 1, "CAMPO", "VARCHAR2", "IN", 1);
    add(1, "APP", "PCK", "", 3, "V_ERRO", "VARCHAR2", "OUT");

    // The function result at position 0 and the level-1 field are left out. Positions 1, 2 and 3
    // become 0, 1 and 2 in order, and the name comes back uppercased.
    auto d = build_description("pck.p_grava", rows);
    EXPECT_EQ(d.name, "PCK.P_GRAVA");
    ASSERT_EQ(d.parameters.size(), 3u);
    EXPECT_EQ(names(d), (std::vector<std::string>{"V_CODIGO", "V_TEXTO", "V_ERRO"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.parameters[i].position, i);
    EXPECT_EQ(d.parameters[0].direction, Direction::In);
    EXPECT_EQ(d.parameters[0].type, "NUMBER");
    // IN/OUT is read as InOut.
    EXPECT_EQ(d.parameters[1].direction, Direction::InOut);
    EXPECT_EQ(d.parameters[2].direction, Direction::Out);
}

TEST_F(DescriptionFromRows, FirstOverloadIsTakenByNumber) {
    // Overloads compare as numbers: "2" is taken, though "10" comes first and also sorts first as
    // text.
    add(1, "APP", "PCK", "10", 1, "V_TEN", "NUMBER", "IN");
    add(1, "APP", "PCK", "2", 1, "V_TWO_A", "NUMBER", "IN");
    add(1, "APP", "PCK", "2", 2, "V_TWO_B", "DATE", "IN");
    add(1, "APP", "PCK", "3", 1, "V_THREE", "VARCHAR2", "IN");
    EXPECT_EQ(names(build_description("PCK.P_GRAVA", rows)),
              (std::vector<std::string>{"V_TWO_A", "V_TWO_B"}));
}

TEST_F(DescriptionFromRows, NameResolvesAsOracleDoes) {
    // Public synonym, private synonym and the current schema all know the name:
    // the current schema wins, then the private synonym.
    add(3, "SUITE", "PCK", "", 1, "V_PUBLIC", "NUMBER", "IN");
    add(2, "OTHER", "PCK", "", 1, "V_PRIVATE", "NUMBER", "IN");
    add(1, "APP", "PCK", "", 1, "V_OWN", "NUMBER", "IN");
    EXPECT_EQ(names(build_description("PCK.P_GRAVA", rows)), (std::vector<std::string>{"V_OWN"}));
    // Removing the rank 1 row leaves rank 2 as the lowest, so the private synonym's arguments are
    // used.
    rows.pop_back();
    EXPECT_EQ(names(build_description("PCK.P_GRAVA", rows)),
              (std::vector<std::string>{"V_PRIVATE"}));
}

TEST_F(DescriptionFromRows, ProcedureWithoutParametersAndUnknownProcedure) {
    // A single row with an empty argument and type stands for a procedure with no parameters,
    // while no rows at all mean the name is unknown.
    add(1, "APP", "", "", 1, "", "", "IN");
    EXPECT_TRUE(build_description("P_GRAVA", rows).parameters.empty());
    EXPECT_THROW(build_description("P_NOPE", {}), DatabaseError);
}

TEST(OracleProcedureCall, ArgumentRowsReadFromTheQueryColumns) {
    ResultSet rs;
    for (const char* name :
         {"RANK_", "OWNER", "PACKAGE_NAME", "OBJECT_NAME", "OVERLOAD", "POSITION", "SEQUENCE",
          "DATA_LEVEL", "ARGUMENT_NAME", "DATA_TYPE", "IN_OUT"})
        rs.columns.push_back(Column{name, Type::Text});
    // A NULL PACKAGE_NAME reads as empty text. The numeric columns come back as ints, and OVERLOAD
    // stays text.
    rs.rows.push_back({Value(2), Value("SUITE"), Value(), Value("P_X"), Value("1"), Value(3),
                       Value(4), Value(0), Value("V_A"), Value("DATE"), Value("OUT")});
    auto r = argument_row(rs, 0);
    EXPECT_EQ(r.rank, 2);
    EXPECT_EQ(r.owner, "SUITE");
    EXPECT_EQ(r.package, "");
    EXPECT_EQ(r.overload, "1");
    EXPECT_EQ(r.position, 3);
    EXPECT_EQ(r.sequence, 4);
    EXPECT_EQ(r.argument, "V_A");
    EXPECT_EQ(r.data_type, "DATE");
    EXPECT_EQ(r.in_out, "OUT");
}

}  // namespace
}  // namespace dero::db::oracle
