#include "server/session/session_manager.hpp"

#include <random>

#include <fmt/format.h>
#include <boost/asio/post.hpp>

#include "errors/error_kind.hpp"

namespace dero::server::session {

namespace asio = boost::asio;

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Session ids are unguessable: whoever knows one is served by its module.
std::string new_session_id() {
    static std::mutex mutex;
    static std::random_device device;
    std::lock_guard lock(mutex);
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
    auto period = std::clamp<std::chrono::milliseconds>(
        settings_.idle_expiry / 4, std::chrono::milliseconds(50), std::chrono::seconds(30));
    sweep_timer_.expires_after(period);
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

std::shared_ptr<Session> SessionManager::make_session(bool pinned) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            throw Error(ErrorKind::Stopping, "O servidor está parando");
        if (sessions_.size() >= settings_.max_sessions)
            throw Error(ErrorKind::Busy, "Sessões demais abertas; tente mais tarde");
        std::string id;
        do {
            id = new_session_id();
        } while (sessions_.contains(id));
        session = std::shared_ptr<Session>(
            new Session(id, asio::make_strand(workers_.get_executor()), *this));
        session->pinned_ = pinned;
        sessions_.emplace(id, session);
    }
    // The module is created on the session's strand, before its first call.
    run(session, [](ServerModule&) {});
    return session;
}

std::shared_ptr<Session> SessionManager::acquire(std::string_view id) {
    if (!id.empty()) {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(std::string(id));
        if (it != sessions_.end() && !it->second->pinned_) {
            auto idle = std::chrono::nanoseconds(now_ns() - it->second->last_used_ns_.load());
            bool expired = settings_.idle_expiry.count() > 0 && it->second->pending_.load() == 0 &&
                           idle > settings_.idle_expiry;
            if (!expired) {
                it->second->last_used_ns_ = now_ns();
                return it->second;
            }
        }
    }
    if (session_count() >= settings_.max_sessions)
        expire_idle();
    return make_session(false);
}

std::shared_ptr<Session> SessionManager::create_pinned() {
    return make_session(true);
}

void SessionManager::run(const std::shared_ptr<Session>& session,
                         std::function<void(ServerModule&)> work) {
    session->pending_.fetch_add(1);
    in_flight_.fetch_add(1);
    session->last_used_ns_ = now_ns();
    asio::post(session->strand_, [this, session, work = std::move(work)] {
        try {
            std::lock_guard module_lock(session->module_mutex_);
            if (!session->module_) {
                db::ConnectParams params;
                {
                    std::lock_guard lock(mutex_);
                    params = context_.connect_params;
                }
                session->module_ = std::make_unique<ServerModule>(context_, params);
                modules_alive_.fetch_add(1);
            }
            work(*session->module_);
        } catch (...) {
            // A module that cannot be built leaves the call to its own reply.
        }
        session->last_used_ns_ = now_ns();
        session->pending_.fetch_sub(1);
        call_finished();
    });
}

bool SessionManager::try_run_here(const std::shared_ptr<Session>& session,
                                  const std::function<void(ServerModule&)>& work) {
    if (session->pending_.load() != 0)
        return false;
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
    session->last_used_ns_ = now_ns();
    session->pending_.fetch_sub(1);
    call_finished();
    return true;
}

void SessionManager::call_finished() {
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

void SessionManager::release_module(const std::shared_ptr<Session>& session) {
    // Queued behind the session's calls, so calls already accepted finish.
    asio::post(session->strand_, [this, session] {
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
        session->closed_ = true;
        sessions_.erase(session->id_);
    }
    release_module(session);
}

std::size_t SessionManager::expire_idle() {
    if (settings_.idle_expiry.count() <= 0)
        return 0;
    std::vector<std::shared_ptr<Session>> expired;
    {
        std::lock_guard lock(mutex_);
        const auto now = now_ns();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            auto& s = it->second;
            auto idle = std::chrono::nanoseconds(now - s->last_used_ns_.load());
            if (!s->pinned_ && s->pending_.load() == 0 && idle > settings_.idle_expiry) {
                s->closed_ = true;
                expired.push_back(s);
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : expired)
        release_module(s);
    return expired.size();
}

bool SessionManager::stop(std::chrono::milliseconds grace) {
    std::unordered_map<std::string, std::shared_ptr<Session>> sessions;
    {
        std::unique_lock lock(mutex_);
        if (stopped_)
            return true;
        stopping_ = true;
        if (!idle_.wait_for(lock, grace, [this] { return in_flight_.load() == 0; }))
            return false;
        stopped_ = true;
        sessions.swap(sessions_);
    }
    sweep_timer_.cancel();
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

}  // namespace dero::server::session
