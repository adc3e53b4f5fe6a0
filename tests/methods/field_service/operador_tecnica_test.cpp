/*
 * Checks the technician list over HTTP. The constructor sets service appropriation to 'N' for
 * every existing operator, then inserts five operators, and only 951 and 955 are active, enabled
 * for the handheld and enabled for appropriation. With that data the tests can pin down the exact
 * count, the windows, the full list for any caller, and the log lines that a count call and a
 * window call write.
 */
#include <gtest/gtest.h>

#include "methods/field_service/service_fixture.hpp"

namespace dero::methods::field_service::test {
namespace {

// Technicians: active operators enabled for the handheld and for service
// appropriation. The demo's own are taken out so the list is known.
class TechnicianList : public FieldServiceOverHttp {
  protected:
    // Each of 952, 953 and 954 lacks exactly one of the three flags, so a row that is left out
    // shows that each flag must be 'S' on its own.
    TechnicianList() {
        run("UPDATE OPERADOR SET APRO_SERVICO = 'N'");
        for (const char* sql : {
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO, "
                 "AO_ATIVO) VALUES (951, 'Técnico Um', 'S', 'S', 'S')",
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO, "
                 "AO_ATIVO) VALUES (952, 'Sem mobile', 'N', 'S', 'S')",
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO, "
                 "AO_ATIVO) VALUES (953, 'Sem apropriação', 'S', 'N', 'S')",
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO, "
                 "AO_ATIVO) VALUES (954, 'Inativo', 'S', 'S', 'N')",
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO, "
                 "AO_ATIVO) VALUES (955, 'Técnico Dois', 'S', 'S', 'S')",
             })
            run(sql);
    }

    // A null result, as an empty window returns, gives no codes rather than throwing, so windows
    // can be joined without a check.
    std::vector<std::string> codes(const boost::json::value& list) {
        std::vector<std::string> out;
        if (list.is_null())
            return out;
        for (const auto& t : list.at("fields").at("FListaOperadorTecnica").as_array())
            out.emplace_back(t.at("fields").at("FCd_Operador").as_string());
        return out;
    }
};

TEST_F(TechnicianList, CountWindowsAndTheRowsWhoeverAsks) {
    // The count reply carries a single row with an empty code and name and the total in
    // FQtd_Registro, here 2 for 951 and 955.
    const auto count = result_of(get("GetJSONListaOperadorTecnica/x/1/T/0/0"));
    EXPECT_EQ(boost::json::serialize(count),
              R"({"type":"utOperadorTecnica.TListaOperadorTecnica","id":1,"fields":)"
              R"({"FListaOperadorTecnica":[{"type":"utOperadorTecnica.TOperadorTecnica","id":2,)"
              R"("fields":{"FCd_Operador":"","FNo_Operador":"","FQtd_Registro":"2"}}]}})");

    const auto first = result_of(get("GetJSONListaOperadorTecnica/x/1/I/1/1"));
    // The second window is asked for by a different operator. Since the list does not depend on
    // who asks, windows 1..1 and 2..2 together must still give both technicians.
    const auto second = result_of(get("GetJSONListaOperadorTecnica/x/951/I/2/2"));
    std::vector<std::string> windows = codes(first);
    for (const auto& c : codes(second))
        windows.push_back(c);
    // Only the set of codes is checked, so the joined windows are sorted before the comparison.
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows, (std::vector<std::string>{"951", "955"}));
    // Window 3..4 starts past the two rows, so the result is null and not an empty list.
    EXPECT_TRUE(result_of(get("GetJSONListaOperadorTecnica/x/1/I/3/4")).is_null());

    // Every row at once, the same for any operator (or none); the list
    // method answers what its twin does.
    const auto all = get("GetJSONListaOperadorTecnica/x/951/A/0/0");
    // An empty operator segment still gets the same full list.
    EXPECT_EQ(get("GetJSONListaOperadorTecnica/x//A/0/0").body, all.body);
    EXPECT_EQ(get("GetListaOperadorTecnica/x/zz/A/0/0").body, all.body);
    auto every = codes(result_of(all));
    std::sort(every.begin(), every.end());
    EXPECT_EQ(every, (std::vector<std::string>{"951", "955"}));
    EXPECT_NE(all.body.find(R"("FNo_Operador":"Técnico Um")"), std::string::npos) << all.body;
}

TEST_F(TechnicianList, LogLines) {
    // The count call logs the total and a closing line. The window 1..2 call then logs one line
    // per technician before its own closing lines.
    result_of(get("GetJSONListaOperadorTecnica/x/1/T/0/0"));
    result_of(get("GetJSONListaOperadorTecnica/x/1/I/1/2"));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "Preparando para receber operador da técnica. Total: 2",
                               "Operador - Processo Finalizado.",
                               "----------------------------",
                               "Obtendo Operador da técnica: Técnico Um",
                               "Obtendo Operador da técnica: Técnico Dois",
                               "Operador - Processo Finalizado.",
                               "----------------------------",
                           }));
}

}  // namespace
}  // namespace dero::methods::field_service::test
