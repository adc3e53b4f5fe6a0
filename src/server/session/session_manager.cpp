/*
 * Keeps the table of client sessions and runs their calls on a shared thread pool. Each Session
 * has a strand that puts its calls in order, and a module guarded by module_mutex_. The manager's
 * mutex_ guards the table, the per-address counts and the connect parameters. A session leaves the
 * table by close, by the idle sweep, by being ended to make room, or by stop(). forget() marks it
 * closed under mutex_, and release_module() frees its module later on the strand, after the calls
 * already queued. pending_ and in_flight_ count calls so that expiry, eviction and stop() skip or
 * wait for busy sessions.
 */
#include "server/session/session_manager.hpp"

#include <random>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <fmt/format.h>
#include <boost/asio/post.hpp>

#include "errors/error_kind.hpp"

namespace dero::server::session {

namespace asio = boost::asio;

namespace {

// Monotonic nanoseconds, used only as differences between two readings, so the epoch does not
// matter.
std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Session ids are unguessable: whoever knows one is served by its module.
std::string new_session_id() {
    // The device is shared by all threads, so draws are serialized.
    static std::mutex mutex;
    static std::random_device device;
    std::lock_guard lock(mutex);
    // Two 32-bit draws per half give 128 bits, printed as 32 hex digits with each half zero-padded
    // to 16.
    std::uint64_t a = (std::uint64_t{device()} << 32) | device();
    std::uint64_t b = (std::uint64_t{device()} << 32) | device();
    return fmt::format("{:016x}{:016x}", a, b);
}

}  // namespace

Session::Session(std::string id, Strand strand, SessionManager& owner)
    : id_(std::move(id)), strand_(std::move(strand)), owner_(owner) {
    last_used_ns_ = now_ns();
}

std::int64_t Session::expires_in_ms() const {
    return owner_.settings_.idle_expiry.count();
}

SessionManager::SessionManager(ModuleContext context, SessionSettings settings)
    : context_(std::move(context)),
      settings_(settings),
      workers_(std::max<std::size_t>(1, settings.workers)),
      sweep_timer_(workers_.get_executor()) {
    schedule_sweep();
}

SessionManager::~SessionManager() {
    // Calls still running are waited for: their modules are in use.
    stop(std::chrono::hours(24 * 365));
}

void SessionManager::schedule_sweep() {
    if (settings_.idle_expiry.count() <= 0)
        return;
    // A quarter of the expiry, kept between 50 ms and 30 s: 20 minutes gives 5 minutes, cut to 30
    // s, and 100 ms gives 25 ms, raised to 50 ms. A session may outlive its expiry by up to one
    // period.
    auto period = std::clamp<std::chrono::milliseconds>(
        settings_.idle_expiry / 4, std::chrono::milliseconds(50), std::chrono::seconds(30));
    sweep_timer_.expires_after(period);
    // The handler re-arms itself. A cancelled timer (from stop()) or stopping_ ends the chain.
    sweep_timer_.async_wait([this](const boost::system::error_code& ec) {
        if (ec)
            return;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        expire_idle();
        schedule_sweep();
    });
}

std::shared_ptr<Session> SessionManager::idle_victim(std::string_view address) const {
    std::shared_ptr<Session> victim;
    for (const auto& [id, s] : sessions_) {
        // Pinned sessions, sessions with calls queued or running and sessions with an open
        // transaction are never chosen.
        if (s->pinned_ || s->pending_.load() != 0 || s->in_transaction_.load())
            continue;
        if (!address.empty() && s->address_ != address)
            continue;
        // The smallest last-use time wins, which is the least recently used session.
        if (!victim || s->last_used_ns_.load() < victim->last_used_ns_.load())
            victim = s;
    }
    return victim;
}

void SessionManager::forget(const std::shared_ptr<Session>& session) {
    // closed_ lets run() free a module that an already queued call built again.
    session->closed_ = true;
    sessions_.erase(session->id_);
    if (session->address_.empty())
        return;
    auto it = per_address_.find(session->address_);
    // The count is dropped at zero, so per_address_ holds only addresses that have sessions now.
    if (it != per_address_.end() && --it->second == 0)
        per_address_.erase(it);
}

std::shared_ptr<Session> SessionManager::make_session(bool pinned, std::string_view address) {
    std::shared_ptr<Session> session;
    std::vector<std::shared_ptr<Session>> ended;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            throw Error(ErrorKind::Stopping, "O servidor está parando");
        // Room is made by ending idle sessions: a handheld whose session was
        // ended simply gets a new one with its next call.
        const std::size_t cap = settings_.max_sessions_per_address;
        // The per-address cap is checked first. A session ended here also lowers the total, so the
        // global check below may pass without a second victim.
        if (!address.empty() && cap > 0) {
            auto it = per_address_.find(std::string(address));
            if (it != per_address_.end() && it->second >= cap) {
                auto victim = idle_victim(address);
                if (!victim)
                    throw Error(ErrorKind::Busy,
                                "Sessões demais ocupadas deste endereço; tente mais tarde");
                forget(victim);
                ended.push_back(std::move(victim));
            }
        }
        if (sessions_.size() >= settings_.max_sessions) {
            auto victim = idle_victim({});
            if (!victim)
                throw Error(ErrorKind::Busy, "Sessões demais ocupadas; tente mais tarde");
            forget(victim);
            ended.push_back(std::move(victim));
        }
        std::string id;
        // Drawn again on the rare collision with a live id.
        do {
            id = new_session_id();
        } while (sessions_.contains(id));
        session = std::shared_ptr<Session>(
            new Session(id, asio::make_strand(workers_.get_executor()), *this));
        session->pinned_ = pinned;
        session->address_ = std::string(address);
        sessions_.emplace(id, session);
        if (!session->address_.empty())
            ++per_address_[session->address_];
    }
    // Outside mutex_: release_module only posts the freeing to each ended session's strand.
    for (auto& s : ended)
        release_module(s);
    // The module is built at once (it opens no connection before a call
    // needs one), so that the session's first call may run inline.
    {
        // build_module expects the module mutex held.
        std::lock_guard module_lock(session->module_mutex_);
        try {
            build_module(*session);
        } catch (...) {
            // Built again by the first call, which answers the failure.
        }
    }
    return session;
}

std::shared_ptr<Session> SessionManager::acquire(std::string_view id, std::string_view address) {
    if (!id.empty()) {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(std::string(id));
        // A pinned session is never returned by id, so an HTTP request cannot reach a TCP
        // connection's session.
        if (it != sessions_.end() && !it->second->pinned_) {
            // An expired session that the sweep has not yet removed is not reused. The request
            // gets a new session, and the old one stays until the sweep.
            auto idle = std::chrono::nanoseconds(now_ns() - it->second->last_used_ns_.load());
            bool expired = settings_.idle_expiry.count() > 0 && it->second->pending_.load() == 0 &&
                           idle > settings_.idle_expiry;
            if (!expired) {
                // Refreshed under mutex_, so expire_idle cannot pick a session that was just
                // handed out.
                it->second->last_used_ns_ = now_ns();
                return it->second;
            }
        }
    }
    return make_session(false, address);
}

std::shared_ptr<Session> SessionManager::create_pinned() {
    return make_session(true, {});
}

void SessionManager::build_module(Session& session) {
    db::ConnectParams params;
    {
        // Copied under mutex_ because set_connect_params may replace them at the same time. The
        // other context fields are only read.
        std::lock_guard lock(mutex_);
        params = context_.connect_params;
    }
    // If the constructor throws, module_ stays null and the count is not raised.
    session.module_ = std::make_unique<ServerModule>(context_, params);
    modules_alive_.fetch_add(1);
}

void SessionManager::run(const std::shared_ptr<Session>& session,
                         std::function<void(ServerModule&)> work) {
    // Counted before posting, so expiry and eviction treat the call as pending from now, not from
    // when it starts.
    session->pending_.fetch_add(1);
    in_flight_.fetch_add(1);
    session->last_used_ns_ = now_ns();
    asio::post(session->strand_, [this, session, work = std::move(work)] {
        {
            std::lock_guard module_lock(session->module_mutex_);
            try {
                if (!session->module_)
                    build_module(*session);
                work(*session->module_);
            } catch (...) {
                // A module that cannot be built leaves the call to its own reply.
            }
            // Recorded for idle_victim, which reads the flag instead of locking each module.
            session->in_transaction_ = session->module_ && session->module_->in_transaction();
            // A session ended while this call was on its way (to make room)
            // frees the module the call had to build again, once nothing of
            // it is left in the queue.
            if (session->closed_.load() && session->pending_.load() == 1 && session->module_) {
                session->module_.reset();
                modules_alive_.fetch_sub(1);
            }
        }
        session->last_used_ns_ = now_ns();
        session->pending_.fetch_sub(1);
        call_finished();
    });
}

bool SessionManager::try_run_here(const std::shared_ptr<Session>& session,
                                  const std::function<void(ServerModule&)>& work) {
    // A cheap check before the lock. It is checked again after the lock, because a strand call may
    // have been queued in between.
    if (session->pending_.load() != 0)
        return false;
    // try_to_lock keeps an I/O thread from blocking behind a call that is running.
    std::unique_lock module_lock(session->module_mutex_, std::try_to_lock);
    if (!module_lock || !session->module_ || session->pending_.load() != 0)
        return false;
    // Counted like a queued call, so that expiry and stop() wait for it.
    session->pending_.fetch_add(1);
    in_flight_.fetch_add(1);
    if (stopping_.load()) {  // read after counting: stop() either waits for us or we see it
        session->pending_.fetch_sub(1);
        call_finished();
        return false;
    }
    session->last_used_ns_ = now_ns();
    try {
        work(*session->module_);
    } catch (...) {
        // As on the strand: the work answers its own errors.
    }
    // No null check is needed: the module existed under the held lock and only this thread could
    // free it.
    session->in_transaction_ = session->module_->in_transaction();
    session->last_used_ns_ = now_ns();
    session->pending_.fetch_sub(1);
    call_finished();
    return true;
}

void SessionManager::call_finished() {
    // fetch_sub returns the old value, so 1 means this was the last call in flight. Notifying
    // under mutex_ keeps stop() from missing it between its predicate check and its wait.
    if (in_flight_.fetch_sub(1) == 1) {
        std::lock_guard lock(mutex_);
        idle_.notify_all();
    }
}

void SessionManager::set_connect_params(db::ConnectParams params) {
    std::lock_guard lock(mutex_);
    context_.connect_params = std::move(params);
}

void SessionManager::post(std::function<void()> work) {
    asio::post(workers_, std::move(work));
}

void SessionManager::release_module(const std::shared_ptr<Session>& session,
                                    std::shared_ptr<void> after) {
    // Queued behind the session's calls, so calls already accepted finish.
    asio::post(session->strand_, [this, session, after = std::move(after)] {
        std::lock_guard module_lock(session->module_mutex_);
        if (session->module_) {
            session->module_.reset();
            modules_alive_.fetch_sub(1);
        }
    });
}

void SessionManager::close(const std::shared_ptr<Session>& session) {
    {
        std::lock_guard lock(mutex_);
        if (session->closed_)
            return;
        forget(session);
    }
    release_module(session);
}

namespace {

// Hands the memory that freed modules leave in the allocator's free lists
// back to the system once the last holder lets go of it.
struct TrimWhenDone {
    TrimWhenDone() = default;
    TrimWhenDone(const TrimWhenDone&) = delete;
    TrimWhenDone& operator=(const TrimWhenDone&) = delete;
    // On glibc, gives freed heap memory back to the system. Elsewhere it does nothing.
    ~TrimWhenDone() {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};

}  // namespace

std::size_t SessionManager::expire_idle() {
    if (settings_.idle_expiry.count() <= 0)
        return 0;
    std::vector<std::shared_ptr<Session>> expired;
    {
        std::lock_guard lock(mutex_);
        const auto now = now_ns();
        for (auto& [id, s] : sessions_) {
            auto idle = std::chrono::nanoseconds(now - s->last_used_ns_.load());
            // Pinned and busy sessions are skipped. Unlike idle_victim, this does not check for an
            // open transaction.
            if (!s->pinned_ && s->pending_.load() == 0 && idle > settings_.idle_expiry)
                expired.push_back(s);
        }
        for (auto& s : expired)
            forget(s);
    }
    if (expired.empty())
        return 0;
    // One object is shared by the whole batch. Its destructor, and so a single malloc_trim, runs
    // once the last of these modules is freed.
    auto trim = std::make_shared<TrimWhenDone>();
    for (auto& s : expired)
        release_module(s, trim);
    return expired.size();
}

bool SessionManager::stop(std::chrono::milliseconds grace) {
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions;
    {
        std::unique_lock lock(mutex_);
        if (stopped_)
            return true;
        stopping_ = true;
        // On timeout, stopping_ stays set and the table is kept. New sessions are refused, and a
        // later stop() call may wait again.
        if (!idle_.wait_for(lock, grace, [this] { return in_flight_.load() == 0; }))
            return false;
        stopped_ = true;
        // The table is swapped out under the lock, and the modules are released after the lock is
        // dropped.
        sessions.swap(sessions_);
    }
    // The pending sweep wait ends with operation_aborted and does not re-arm.
    sweep_timer_.cancel();
    {
        std::lock_guard lock(mutex_);
        per_address_.clear();
    }
    // Each release is posted to its strand, and join() waits for it and for all other queued work.
    for (auto& [id, s] : sessions) {
        s->closed_ = true;
        release_module(s);
    }
    workers_.join();
    return true;
}

std::size_t SessionManager::session_count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::size_t SessionManager::session_count(std::string_view address) const {
    std::lock_guard lock(mutex_);
    auto it = per_address_.find(std::string(address));
    return it == per_address_.end() ? 0 : it->second;
}

}  // namespace dero::server::session
