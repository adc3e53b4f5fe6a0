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
    std::size_t max_sessions = 1000;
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
    bool pinned_ = false;  // owned by a TCP connection: never expires
    bool closed_ = false;  // guarded by the manager's mutex
};

// All sessions of the server and the worker pool their calls run on.
class SessionManager {
  public:
    SessionManager(ModuleContext context, SessionSettings settings);
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // The session of an HTTP request: the one named by `id` while it lives,
    // else a new one. Throws dero::Error Busy when the session limit is reached,
    // Stopping when the server is stopping.
    std::shared_ptr<Session> acquire(std::string_view id);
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
    std::size_t expire_idle();

    // Stops taking sessions and waits up to `grace` for calls in flight;
    // then frees every module, joins the workers and returns true. Returns
    // false, with the calls still running, when the grace ran out (the caller
    // then ends the process).
    bool stop(std::chrono::milliseconds grace);

    std::size_t session_count() const;
    std::size_t modules_alive() const { return modules_alive_.load(); }
    std::size_t calls_in_flight() const { return in_flight_.load(); }
    const SessionSettings& settings() const { return settings_; }
    const ModuleContext& context() const { return context_; }

  private:
    friend class Session;
    std::shared_ptr<Session> make_session(bool pinned);
    void schedule_sweep();
    void release_module(const std::shared_ptr<Session>& session);
    void call_finished();

    ModuleContext context_;
    SessionSettings settings_;
    boost::asio::thread_pool workers_;
    boost::asio::steady_timer sweep_timer_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
    std::atomic<std::size_t> modules_alive_{0};
    std::atomic<std::size_t> in_flight_{0};
    std::atomic<bool> stopping_{false};  // set under mutex_; read without it
    bool stopped_ = false;
};

}  // namespace dero::server::session
