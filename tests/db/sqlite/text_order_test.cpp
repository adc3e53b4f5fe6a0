// ORDER BY of texts in the order a Brazilian Oracle session gives them
// (NLS_SORT = WEST_EUROPEAN): base letters first, then accents and case, a
// plain lower-case letter first; blanks and punctuation before digits before
// letters. Comparisons stay binary (NLS_COMP = BINARY).

#include <algorithm>

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

// In the order production gives them.
const std::vector<std::string> kOrdered = {
    "-traço", "123",       "À vista", "Ação",   "acerto", "Acre",    "ana",   "cartao",
    "Cartão", "Cartão 2x", "eden",    "Éden",   "ÉDEN",   "Eduardo", "Érica", "Fábio",
    "Óleo",   "olho",      "Ônibus",  "Úrsula", "Uva",    "Zé",
};

class TextOrderTest : public TranslatorTest {
  protected:
    TextOrderTest() {
        exec("CREATE TABLE PALAVRA (P VARCHAR2(40), N NUMBER)");
        // Inserted in binary order reversed, so no order comes for free.
        std::vector<std::string> shuffled = kOrdered;
        std::sort(shuffled.rbegin(), shuffled.rend());
        for (std::size_t i = 0; i < shuffled.size(); ++i)
            exec("INSERT INTO PALAVRA (P, N) VALUES (:P, " + std::to_string(i) + ")",
                 {{"P", Value(shuffled[i])}});
    }

    std::vector<std::string> column(const std::string& sql, std::size_t at = 0) {
        std::vector<std::string> out;
        for (const auto& row : rows(sql))
            out.push_back(row.at(at));
        return out;
    }
};

TEST_F(TextOrderTest, OrderByTextsIsWestEuropean) {
    EXPECT_EQ(column("SELECT P FROM PALAVRA ORDER BY P"), kOrdered);
    EXPECT_EQ(column("SELECT P FROM PALAVRA ORDER BY 1"), kOrdered);
    EXPECT_EQ(column("SELECT P PALAVRA FROM PALAVRA ORDER BY PALAVRA"), kOrdered);
    EXPECT_EQ(column("SELECT N, P FROM PALAVRA ORDER BY LOWER(P) || '', N", 1).size(),
              kOrdered.size());
    std::vector<std::string> reversed(kOrdered.rbegin(), kOrdered.rend());
    EXPECT_EQ(column("SELECT P FROM PALAVRA ORDER BY P DESC"), reversed);
    // The names of the report that found it: binary order put "ana" last.
    EXPECT_EQ(column("SELECT P FROM PALAVRA WHERE P IN ('Eduardo', 'Fábio', 'Zé', 'ana', "
                     "'Érica') ORDER BY P"),
              (std::vector<std::string>{"ana", "Eduardo", "Érica", "Fábio", "Zé"}));
}

TEST_F(TextOrderTest, WindowsCompoundsAndAnalyticsSortTheSameWay) {
    // The paging window every list uses numbers rows in that order.
    EXPECT_EQ(column("SELECT * FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT P FROM PALAVRA "
                     "ORDER BY P) X) Z WHERE LINHA BETWEEN 3 AND 5",
                     1),
              (std::vector<std::string>{"À vista", "Ação", "acerto"}));
    EXPECT_EQ(column("SELECT P, ROW_NUMBER() OVER (ORDER BY P) R FROM PALAVRA ORDER BY R"),
              kOrdered);
    EXPECT_EQ(column("SELECT P FROM PALAVRA WHERE ROWNUM <= 100 ORDER BY P"), kOrdered);
    std::vector<std::string> with = kOrdered;
    with.insert(with.begin() + 3, "Ábaco");  // after "À vista": a blank comes before b
    EXPECT_EQ(column("SELECT P FROM PALAVRA UNION SELECT 'Ábaco' FROM DUAL ORDER BY 1"), with);
    // Numbers keep their numeric order.
    EXPECT_EQ(column("SELECT N FROM PALAVRA WHERE N IN (2, 10, 9) ORDER BY N"),
              (std::vector<std::string>{"2", "9", "10"}));
}

TEST_F(TextOrderTest, ComparisonsStayBinary) {
    EXPECT_EQ(value("SELECT COUNT(*) FROM PALAVRA WHERE P = 'Eden'"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PALAVRA WHERE P = 'eden'"), "1");
    // By bytes "Zé" comes before "ana", and every accented letter after "z".
    EXPECT_EQ(value("SELECT COUNT(*) FROM PALAVRA WHERE P < 'a'"), "10");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PALAVRA WHERE P > 'z'"), "7");
}

}  // namespace
}  // namespace dero::db::sqlite::test
