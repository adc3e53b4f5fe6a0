#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "server/session/session_manager.hpp"
#include "support/fake_database.hpp"
#include "support/temp_dir.hpp"

namespace dero::server::session {
namespace {

using namespace std::chrono_literals;

using test::FakeDatabase;

class Sessions : public ::testing::Test {
  protected:
    std::unique_ptr<SessionManager> make(SessionSettings settings = {}) {
        ModuleContext context;
        context.log_file = &log_file;
        context.working_folder = dir.path();
        context.open_connection = [this](const db::ConnectParams& p) {
            return database.connection(p);
        };
        return std::make_unique<SessionManager>(std::move(context), settings);
    }
    // Runs `work` on the session and waits for it.
    void call(
        SessionManager& m, const std::shared_ptr<Session>& s,
        std::function<void(ServerModule&)> work = [](ServerModule&) {}) {
        std::promise<void> done;
        m.run(s, [&](ServerModule& module) {
            work(module);
            done.set_value();
        });
        done.get_future().wait();
    }
    std::string log_text() {
        std::string all;
        for (auto& f : std::filesystem::directory_iterator(dir.path() / "LOG"))
            all += dir.read("LOG/" + f.path().filename().string());
        return all;
    }

    test::TempDir dir;
    log::LogFile log_file{dir.path()};
    FakeDatabase database;
};

TEST_F(Sessions, EachSessionHasItsOwnModuleAndAConnectionOnceACallNeedsOne) {
    auto m = make();
    auto a = m->acquire("");
    auto b = m->acquire("");
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(m->acquire(a->id()), a);
    auto unknown = m->acquire("unknown");
    EXPECT_NE(unknown, a);

    ServerModule* module_a = nullptr;
    ServerModule* module_b = nullptr;
    call(*m, a, [&](ServerModule& mod) { module_a = &mod; });
    call(*m, b, [&](ServerModule& mod) { module_b = &mod; });
    call(*m, a, [&](ServerModule& mod) { EXPECT_EQ(&mod, module_a); });
    EXPECT_NE(module_a, module_b);
    EXPECT_EQ(m->modules_alive(), 3u);  // a, b and the session of "unknown"
    // Calls that never touch the database open no connection.
    EXPECT_EQ(database.opened.load(), 0);

    for (const auto& s : {a, b, a})
        call(*m, s, [](ServerModule& mod) { mod.connection().query("SELECT 1 FROM DUAL", {}); });
    EXPECT_EQ(database.opened.load(), 2);  // one per session that needed it

    auto log = log_text();
    EXPECT_NE(log.find(" - Erro: ServerMethods - Criando FDPrincipal\r\n"), std::string::npos);
    EXPECT_NE(log.find(" - Erro: ServerMethods - FDPrincipal conectado\r\n"), std::string::npos);
}

TEST_F(Sessions, FailedConnectStillCreatesTheModuleAndTheNextStatementRetries) {
    auto m = make();
    database.refuse = true;
    auto s = m->acquire("");
    call(*m, s, [&](ServerModule& mod) {
        EXPECT_FALSE(mod.connection().connected());
        EXPECT_THROW(mod.connection().query("SELECT 1 FROM DUAL"), db::DatabaseError);
    });
    database.refuse = false;
    call(*m, s, [&](ServerModule& mod) {
        EXPECT_NO_THROW(mod.connection().query("SELECT 1 FROM DUAL"));
        EXPECT_TRUE(mod.connection().connected());
    });
    EXPECT_NE(log_text().find("Problema ao se conectar no banco de dados - FDConnection! Erro: "
                              "ORA-01017: invalid username/password"),
              std::string::npos);
}

TEST_F(Sessions, CallsOfOneSessionRunInOrderAndSessionsRunInParallel) {
    auto m = make();
    auto a = m->acquire("");
    auto b = m->acquire("");

    // Session a: ten calls queued at once never overlap and keep their order.
    std::atomic<int> running{0};
    std::vector<int> order;
    std::atomic<bool> overlap{false};
    std::promise<void> all_done;
    for (int i = 0; i < 10; ++i) {
        m->run(a, [&, i](ServerModule&) {
            if (running.fetch_add(1) != 0)
                overlap = true;
            std::this_thread::sleep_for(2ms);
            order.push_back(i);
            running.fetch_sub(1);
            if (i == 9)
                all_done.set_value();
        });
    }
    all_done.get_future().wait();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Sessions a and b: each call waits for the other one to start.
    std::promise<void> a_started, b_started;
    auto a_seen = a_started.get_future();
    auto b_seen = b_started.get_future();
    std::atomic<bool> both{true};
    std::promise<void> a_done, b_done;
    m->run(a, [&](ServerModule&) {
        a_started.set_value();
        if (b_seen.wait_for(5s) != std::future_status::ready)
            both = false;
        a_done.set_value();
    });
    m->run(b, [&](ServerModule&) {
        b_started.set_value();
        if (a_seen.wait_for(5s) != std::future_status::ready)
            both = false;
        b_done.set_value();
    });
    a_done.get_future().wait();
    b_done.get_future().wait();
    EXPECT_TRUE(both);
}

TEST_F(Sessions, WorkRunsHereOnlyWhileTheSessionIsFree) {
    auto m = make();
    auto s = m->acquire("");
    call(*m, s);  // the module is built
    // call() returns when the work is done; the session is free a moment later.
    for (int i = 0; i < 500 && m->calls_in_flight() != 0; ++i)
        std::this_thread::sleep_for(1ms);

    std::thread::id ran_on;
    EXPECT_TRUE(m->try_run_here(s, [&](ServerModule&) { ran_on = std::this_thread::get_id(); }));
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    // A call of the session is running on a worker: nothing runs beside it.
    std::promise<void> started, release;
    auto released = release.get_future().share();
    m->run(s, [&, released](ServerModule&) {
        started.set_value();
        released.wait();
    });
    started.get_future().wait();
    bool ran = false;
    EXPECT_FALSE(m->try_run_here(s, [&](ServerModule&) { ran = true; }));
    EXPECT_FALSE(ran);
    release.set_value();

    EXPECT_TRUE(m->stop(5s));
    EXPECT_FALSE(m->try_run_here(s, [&](ServerModule&) { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST_F(Sessions, IdleSessionsExpireAndFreeTheirConnection) {
    SessionSettings settings;
    // Long enough that a loaded machine does not expire the session before it is counted.
    settings.idle_expiry = 400ms;
    auto m = make(settings);
    auto idle = m->acquire("");
    auto pinned = m->create_pinned();
    auto query = [](ServerModule& mod) { mod.connection().query("SELECT 1 FROM DUAL", {}); };
    call(*m, idle, query);
    call(*m, pinned, query);
    EXPECT_EQ(database.open_now.load(), 2);

    for (int i = 0; i < 100 && m->modules_alive() > 1; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(m->modules_alive(), 1u);  // only the pinned one is left
    EXPECT_EQ(database.open_now.load(), 1);
    EXPECT_NE(m->acquire(idle->id()), idle);

    m->close(pinned);
    for (int i = 0; i < 100 && database.open_now.load() > 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(m->session_count(), 1u);  // the new one
}

// Keeps a call of the session running until released.
class RunningCall {
  public:
    RunningCall(SessionManager& m, const std::shared_ptr<Session>& s) {
        std::promise<void> started;
        m.run(s, [&started, released = released_.get_future().share()](ServerModule&) {
            started.set_value();
            released.wait();
        });
        started.get_future().wait();
    }
    ~RunningCall() { release(); }
    void release() {
        if (!released_now_)
            released_.set_value();
        released_now_ = true;
    }

  private:
    std::promise<void> released_;
    bool released_now_ = false;
};

TEST_F(Sessions, AFullTableEndsTheLeastRecentlyUsedIdleSessionNeverABusyOne) {
    SessionSettings settings;
    settings.max_sessions = 4;
    auto m = make(settings);
    auto in_call = m->acquire("");
    auto in_transaction = m->acquire("");
    auto idle_old = m->acquire("");
    auto idle_new = m->acquire("");
    call(*m, in_transaction, [](ServerModule& mod) { mod.connection().begin(); });
    call(*m, idle_old);
    call(*m, idle_new);
    RunningCall running(*m, in_call);

    // Full: a new session ends the idle one used longest ago.
    auto newest = m->acquire("");
    EXPECT_TRUE(idle_old->ended());
    EXPECT_FALSE(idle_new->ended());
    // Thousands more: the table never grows, and neither the session in a
    // call nor the one in a transaction is ever ended.
    for (int i = 0; i < 2000; ++i)
        newest = m->acquire("");
    EXPECT_TRUE(idle_new->ended());
    EXPECT_EQ(m->session_count(), 4u);
    EXPECT_FALSE(in_call->ended());
    EXPECT_FALSE(in_transaction->ended());
    EXPECT_EQ(m->acquire(in_transaction->id()), in_transaction);
    for (int i = 0; i < 500 && m->modules_alive() > 4; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(m->modules_alive(), 4u);  // the ended ones were freed

    // With every session busy there is no room: the new one is refused.
    auto other = m->acquire("");
    RunningCall other_running(*m, other);
    RunningCall newest_running(*m, newest);
    try {
        m->acquire("");
        ADD_FAILURE() << "a session was ended although every one is busy";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Busy);
    }

    // Once its transaction ends, that session is idle like any other.
    call(*m, in_transaction, [](ServerModule& mod) { mod.connection().commit(); });
    EXPECT_NO_THROW(m->acquire(""));
    EXPECT_TRUE(in_transaction->ended());
    EXPECT_FALSE(in_call->ended());
}

TEST_F(Sessions, OneAddressEndsItsOwnSessionsAtItsCapNeverAnotherAddresss) {
    SessionSettings settings;
    settings.max_sessions = 100;
    settings.max_sessions_per_address = 3;
    auto m = make(settings);
    auto neighbour = m->acquire("", "10.0.0.2");
    std::vector<std::shared_ptr<Session>> flood;
    for (int i = 0; i < 50; ++i)
        flood.push_back(m->acquire("", "10.0.0.1"));
    EXPECT_EQ(m->session_count("10.0.0.1"), 3u);
    EXPECT_EQ(m->session_count("10.0.0.2"), 1u);
    EXPECT_EQ(m->session_count(), 4u);
    EXPECT_FALSE(neighbour->ended());
    // The address's newest sessions are the ones left.
    for (std::size_t i = 0; i < flood.size(); ++i)
        EXPECT_EQ(flood[i]->ended(), i < flood.size() - 3) << i;
    // A session that stays in use is never the one ended.
    auto kept = flood.back();
    for (int i = 0; i < 10; ++i) {
        m->acquire(kept->id(), "10.0.0.1");
        m->acquire("", "10.0.0.1");
    }
    EXPECT_FALSE(kept->ended());

    // Closing and expiring give the address's places back.
    m->close(kept);
    EXPECT_EQ(m->session_count("10.0.0.1"), 2u);
}

TEST_F(Sessions, StopLetsCallsInFlightFinishThenRefusesNewSessions) {
    auto m = make();
    std::atomic<bool> finished{false};
    auto s = m->create_pinned();
    std::promise<void> started;
    m->run(s, [&](ServerModule&) {
        started.set_value();
        std::this_thread::sleep_for(200ms);
        finished = true;
    });
    started.get_future().wait();
    EXPECT_TRUE(m->stop(5s));
    EXPECT_TRUE(finished);
    EXPECT_EQ(database.open_now.load(), 0);
    EXPECT_THROW(m->acquire(""), Error);
}

}  // namespace
}  // namespace dero::server::session
