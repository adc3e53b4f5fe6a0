/*
 * Runs the shared DbConformance suite against the SQLite engine. P_CONFORMANCE is written in C++
 * and registered in a Routines set, which all databases share. make_sqlite_database gives each
 * target a driver using those routines, connect params for conformance.db, and the TempDir that
 * holds the file.
 */
#include "support/db_conformance.hpp"

#include "db/sqlite/engine.hpp"
#include "support/temp_dir.hpp"

namespace dero::test {
namespace {

using db::Direction;
using db::Value;

// P_CONFORMANCE as the suite describes it, in C++.
std::shared_ptr<db::sqlite::Routines> conformance_routines() {
    auto routines = std::make_shared<db::sqlite::Routines>();
    db::sqlite::ProcedureDefinition p;
    p.description.name = "P_CONFORMANCE";
    p.description.parameters = {{0, "V_NUMBER", "NUMBER", Direction::In},
                                {1, "V_TEXT", "VARCHAR2", Direction::InOut},
                                {2, "V_DOUBLE", "NUMBER", Direction::Out},
                                {3, "V_STATE", "VARCHAR2", Direction::Out}};
    // The indexes of `v` follow the parameter positions. V_DOUBLE is set only for a non-null
    // V_NUMBER. The row is inserted before the negative check throws, so any undoing of that row
    // is left to the caller's transaction.
    p.body = [](db::Session& session, std::vector<Value>& v) {
        if (!v[0].is_null())
            v[2] = v[0].as_number() * 2;
        v[3] = v[0].is_null() ? "NULL" : "SET";
        v[1] = v[1].to_text() + "!";
        session.execute("INSERT INTO CONFORMANCE_CALLS (NOTE) VALUES (:1)", {{"", v[1]}});
        if (!v[0].is_null() && v[0].as_number() < 0)
            throw db::DatabaseError("ORA-20001: negative", 20001);
    };
    routines->add_procedure(p);
    return routines;
}

ConformanceDatabase make_sqlite_database() {
    // Static, so the routines are built once and shared by every database the suite makes.
    static const auto routines = conformance_routines();
    // Returned with the database so that the folder outlives its use.
    auto dir = std::make_shared<TempDir>();
    db::sqlite::EngineOptions options;
    options.routines = routines;
    return {db::sqlite::make_sqlite_driver(options),
            db::ConnectParams{"sqlite:conformance.db", "", "", dir->path()}, dir};
}

INSTANTIATE_TEST_SUITE_P(Engine, DbConformance,
                         ::testing::Values(ConformanceTarget{"sqlite", make_sqlite_database}),
                         conformance_name);

}  // namespace
}  // namespace dero::test
