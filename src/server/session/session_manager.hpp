#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "server/session/server_module.hpp"

namespace dero::server::session {

struct SessionSettings {
    // A session without a call for this long is closed; zero: never.
    std::chrono::milliseconds idle_expiry = std::chrono::minutes(20);
    // When the table is full, the least recently used idle session (no call
    // queued or running, no transaction open) is ended to make room; only
    // when none is idle is a new session refused.
    std::size_t max_sessions = 1000;
    // Sessions one client address may hold (0: no cap). Handhelds of one
    // office or carrier share an address behind NAT, so the cap is generous;
    // it keeps one address from pushing everyone else's sessions out. At
    // the cap the address's own least recently used idle session makes room.
    std::size_t max_sessions_per_address = 200;
    // Threads that run calls. Calls block on the database, so there are more
    // of them than cores; each session uses one at a time.
    std::size_t workers = 32;
};

class SessionManager;

// One client session: an id, its module instance and the strand on which all
// of its calls run, one after another, in arrival order.
class Session {
  public:
    const std::string& id() const { return id_; }
    // Milliseconds until this session expires if no call comes (the expiry
    // setting; 0 when sessions never expire).
    std::int64_t expires_in_ms() const;
    // True once the session has left the table (closed, expired or ended to
    // make room); a call already queued still runs.
    bool ended() const { return closed_.load(); }

  private:
    friend class SessionManager;
    using Strand = boost::asio::strand<boost::asio::thread_pool::executor_type>;
    Session(std::string id, Strand strand, SessionManager& owner);

    std::string id_;
    Strand strand_;
    SessionManager& owner_;
    // Held while the module is built, used or freed: on the strand, and by a
    // call run inline on an I/O thread (which only ever tries it).
    std::mutex module_mutex_;
    std::unique_ptr<ServerModule> module_;
    std::atomic<int> pending_{0};
    std::atomic<std::int64_t> last_used_ns_{0};
    // Left open by the last call (only a session without one may be ended
    // to make room).
    std::atomic<bool> in_transaction_{false};
    std::string address_;              // the client's address; empty: not counted
    bool pinned_ = false;              // owned by a TCP connection: never expires
    std::atomic<bool> closed_{false};  // set under the manager's mutex
};

// All sessions of the server and the worker pool their calls run on.
class SessionManager {
  public:
    SessionManager(ModuleContext context, SessionSettings settings);
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // The session of an HTTP request: the one named by `id` while it lives,
    // else a new one for the client at `address`. Throws dero::Error Busy
    // when no session can be made (every session is busy), Stopping when the
    // server is stopping.
    std::shared_ptr<Session> acquire(std::string_view id, std::string_view address = {});
    // A new session that only its owner ends (a TCP connection).
    std::shared_ptr<Session> create_pinned();
    // Ends a session: it leaves the table and its module (with its
    // connection) is freed after the calls already queued.
    void close(const std::shared_ptr<Session>& session);

    // Queues `work` on the session's strand; it runs on a worker thread with
    // the session's module. `work` must not throw.
    void run(const std::shared_ptr<Session>& session, std::function<void(ServerModule&)> work);

    // Runs `work` on the calling thread when the session is free at once: its
    // module is built, no call of it is queued or running and the server is
    // not stopping. Returns false, without running it, otherwise (the caller
    // then queues it with run()). For work that never blocks.
    bool try_run_here(const std::shared_ptr<Session>& session,
                      const std::function<void(ServerModule&)>& work);

    // The parameters that modules created from now on connect with (the
    // start-up's login may change them while the transports already run).
    void set_connect_params(db::ConnectParams params);

    // Runs blocking work that belongs to no session on the worker pool.
    void post(std::function<void()> work);

    // Closes sessions idle for longer than the expiry; returns how many.
    // Once their modules are freed, the freed memory goes back to the
    // system.
    std::size_t expire_idle();

    // Stops taking sessions and waits up to `grace` for calls in flight;
    // then frees every module, joins the workers and returns true. Returns
    // false, with the calls still running, when the grace ran out (the caller
    // then ends the process).
    bool stop(std::chrono::milliseconds grace);

    std::size_t session_count() const;
    // Sessions of one client address.
    std::size_t session_count(std::string_view address) const;
    std::size_t modules_alive() const { return modules_alive_.load(); }
    std::size_t calls_in_flight() const { return in_flight_.load(); }
    const SessionSettings& settings() const { return settings_; }
    const ModuleContext& context() const { return context_; }

  private:
    friend class Session;
    std::shared_ptr<Session> make_session(bool pinned, std::string_view address);
    // Under mutex_: takes a session out of the table.
    void forget(const std::shared_ptr<Session>& session);
    // Under mutex_: the least recently used session that may be ended to
    // make room (of `address` when not empty), or nullptr.
    std::shared_ptr<Session> idle_victim(std::string_view address) const;
    // Under the session's module mutex: makes its module.
    void build_module(Session& session);
    void schedule_sweep();
    // Frees the module after the calls already queued; `after` (may be
    // empty) is released once that is done.
    void release_module(const std::shared_ptr<Session>& session,
                        std::shared_ptr<void> after = nullptr);
    void call_finished();

    ModuleContext context_;
    SessionSettings settings_;
    boost::asio::thread_pool workers_;
    boost::asio::steady_timer sweep_timer_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
    std::unordered_map<std::string, std::size_t> per_address_;
    std::atomic<std::size_t> modules_alive_{0};
    std::atomic<std::size_t> in_flight_{0};
    std::atomic<bool> stopping_{false};  // set under mutex_; read without it
    bool stopped_ = false;
};

}  // namespace dero::server::session
