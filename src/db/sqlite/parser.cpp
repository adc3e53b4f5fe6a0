/*
 * Turns the text of one SQL statement (queries with ROWNUM, (+) markers, MINUS, DATE literals and
 * bind variables, plus INSERT, UPDATE, DELETE and several CREATE forms) into an ast::Statement, or
 * throws DatabaseError naming the construct and its position. parse_statement builds a Parser that
 * tokenizes the whole text up front. A recursive-descent walk then reads the tokens through peek
 * and advance, with one method per grammar level. The state shared across methods is the token
 * cursor, the end offset of the last consumed token (used to close each node's span) and a nesting
 * depth capped by DepthGuard. Any construct it does not translate is rejected rather than skipped,
 * except a fixed set of storage and sequence options that are read and dropped.
 */
#include "db/sqlite/parser.hpp"

#include <charconv>
#include <unordered_set>

#include "db/error.hpp"
#include "db/sqlite/tokenizer.hpp"

namespace dero::db::sqlite {

namespace {

using namespace ast;

// Words that end an expression or a list and so can never be an alias.
bool reserved_word(std::string_view w) {
    // The lookup is exact and case-sensitive, so only upper-case spellings match; AS is included,
    // which is why an alias is never taken from a reserved word.
    static const std::unordered_set<std::string_view> words = {
        "ALL",   "AND",     "AS",        "ASC",    "BETWEEN", "BY",     "CASE",   "CONNECT",
        "CROSS", "DESC",    "DISTINCT",  "ELSE",   "END",     "ESCAPE", "EXISTS", "FETCH",
        "FOR",   "FROM",    "FULL",      "GROUP",  "HAVING",  "IN",     "INNER",  "INTERSECT",
        "INTO",  "IS",      "JOIN",      "LEFT",   "LIKE",    "MINUS",  "MODEL",  "NATURAL",
        "NOT",   "NULL",    "NULLS",     "OFFSET", "ON",      "OR",     "ORDER",  "OUTER",
        "PIVOT", "PRIOR",   "RETURNING", "RIGHT",  "SELECT",  "SET",    "START",  "THEN",
        "UNION", "UNPIVOT", "USING",     "VALUES", "WHEN",    "WHERE",  "WINDOW", "WITH"};
    return words.count(w) > 0;
}

// Only unquoted identifiers can be reserved, so a quoted "FROM" remains a usable name.
bool reserved(const Token& t) {
    return t.kind == TokenKind::Identifier && reserved_word(t.text);
}

// One budget covers nested selects, table references, expressions, NOT and sign chains,
// parentheses and calls together, so deeply nested input fails with a DatabaseError before
// recursion grows without bound.
constexpr int kMaxDepth = 200;

// Single-use: the constructor tokenizes, statement() consumes the tokens once, and nothing resets
// the cursor afterwards.
class Parser {
  public:
    explicit Parser(std::string_view sql) : sql_(sql), tokens_(tokenize(sql)) {}

    // Dispatches on the first token, treating a leading "(" as a query, then requires the
    // statement to end after at most one semicolon; "SELECT 1 FROM t; x" fails at x as
    // unsupported.
    Statement statement() {
        Statement st;
        const Token& t = peek();
        if (starts_query(t) || t.is_symbol("(")) {
            st.type = StatementType::Select;
            st.query = select();
        } else if (t.is_word("INSERT")) {
            insert(st);
        } else if (t.is_word("UPDATE")) {
            update(st);
        } else if (t.is_word("DELETE")) {
            remove(st);
        } else if (t.is_word("CREATE")) {
            create(st);
        } else if (t.kind == TokenKind::End) {
            fail(t, "empty statement");
        } else {
            unsupported(t);
        }
        // Only one trailing semicolon is allowed, so a second statement after it is rejected by
        // the check that follows.
        if (peek().is_symbol(";"))
            advance();
        if (peek().kind != TokenKind::End)
            unsupported(peek());
        return st;
    }

  private:
    // ---- token helpers -------------------------------------------------
    const Token& peek(std::size_t ahead = 0) const {
        // Lookahead past the end returns the last token, so peek(1) or peek(2) near the end never
        // reads out of range.
        const std::size_t i = pos_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token& advance() {
        // The cursor stays on the last token once it is reached, so advancing again returns the
        // same token; last_end_ records where the consumed token ended so callers can close a
        // node's span after the fact.
        const Token& t = tokens_[pos_];
        if (pos_ + 1 < tokens_.size())
            ++pos_;
        last_end_ = t.end;
        return t;
    }
    bool accept_word(std::string_view w) {
        if (!peek().is_word(w))
            return false;
        advance();
        return true;
    }
    bool accept_symbol(std::string_view s) {
        if (!peek().is_symbol(s))
            return false;
        advance();
        return true;
    }
    void expect_word(std::string_view w) {
        if (!accept_word(w))
            fail(peek(), "expected " + std::string(w) + " but found " + show(peek()));
    }
    void expect_symbol(std::string_view s) {
        if (!accept_symbol(s))
            fail(peek(), "expected '" + std::string(s) + "' but found " + show(peek()));
    }

    // Renders a token for error messages close to how it was written, putting back the quotes and
    // the bind colon that tokenizing removed.
    static std::string show(const Token& t) {
        switch (t.kind) {
            case TokenKind::End:
                return "end of statement";
            case TokenKind::String:
                return "'" + t.text + "'";
            case TokenKind::QuotedIdentifier:
                return "\"" + t.text + "\"";
            case TokenKind::Bind:
                return ":" + t.text;
            default:
                return t.text;
        }
    }

    // Every parse error funnels through here, with the offending token's start offset described
    // against the original text; the DatabaseError carries only a message.
    [[noreturn]] void fail(const Token& t, const std::string& what) const {
        throw DatabaseError("cannot translate statement: " + what + " at " +
                            describe_position(sql_, t.begin));
    }
    // An End token gets its own message so that a truncated statement is not reported as an
    // unsupported construct.
    [[noreturn]] void unsupported(const Token& t) const {
        if (t.kind == TokenKind::End)
            fail(t, "unexpected end of statement");
        fail(t, "unsupported construct " + show(t));
    }

    // An RAII counter created at each recursive entry point: it raises depth_ and fails once the
    // count passes kMaxDepth, and its destructor lowers the count on return or unwinding.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth)
                p.fail(p.peek(), "statement nested too deeply");
        }
        ~DepthGuard() { --p.depth_; }
    };

    // A name: unquoted (upper case) or quoted (as written).
    bool is_name(const Token& t) const {
        // Reserved words are excluded so that in "SELECT a FROM t" the FROM is not mistaken for an
        // alias of a, while quoted identifiers are always names.
        return (t.kind == TokenKind::Identifier && !reserved(t)) ||
               t.kind == TokenKind::QuotedIdentifier;
    }
    // The returned text is copied from a reference that stays valid after advance, because tokens_
    // is never modified once built.
    std::string name(std::string_view what) {
        const Token& t = peek();
        if (!is_name(t))
            fail(t, "expected " + std::string(what) + " but found " + show(t));
        advance();
        return t.text;
    }
    // A dot continues the name only when a name follows it; otherwise the dot is reported as
    // unsupported, for example in "t.*" used as a table name.
    std::vector<std::string> dotted_name(std::string_view what) {
        std::vector<std::string> parts{name(what)};
        while (peek().is_symbol(".") && is_name(peek(1))) {
            advance();
            parts.push_back(name(what));
        }
        if (peek().is_symbol("."))
            unsupported(peek());
        return parts;
    }

    // ---- queries -------------------------------------------------------
    static bool starts_query(const Token& t) { return t.is_word("SELECT") || t.is_word("WITH"); }

    // Reads an optional WITH clause, one or more cores joined by set operators, then an ORDER BY
    // that applies to the whole compound. Operators are kept flat in source order with no
    // precedence among them: set_operators[i] sits between cores[i] and cores[i+1].
    SelectPtr select() {
        DepthGuard guard(*this);
        auto s = std::make_unique<Select>();
        s->begin = peek().begin;
        if (accept_word("WITH")) {
            // Named queries: WITH name [(columns)] AS (query), ...
            do {
                CommonTable ct;
                ct.begin = peek().begin;
                ct.name = name("query name");
                if (accept_symbol("(")) {
                    do {
                        ct.columns.push_back(name("column name"));
                    } while (accept_symbol(","));
                    expect_symbol(")");
                }
                expect_word("AS");
                expect_symbol("(");
                // The body recurses through select(), so a named query can itself contain WITH and
                // set operators.
                ct.query = select();
                expect_symbol(")");
                s->with.push_back(std::move(ct));
            } while (accept_symbol(","));
            // After the named queries only SELECT or a parenthesised query may follow, so a WITH
            // clause placed ahead of other statement kinds fails here.
            if (!peek().is_word("SELECT") && !peek().is_symbol("("))
                fail(peek(), "expected SELECT but found " + show(peek()));
        }
        s->cores.push_back(core_or_nested());
        for (;;) {
            std::string op;
            if (accept_word("UNION")) {
                // UNION ALL is folded into a single operator string, so consumers compare whole
                // strings instead of looking for a following ALL.
                op = accept_word("ALL") ? "UNION ALL" : "UNION";
            } else if (accept_word("MINUS")) {
                op = "MINUS";
            } else if (accept_word("INTERSECT")) {
                op = "INTERSECT";
            } else {
                break;
            }
            s->set_operators.push_back(op);
            s->cores.push_back(core_or_nested());
        }
        if (peek().is_word("ORDER")) {
            advance();
            expect_word("BY");
            s->order_by = order_list();
        }
        // Row-limiting and locking clauses are checked only after the whole compound, so they fail
        // here rather than inside a core.
        if (peek().is_word("FOR") || peek().is_word("FETCH") || peek().is_word("OFFSET"))
            unsupported(peek());
        return s;
    }

    // A parenthesised operand becomes a Core holding only nested, as in "(SELECT a FROM t) UNION
    // SELECT b FROM u"; its begin is the opening parenthesis.
    Core core_or_nested() {
        if (peek().is_symbol("(")) {
            Core c;
            c.begin = peek().begin;
            advance();
            c.nested = select();
            expect_symbol(")");
            return c;
        }
        return core();
    }

    // FROM is mandatory, so a select without it fails at expect_word. UNIQUE counts as DISTINCT,
    // and a leading ALL is consumed without effect.
    Core core() {
        Core c;
        c.begin = peek().begin;
        expect_word("SELECT");
        if (accept_word("DISTINCT") || accept_word("UNIQUE")) {
            c.distinct = true;
        } else {
            accept_word("ALL");
        }
        do {
            c.items.push_back(select_item());
        } while (accept_symbol(","));
        // SELECT INTO and BULK COLLECT are checked before FROM is expected so that the error names
        // them instead of reporting a missing FROM.
        if (peek().is_word("INTO") || peek().is_word("BULK"))
            unsupported(peek());
        expect_word("FROM");
        do {
            c.from.push_back(table_ref());
        } while (accept_symbol(","));
        if (accept_word("WHERE"))
            c.where = expr();
        // Hierarchical query clauses are rejected, both here and through PRIOR, CONNECT_BY_ROOT
        // and LEVEL in expressions.
        if (peek().is_word("CONNECT") || peek().is_word("START"))
            unsupported(peek());
        if (peek().is_word("GROUP")) {
            advance();
            expect_word("BY");
            if (peek().is_word("ROLLUP") || peek().is_word("CUBE") || peek().is_word("GROUPING"))
                unsupported(peek());
            do {
                c.group_by.push_back(expr());
            } while (accept_symbol(","));
        }
        if (accept_word("HAVING"))
            c.having = expr();
        return c;
    }

    // A bare * is built here because primary() rejects * as a symbol; a qualified t.* goes through
    // name_expr instead.
    SelectItem select_item() {
        SelectItem item;
        const Token& t = peek();
        if (t.is_symbol("*")) {
            advance();
            item.expr = std::make_unique<Expr>();
            item.expr->kind = ExprKind::Star;
            item.expr->text = "*";
            item.expr->begin = t.begin;
            item.expr->end = t.end;
            return item;
        }
        item.expr = expr();
        // Without AS, an alias is taken only when the next token is a non-reserved name, so
        // "SELECT a, b" and "SELECT a FROM" leave the comma and FROM in place.
        if (accept_word("AS")) {
            item.alias = name("column alias");
        } else if (is_name(peek())) {
            item.alias = name("column alias");
        }
        return item;
    }

    // Shared by ORDER BY, window ORDER BY and index column lists. ASC is the default; without
    // NULLS the nulls field keeps its default.
    std::vector<OrderItem> order_list() {
        std::vector<OrderItem> out;
        do {
            OrderItem o;
            if (peek().is_word("SIBLINGS"))
                unsupported(peek());
            o.expr = expr();
            if (accept_word("DESC")) {
                o.descending = true;
            } else {
                accept_word("ASC");
            }
            // NULLS must be followed by FIRST or LAST; anything else fails at expect_word("LAST").
            if (accept_word("NULLS")) {
                if (accept_word("FIRST")) {
                    o.nulls = NullsOrder::First;
                } else {
                    expect_word("LAST");
                    o.nulls = NullsOrder::Last;
                }
            }
            out.push_back(std::move(o));
        } while (accept_symbol(","));
        return out;
    }

    // Reads either a parenthesised query, which becomes a derived table, or a dotted table name,
    // followed by an optional alias. Database links (@), PARTITION, SAMPLE and flashback AS OF are
    // rejected.
    TableRefPtr table_primary() {
        DepthGuard guard(*this);
        auto r = std::make_unique<TableRef>();
        r->begin = peek().begin;
        if (peek().is_symbol("(")) {
            advance();
            // After "(" a second "(" is accepted only when the parentheses eventually open a
            // query: "((SELECT ...))" is accepted, while "((a JOIN b))" and "(a JOIN b)" are
            // rejected.
            if (starts_query(peek()) || peek().is_symbol("(")) {
                // A parenthesised join is not supported; a query is.
                if (peek().is_symbol("(") && !looks_like_query_in_parens())
                    unsupported(peek());
                r->kind = TableRef::Kind::Derived;
                r->query = select();
                expect_symbol(")");
            } else {
                unsupported(peek());
            }
        } else {
            if (peek().is_word("TABLE") || peek().is_word("LATERAL") || peek().is_word("ONLY"))
                unsupported(peek());
            r->kind = TableRef::Kind::Table;
            r->name = dotted_name("table name");
            if (peek().is_symbol("@"))
                unsupported(peek());
        }
        if (peek().is_word("PARTITION") || peek().is_word("SAMPLE") ||
            (peek().is_word("AS") && peek(1).is_word("OF")))
            unsupported(peek());
        // AS followed by OF was rejected just above, so AS here always introduces an alias.
        if (accept_word("AS")) {
            r->alias = name("table alias");
        } else if (is_name(peek()) && !peek().is_word("PARTITION")) {
            r->alias = name("table alias");
        }
        return r;
    }

    // After "(" and seeing "(", decide whether a query follows (possibly nested in parens).
    bool looks_like_query_in_parens() const {
        // Counts from the current token, which is itself "(": every "(" is skipped and the first
        // other token is tested. For tokens "( ( SELECT", i ends at 2 and the result is true; for
        // "( a" it is false.
        std::size_t i = 0;
        while (peek(i).is_symbol("("))
            ++i;
        return starts_query(peek(i));
    }

    // Builds joins left-deep: "a JOIN b ON x LEFT JOIN c ON y" becomes Join(LEFT, Join(INNER, a,
    // b), c). A bare JOIN is INNER, and OUTER is optional after LEFT, RIGHT or FULL.
    TableRefPtr table_ref() {
        TableRefPtr left = table_primary();
        for (;;) {
            const Token& t = peek();
            std::string type;
            if (t.is_word("JOIN")) {
                advance();
                type = "INNER";
            } else if (t.is_word("INNER")) {
                advance();
                expect_word("JOIN");
                type = "INNER";
            } else if (t.is_word("LEFT") || t.is_word("RIGHT") || t.is_word("FULL")) {
                type = t.text;
                advance();
                accept_word("OUTER");
                expect_word("JOIN");
            } else if (t.is_word("CROSS")) {
                advance();
                expect_word("JOIN");
                type = "CROSS";
            } else if (t.is_word("NATURAL") || (t.is_word("OUTER") && peek(1).is_word("APPLY")) ||
                       t.is_word("PARTITION")) {
                unsupported(t);
            } else {
                break;
            }
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Kind::Join;
            j->begin = left->begin;
            j->join_type = type;
            j->left = std::move(left);
            j->right = table_primary();
            // CROSS JOIN takes no condition; every other join needs ON or USING, and a missing
            // condition fails with a message naming the token found.
            if (type != "CROSS") {
                if (accept_word("ON")) {
                    j->on = expr();
                } else if (accept_word("USING")) {
                    expect_symbol("(");
                    do {
                        j->using_columns.push_back(name("column name"));
                    } while (accept_symbol(","));
                    expect_symbol(")");
                } else {
                    fail(peek(), "expected ON after JOIN but found " + show(peek()));
                }
            }
            left = std::move(j);
        }
        return left;
    }

    // ---- expressions ---------------------------------------------------
    ExprPtr make(ExprKind kind, std::size_t begin) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->begin = begin;
        return e;
    }
    // The node's span runs from the left operand's begin to the right operand's end, so the source
    // text of the whole operation can be recovered.
    ExprPtr binary(std::string op, ExprPtr a, ExprPtr b) {
        auto e = make(ExprKind::Binary, a->begin);
        e->text = std::move(op);
        e->end = b->end;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Precedence from loosest to tightest is OR, AND, NOT, the comparison and postfix tests, + -
    // ||, * /, unary sign, and primary. Operators at one level fold left, so a OR b OR c is (a OR
    // b) OR c.
    ExprPtr expr() {
        DepthGuard guard(*this);
        ExprPtr left = and_expr();
        while (accept_word("OR"))
            left = binary("OR", std::move(left), and_expr());
        return left;
    }

    ExprPtr and_expr() {
        ExprPtr left = not_expr();
        while (accept_word("AND"))
            left = binary("AND", std::move(left), not_expr());
        return left;
    }

    ExprPtr not_expr() {
        if (peek().is_word("NOT")) {
            DepthGuard guard(*this);
            const Token& t = advance();
            auto e = make(ExprKind::Unary, t.begin);
            e->text = "NOT";
            // NOT recurses into itself, so NOT NOT x nests two Unary nodes, and each level counts
            // against the depth limit.
            e->args.push_back(not_expr());
            e->end = e->args[0]->end;
            return e;
        }
        return comparison();
    }

    // Loops so that tests chain left to right: a = b IS NULL parses as (a = b) IS NULL. Right
    // operands are additive, so a comparison never takes NOT, AND or OR on its right side.
    ExprPtr comparison() {
        ExprPtr left = additive();
        for (;;) {
            const Token& t = peek();
            if (t.kind == TokenKind::Symbol &&
                (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                 t.text == "<=" || t.text == ">=")) {
                std::string op = t.text;
                advance();
                // Quantified comparisons such as = ANY (...) are rejected.
                if (peek().is_word("ANY") || peek().is_word("SOME") || peek().is_word("ALL"))
                    unsupported(peek());
                left = binary(op, std::move(left), additive());
                continue;
            }
            bool negated = false;
            // A NOT here is consumed only when IN, LIKE or BETWEEN follows it; any other NOT is
            // left in place and ends the comparison.
            if (t.is_word("NOT") &&
                (peek(1).is_word("IN") || peek(1).is_word("LIKE") || peek(1).is_word("BETWEEN"))) {
                advance();
                negated = true;
            }
            const Token& k = peek();
            if (k.is_word("IS")) {
                advance();
                auto e = make(ExprKind::IsNull, left->begin);
                // IS NOT NULL sets negated; IS followed by anything other than NULL is rejected.
                e->negated = accept_word("NOT");
                if (!peek().is_word("NULL"))
                    unsupported(peek());
                advance();
                e->end = last_end_;
                e->args.push_back(std::move(left));
                left = std::move(e);
            } else if (k.is_word("IN")) {
                advance();
                auto e = make(ExprKind::In, left->begin);
                e->negated = negated;
                e->args.push_back(std::move(left));
                expect_symbol("(");
                // For IN (SELECT ...) the query goes into e->query and args holds only the tested
                // expression; a value list is appended after it, so args[0] is always the tested
                // expression.
                if (starts_query(peek()) ||
                    (peek().is_symbol("(") && looks_like_query_in_parens())) {
                    e->query = select();
                } else {
                    do {
                        e->args.push_back(expr());
                    } while (accept_symbol(","));
                }
                expect_symbol(")");
                e->end = last_end_;
                left = std::move(e);
            } else if (k.is_word("LIKE") || k.is_word("LIKEC") || k.is_word("LIKE2") ||
                       k.is_word("LIKE4")) {
                // The LIKEC, LIKE2 and LIKE4 variants are recognised only so that the error can
                // name them.
                if (!k.is_word("LIKE"))
                    unsupported(k);
                advance();
                auto e = make(ExprKind::Like, left->begin);
                e->negated = negated;
                e->args.push_back(std::move(left));
                // args are the value, the pattern and, when ESCAPE is present, the escape
                // expression.
                e->args.push_back(additive());
                if (accept_word("ESCAPE"))
                    e->args.push_back(additive());
                e->end = e->args.back()->end;
                left = std::move(e);
            } else if (k.is_word("BETWEEN")) {
                advance();
                auto e = make(ExprKind::Between, left->begin);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(additive());
                // Because the bounds are additive, the AND between them is read here as part of
                // BETWEEN and never as a logical AND.
                expect_word("AND");
                e->args.push_back(additive());
                e->end = e->args.back()->end;
                left = std::move(e);
            } else if (negated) {
                unsupported(k);
            } else {
                return left;
            }
        }
    }

    // || shares a level with + and -, so a || b + c parses as (a || b) + c.
    ExprPtr additive() {
        ExprPtr left = multiplicative();
        for (;;) {
            const Token& t = peek();
            if (t.is_symbol("+") || t.is_symbol("-") || t.is_symbol("||")) {
                std::string op = t.text;
                advance();
                left = binary(op, std::move(left), multiplicative());
            } else {
                return left;
            }
        }
    }

    ExprPtr multiplicative() {
        ExprPtr left = unary();
        for (;;) {
            const Token& t = peek();
            if (t.is_symbol("*") || t.is_symbol("/")) {
                std::string op = t.text;
                advance();
                left = binary(op, std::move(left), unary());
            } else if (t.is_word("MOD") && false) {
                return left;
            } else {
                return left;
            }
        }
    }

    // Signs nest, so - -1 becomes Unary(-, Unary(-, 1)), and each level is guarded against
    // excessive depth.
    ExprPtr unary() {
        const Token& t = peek();
        if (t.is_symbol("-") || t.is_symbol("+")) {
            DepthGuard guard(*this);
            advance();
            auto e = make(ExprKind::Unary, t.begin);
            e->text = t.text;
            e->args.push_back(unary());
            e->end = e->args[0]->end;
            return e;
        }
        if (t.is_word("PRIOR") || t.is_word("CONNECT_BY_ROOT"))
            unsupported(t);
        return primary();
    }

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.kind) {
            case TokenKind::Number: {
                advance();
                auto e = make(ExprKind::Number, t.begin);
                e->text = t.text;
                e->end = t.end;
                return e;
            }
            case TokenKind::String: {
                advance();
                // An empty string literal becomes a Null node, so '' and NULL parse alike.
                auto e = make(t.text.empty() ? ExprKind::Null : ExprKind::String, t.begin);
                e->text = t.text;
                e->end = t.end;
                return e;
            }
            case TokenKind::Bind: {
                advance();
                auto e = make(ExprKind::Bind, t.begin);
                // A bind whose name starts with a digit is positional: at most nine characters are
                // converted and leading zeros are dropped, so :007 becomes #7. Ten or more
                // characters, or a value of zero, is rejected.
                const bool positional = t.text[0] >= '0' && t.text[0] <= '9';
                e->text = positional ? "#" + std::to_string(std::stoll(t.text.substr(
                                                 0, std::min<std::size_t>(t.text.size(), 9))))
                                     : t.text;
                if (positional && (t.text.size() > 9 || e->text == "#0"))
                    fail(t, "invalid positional bind :" + t.text);
                e->end = t.end;
                return e;
            }
            // unsupported never returns, so no case falls through into the next; only "(" among
            // symbols can start an operand.
            case TokenKind::Symbol:
                if (t.is_symbol("("))
                    return parenthesised();
                unsupported(t);
            case TokenKind::End:
                unsupported(t);
            case TokenKind::Identifier:
            case TokenKind::QuotedIdentifier:
                break;
        }
        if (t.kind == TokenKind::Identifier) {
            if (t.text == "NULL") {
                advance();
                auto e = make(ExprKind::Null, t.begin);
                e->end = t.end;
                return e;
            }
            if (t.text == "CASE")
                return case_expr();
            if (t.text == "EXISTS") {
                advance();
                auto e = make(ExprKind::Exists, t.begin);
                expect_symbol("(");
                e->query = select();
                expect_symbol(")");
                e->end = last_end_;
                return e;
            }
            // DATE followed by a string becomes a Date node carrying the literal's text; DATE
            // without a string continues as an ordinary name or call.
            if (t.text == "DATE" && peek(1).kind == TokenKind::String) {
                advance();
                const Token& s = advance();
                auto e = make(ExprKind::Date, t.begin);
                e->text = s.text;
                e->end = s.end;
                return e;
            }
            // TIMESTAMP and INTERVAL literals are rejected, but the same words followed by
            // anything else continue as names.
            if ((t.text == "TIMESTAMP" || t.text == "INTERVAL") &&
                peek(1).kind == TokenKind::String)
                unsupported(t);
            if (t.text == "ROWNUM") {
                advance();
                auto e = make(ExprKind::Rownum, t.begin);
                e->end = t.end;
                return e;
            }
            if (t.text == "LEVEL" || t.text == "ROWID" || t.text == "SYSTIMESTAMP" ||
                t.text == "CURRENT_DATE" || t.text == "CURRENT_TIMESTAMP" || t.text == "CAST" ||
                t.text == "MULTISET" || t.text == "CURSOR")
                unsupported(t);
            // Any remaining reserved word cannot start an operand, so a stray FROM or WHERE in
            // operand position fails here.
            if (reserved(t))
                unsupported(t);
        }
        return name_expr();
    }

    // A parenthesised query becomes a scalar Subquery node. Otherwise the inner expression itself
    // is returned, with no node for the parentheses, and its span is widened to cover them. A
    // comma inside, as in a row value (a, b), is rejected.
    ExprPtr parenthesised() {
        DepthGuard guard(*this);
        const Token& open = advance();
        if (starts_query(peek()) || (peek().is_symbol("(") && looks_like_query_in_parens())) {
            auto e = make(ExprKind::Subquery, open.begin);
            e->query = select();
            expect_symbol(")");
            e->end = last_end_;
            return e;
        }
        ExprPtr inner = expr();
        if (peek().is_symbol(","))
            unsupported(peek());
        expect_symbol(")");
        // Keep the parentheses in the text range so that unaliased names match Oracle's.
        inner->begin = open.begin;
        inner->end = last_end_;
        return inner;
    }

    // args layout: the optional operand first (case_has_operand), then WHEN/THEN pairs, then the
    // ELSE value (case_has_else). CASE x WHEN 1 THEN 'a' ELSE 'b' END gives args [x, 1, 'a', 'b'].
    ExprPtr case_expr() {
        const Token& t = advance();
        auto e = make(ExprKind::Case, t.begin);
        if (!peek().is_word("WHEN")) {
            e->case_has_operand = true;
            e->args.push_back(expr());
        }
        if (!peek().is_word("WHEN"))
            fail(peek(), "expected WHEN but found " + show(peek()));
        while (accept_word("WHEN")) {
            e->args.push_back(expr());
            expect_word("THEN");
            e->args.push_back(expr());
        }
        if (accept_word("ELSE")) {
            e->case_has_else = true;
            e->args.push_back(expr());
        }
        expect_word("END");
        e->end = last_end_;
        return e;
    }

    // column, t.column, schema.t.column, t.*, f(...), pkg.f(...), seq.NEXTVAL
    ExprPtr name_expr() {
        // Collects dot-separated parts without the reserved-word check after the first. A
        // following "(" makes the name a call; otherwise the last part is the column and the rest
        // its qualifier, so s.t.c gives text c and qualifier [s, t].
        const Token& first = peek();
        std::vector<std::string> parts{first.text};
        // quoted reflects only the last part, the one that becomes the column name.
        bool last_quoted = first.kind == TokenKind::QuotedIdentifier;
        advance();
        while (peek().is_symbol(".")) {
            advance();
            const Token& p = peek();
            // A * after a dot ends the name at once as a qualified Star, as in t.*.
            if (p.is_symbol("*")) {
                advance();
                auto e = make(ExprKind::Star, first.begin);
                e->qualifier = std::move(parts);
                e->text = "*";
                e->end = last_end_;
                return e;
            }
            if (p.kind != TokenKind::Identifier && p.kind != TokenKind::QuotedIdentifier)
                unsupported(p);
            parts.push_back(p.text);
            last_quoted = p.kind == TokenKind::QuotedIdentifier;
            advance();
        }
        // More than three parts is rejected for columns and calls alike, as in a.b.c.d.
        if (parts.size() > 3)
            fail(first, "name with too many parts");
        if (peek().is_symbol("("))
            return function_call(first, std::move(parts));
        auto e = make(ExprKind::Column, first.begin);
        e->text = parts.back();
        parts.pop_back();
        e->qualifier = std::move(parts);
        e->quoted = last_quoted;
        // The (+) outer-join marker arrives as a single symbol token and applies only to a column.
        if (accept_symbol("(+)"))
            e->outer_marker = true;
        e->end = last_end_;
        if (peek().is_symbol("@"))
            unsupported(peek());
        return e;
    }

    // text is the dotted name joined back together, for example pkg.f. TRIM and EXTRACT branch off
    // before the usual argument list because their syntax uses keywords.
    ExprPtr function_call(const Token& first, std::vector<std::string> parts) {
        DepthGuard guard(*this);
        auto e = make(ExprKind::Function, first.begin);
        std::string full;
        for (const auto& p : parts) {
            if (!full.empty())
                full += '.';
            full += p;
        }
        e->text = full;
        e->qualifier = std::move(parts);
        expect_symbol("(");
        if (full == "TRIM")
            return trim_call(std::move(e));
        if (full == "EXTRACT")
            return extract_call(std::move(e));
        // f(*) sets star_argument and leaves args empty, as does f().
        if (peek().is_symbol("*")) {
            advance();
            e->star_argument = true;
        } else if (!peek().is_symbol(")")) {
            if (accept_word("DISTINCT") || accept_word("UNIQUE")) {
                e->distinct = true;
            } else {
                accept_word("ALL");
            }
            // arg_names stays parallel to args while parsing, with an empty string for each
            // positional argument, and is cleared when nothing was named, so a non-empty arg_names
            // means at least one name => value pair. A positional argument after a named one
            // fails; the reverse order is allowed.
            bool any_named = false;
            do {
                if (is_name(peek()) && peek(1).is_symbol("=>")) {
                    e->arg_names.push_back(peek().text);
                    advance();
                    advance();
                    any_named = true;
                } else {
                    if (any_named)
                        fail(peek(), "positional argument after a named argument");
                    e->arg_names.emplace_back();
                }
                e->args.push_back(expr());
            } while (accept_symbol(","));
            if (!any_named)
                e->arg_names.clear();
        }
        expect_symbol(")");
        // Aggregate modifiers written after the closing parenthesis are rejected.
        if (peek().is_word("WITHIN") || peek().is_word("KEEP") || peek().is_word("IGNORE") ||
            peek().is_word("RESPECT"))
            unsupported(peek());
        // OVER supports only PARTITION BY and ORDER BY; a ROWS or RANGE frame is rejected.
        if (peek().is_word("OVER")) {
            advance();
            expect_symbol("(");
            e->over = std::make_unique<Window>();
            if (accept_word("PARTITION")) {
                expect_word("BY");
                do {
                    e->over->partition.push_back(expr());
                } while (accept_symbol(","));
            }
            if (accept_word("ORDER")) {
                expect_word("BY");
                e->over->order = order_list();
            }
            if (peek().is_word("ROWS") || peek().is_word("RANGE"))
                unsupported(peek());
            expect_symbol(")");
        }
        e->end = last_end_;
        return e;
    }

    // TRIM([[LEADING|TRAILING|BOTH] [set] FROM] s) -> LTRIM/RTRIM/TRIM(s, set)
    ExprPtr trim_call(ExprPtr e) {
        // Mode defaults to BOTH. With a mode, FROM is required: TRIM(LEADING FROM s) has no set,
        // and TRIM(LEADING 'x' FROM s) has set 'x'. Without a mode, TRIM('x' FROM s) becomes
        // TRIM(s, 'x'), and TRIM(s) stays one argument.
        std::string mode = "BOTH";
        bool had_mode = false;
        if (peek().is_word("LEADING") || peek().is_word("TRAILING") || peek().is_word("BOTH")) {
            mode = peek().text;
            advance();
            had_mode = true;
        }
        ExprPtr set;
        ExprPtr value;
        if (had_mode && accept_word("FROM")) {
            value = expr();
        } else {
            ExprPtr first = expr();
            if (accept_word("FROM")) {
                set = std::move(first);
                value = expr();
            } else {
                if (had_mode)
                    fail(peek(), "expected FROM in TRIM");
                value = std::move(first);
            }
        }
        expect_symbol(")");
        e->text = mode == "LEADING" ? "LTRIM" : mode == "TRAILING" ? "RTRIM" : "TRIM";
        // The qualifier is reset to the new single-part name so that it agrees with text after
        // renaming to LTRIM or RTRIM.
        e->qualifier = {e->text};
        e->args.push_back(std::move(value));
        if (set)
            e->args.push_back(std::move(set));
        e->end = last_end_;
        return e;
    }

    // EXTRACT(YEAR FROM d) -> EXTRACT('YEAR', d)
    ExprPtr extract_call(ExprPtr e) {
        // Only the six date and time fields are accepted; the field becomes a String argument
        // placed before the source expression.
        const Token& part = peek();
        if (!(part.is_word("YEAR") || part.is_word("MONTH") || part.is_word("DAY") ||
              part.is_word("HOUR") || part.is_word("MINUTE") || part.is_word("SECOND")))
            unsupported(part);
        advance();
        expect_word("FROM");
        auto p = make(ExprKind::String, part.begin);
        p->text = part.text;
        p->end = part.end;
        e->args.push_back(std::move(p));
        e->args.push_back(expr());
        expect_symbol(")");
        e->end = last_end_;
        return e;
    }

    // ---- DML -----------------------------------------------------------
    void insert(Statement& st) {
        // Multi-table INSERT is rejected. Column names may be qualified, but only their last part
        // is kept, and exactly one VALUES row or a query must follow.
        advance();
        st.type = StatementType::Insert;
        if (peek().is_word("ALL") || peek().is_word("FIRST"))
            unsupported(peek());
        expect_word("INTO");
        st.target = dotted_name("table name");
        if (is_name(peek()) && !peek().is_word("VALUES") && !starts_query(peek()))
            st.alias = name("table alias");
        // "INSERT INTO t (SELECT ...)" is treated as a query source rather than a column list,
        // because looks_like_query_in_parens checks what follows the parenthesis.
        if (peek().is_symbol("(") && !looks_like_query_in_parens()) {
            advance();
            do {
                auto col = dotted_name("column name");
                st.columns.push_back(col.back());
            } while (accept_symbol(","));
            expect_symbol(")");
        }
        if (accept_word("VALUES")) {
            expect_symbol("(");
            std::vector<ExprPtr> row;
            do {
                row.push_back(expr());
            } while (accept_symbol(","));
            expect_symbol(")");
            st.values.push_back(std::move(row));
        } else if (starts_query(peek()) || peek().is_symbol("(")) {
            st.query = select();
        } else {
            fail(peek(), "expected VALUES or SELECT but found " + show(peek()));
        }
        if (peek().is_word("RETURNING") || peek().is_word("LOG"))
            unsupported(peek());
    }

    // Row-valued assignments such as SET (a, b) = ... are rejected.
    void update(Statement& st) {
        advance();
        st.type = StatementType::Update;
        st.target = dotted_name("table name");
        if (is_name(peek()) && !peek().is_word("SET"))
            st.alias = name("table alias");
        expect_word("SET");
        do {
            if (peek().is_symbol("("))
                unsupported(peek());
            Assignment a;
            auto col = dotted_name("column name");
            // A qualified target column must be named by the alias, or by the table's last name
            // part when there is no alias: with UPDATE emp e, e.sal passes, while emp.sal and any
            // three-part name fail.
            if (col.size() > 1 &&
                !(col.size() == 2 &&
                  (col[0] == st.alias || (st.alias.empty() && col[0] == st.target.back()))))
                fail(peek(), "unknown qualifier " + col[0] + " in SET");
            a.column = col.back();
            expect_symbol("=");
            a.value = expr();
            st.assignments.push_back(std::move(a));
        } while (accept_symbol(","));
        if (accept_word("WHERE")) {
            if (peek().is_word("CURRENT"))
                unsupported(peek());
            st.where = expr();
        }
        if (peek().is_word("RETURNING") || peek().is_word("LOG"))
            unsupported(peek());
    }

    // FROM after DELETE is optional.
    void remove(Statement& st) {
        advance();
        st.type = StatementType::Delete;
        accept_word("FROM");
        st.target = dotted_name("table name");
        if (is_name(peek()) && !peek().is_word("WHERE"))
            st.alias = name("table alias");
        if (accept_word("WHERE")) {
            // Positioned WHERE CURRENT OF forms are rejected.
            if (peek().is_word("CURRENT"))
                unsupported(peek());
            st.where = expr();
        }
        if (peek().is_word("RETURNING") || peek().is_word("LOG"))
            unsupported(peek());
    }

    // ---- DDL -----------------------------------------------------------
    void create(Statement& st) {
        // OR REPLACE sets or_replace whatever object follows; FORCE and NOFORCE are consumed and
        // ignored.
        advance();
        if (accept_word("OR")) {
            expect_word("REPLACE");
            st.or_replace = true;
        }
        if (accept_word("FORCE") || accept_word("NOFORCE")) {
        }
        if (accept_word("TABLE")) {
            create_table(st);
        } else if (accept_word("VIEW")) {
            st.type = StatementType::CreateView;
            st.target = dotted_name("view name");
            if (accept_symbol("(")) {
                do {
                    st.columns.push_back(name("column name"));
                } while (accept_symbol(","));
                expect_symbol(")");
            }
            expect_word("AS");
            st.query = select();
            // View options introduced by WITH are rejected after the query.
            if (peek().is_word("WITH"))
                unsupported(peek());
        } else if (accept_word("SEQUENCE")) {
            create_sequence(st);
        } else if (peek().is_word("UNIQUE") || peek().is_word("INDEX")) {
            st.type = StatementType::CreateIndex;
            st.unique_index = accept_word("UNIQUE");
            expect_word("INDEX");
            st.target = dotted_name("index name");
            expect_word("ON");
            st.index_table = dotted_name("table name");
            expect_symbol("(");
            st.index_columns = order_list();
            expect_symbol(")");
            skip_storage_clauses();
        } else {
            unsupported(peek());
        }
    }

    // Takes an optional sign, then a Number token whose whole text must parse as int64: from_chars
    // stops at '.', so 1.5 fails, while - 20 gives -20.
    std::int64_t signed_integer() {
        bool negative = false;
        if (accept_symbol("-")) {
            negative = true;
        } else {
            accept_symbol("+");
        }
        const Token& t = peek();
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
        if (t.kind != TokenKind::Number || ec != std::errc() || p != t.text.data() + t.text.size())
            fail(t, "expected a whole number but found " + show(t));
        advance();
        return negative ? -v : v;
    }

    // Options may appear in any order and may repeat, with the last one winning. MAXVALUE and
    // CACHE values are parsed and dropped, as are the NO... and ORDER flags.
    void create_sequence(Statement& st) {
        st.type = StatementType::CreateSequence;
        st.target = dotted_name("sequence name");
        bool start_given = false;
        std::optional<std::int64_t> minvalue;
        for (;;) {
            const Token& t = peek();
            if (t.is_word("START")) {
                advance();
                expect_word("WITH");
                st.start_with = signed_integer();
                start_given = true;
            } else if (t.is_word("INCREMENT")) {
                advance();
                expect_word("BY");
                st.increment_by = signed_integer();
                if (st.increment_by == 0)
                    fail(t, "INCREMENT BY must not be zero");
            } else if (t.is_word("MINVALUE")) {
                advance();
                minvalue = signed_integer();
            } else if (t.is_word("MAXVALUE") || t.is_word("CACHE")) {
                advance();
                signed_integer();
            } else if (t.is_word("NOMINVALUE") || t.is_word("NOMAXVALUE") || t.is_word("NOCACHE") ||
                       t.is_word("NOCYCLE") || t.is_word("ORDER") || t.is_word("NOORDER")) {
                advance();
            } else if (t.is_word("CYCLE")) {
                unsupported(t);
            } else {
                break;
            }
        }
        // Without START WITH, an ascending sequence starts at MINVALUE, so MINVALUE 5 INCREMENT BY
        // 2 gives start_with 5; a descending one keeps the default start_with.
        if (!start_given && minvalue && st.increment_by > 0)
            st.start_with = *minvalue;
    }

    // TABLESPACE, PCTFREE and INITRANS each consume exactly one following token as their value,
    // and the flag words consume none. The loop stops at the first other token, which statement()
    // then requires to be ; or the end.
    void skip_storage_clauses() {
        for (;;) {
            const Token& t = peek();
            if (t.is_word("TABLESPACE") || t.is_word("PCTFREE") || t.is_word("INITRANS")) {
                advance();
                advance();
            } else if (t.is_word("LOGGING") || t.is_word("NOLOGGING") || t.is_word("COMPUTE") ||
                       t.is_word("STATISTICS")) {
                advance();
            } else {
                return;
            }
        }
    }

    std::vector<std::string> name_list() {
        std::vector<std::string> out;
        expect_symbol("(");
        do {
            out.push_back(name("column name"));
        } while (accept_symbol(","));
        expect_symbol(")");
        return out;
    }

    // Copies the declared type as written, e.g. NUMBER(10,2), VARCHAR2(60 CHAR).
    std::string declared_type() {
        // Rebuilds the type text from tokens: commas join without spaces, and items within one
        // argument get a single space, so VARCHAR2 ( 60 CHAR ) becomes VARCHAR2(60 CHAR). Only
        // numbers, CHAR, BYTE and * may appear inside the parentheses.
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier)
            fail(t, "expected a column type but found " + show(t));
        std::string type = t.text;
        advance();
        if (type == "DOUBLE" && peek().is_word("PRECISION")) {
            advance();
            type += " PRECISION";
        }
        if (type == "LONG" && peek().is_word("RAW")) {
            advance();
            type += " RAW";
        }
        if (peek().is_symbol("(")) {
            advance();
            type += '(';
            bool first = true;
            while (!peek().is_symbol(")")) {
                const Token& p = peek();
                if (p.kind == TokenKind::End)
                    fail(p, "unterminated column type");
                if (p.is_symbol(",")) {
                    type += ',';
                    first = true;
                } else if (p.kind == TokenKind::Number || p.is_word("CHAR") || p.is_word("BYTE") ||
                           p.is_symbol("*")) {
                    if (!first)
                        type += ' ';
                    type += p.text;
                    first = false;
                } else {
                    unsupported(p);
                }
                advance();
            }
            advance();
            type += ')';
        }
        // Type forms continued with WITH, such as time zone variants of TIMESTAMP, are rejected.
        if (type == "TIMESTAMP" || type.rfind("TIMESTAMP(", 0) == 0 || type == "INTERVAL")
            if (peek().is_word("WITH"))
                unsupported(peek());
        return type;
    }

    // CREATE TABLE AS is rejected. Each element is either a table constraint, recognised by its
    // leading keyword, or a column definition with its type followed by constraints in any order.
    void create_table(Statement& st) {
        st.type = StatementType::CreateTable;
        st.target = dotted_name("table name");
        if (peek().is_word("AS"))
            unsupported(peek());
        expect_symbol("(");
        do {
            const Token& t = peek();
            if (t.is_word("CONSTRAINT") || t.is_word("PRIMARY") || t.is_word("UNIQUE") ||
                t.is_word("FOREIGN") || t.is_word("CHECK")) {
                table_constraint(st);
                // continue in a do-while jumps to the condition, so the comma check still runs
                // after a table constraint.
                continue;
            }
            ColumnDef col;
            col.name = name("column name");
            col.declared_type = declared_type();
            for (;;) {
                const Token& c = peek();
                if (c.is_word("DEFAULT")) {
                    advance();
                    // The default is an additive expression, so it ends before any comparison or
                    // logical operator.
                    col.default_value = additive();
                } else if (c.is_word("NOT")) {
                    advance();
                    expect_word("NULL");
                    col.not_null = true;
                } else if (c.is_word("NULL")) {
                    // A plain NULL is accepted with no effect; only NOT NULL is recorded.
                    advance();
                } else if (c.is_word("CONSTRAINT")) {
                    advance();
                    // Constraint names are read and discarded.
                    name("constraint name");
                } else if (c.is_word("PRIMARY")) {
                    advance();
                    expect_word("KEY");
                    col.primary_key = true;
                } else if (c.is_word("UNIQUE")) {
                    advance();
                    col.unique = true;
                } else if (c.is_word("REFERENCES") || c.is_word("CHECK") ||
                           c.is_word("GENERATED") || c.is_word("ENABLE")) {
                    unsupported(c);
                } else {
                    break;
                }
            }
            st.column_defs.push_back(std::move(col));
        } while (accept_symbol(","));
        expect_symbol(")");
        skip_storage_clauses();
    }

    // Only one table-level PRIMARY KEY is allowed, while UNIQUE keys accumulate. FOREIGN KEY and
    // CHECK fall into the else branch and are rejected. The duplicate check ignores column-level
    // PRIMARY KEY flags.
    void table_constraint(Statement& st) {
        if (accept_word("CONSTRAINT"))
            name("constraint name");
        const Token& t = peek();
        if (accept_word("PRIMARY")) {
            expect_word("KEY");
            if (!st.primary_key.empty())
                fail(t, "second PRIMARY KEY");
            st.primary_key = name_list();
        } else if (accept_word("UNIQUE")) {
            st.unique_keys.push_back(name_list());
        } else {
            unsupported(t);
        }
    }

    // The original text, used only to describe error positions; it is a view, so the text must
    // outlive the parser.
    std::string_view sql_;
    // The full token sequence produced once by the constructor; tokens are only read after that.
    std::vector<Token> tokens_;
    // Index of the current token, which never moves past the last one.
    std::size_t pos_ = 0;
    // End offset of the most recently consumed token, read to close a node's span after its
    // closing token.
    std::size_t last_end_ = 0;
    // Current nesting count, raised and lowered only by DepthGuard.
    int depth_ = 0;
};

}  // namespace

// Each call parses exactly one statement with a fresh Parser, so no state carries over between
// calls.
ast::Statement parse_statement(std::string_view sql) {
    return Parser(sql).statement();
}

}  // namespace dero::db::sqlite
