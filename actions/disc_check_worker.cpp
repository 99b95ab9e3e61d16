#include "disc_check_worker.hpp"

#include "ui/translate.hpp"

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace launcher {

namespace {

using Clock = std::chrono::steady_clock;

struct Slot {
    std::string path;         // the newest request; empty: none
    Clock::time_point due;    // when it may run
    std::uint64_t serial = 0; // counts requests, so a replaced one is known
    bool pending = false;     // not yet taken by the thread
    // The check the thread runs now, and when it started.
    bool running = false;
    std::string runningPath;
    Clock::time_point startedAt;
    // The last finished check.
    std::string donePath;
    DiscLine done;
    bool hasDone = false;
};

std::size_t index(DiscField field) { return field == DiscField::disc ? 0 : 1; }

} // namespace

struct DiscCheckWorker::Shared {
    Check check;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::array<Slot, 2> slots;
    std::function<void()> wake;
    bool stopping = false;
    bool started = false;
    bool exited = false;
    std::condition_variable exitedSignal;

    void run(std::shared_ptr<Shared> const& self);
};

DiscCheckWorker::DiscCheckWorker(AcceptedDisc accepted, std::filesystem::path base)
    : DiscCheckWorker(Check([title = std::string(accepted.title), serial = std::string(accepted.serial),
                             base = std::move(base)](DiscField field, std::string const& path) {
          std::filesystem::path const file = base / path; // an absolute path stays as it is
          return field == DiscField::disc ? checkDisc(file, {title, serial}) : checkBios(file);
      })) {}

DiscCheckWorker::DiscCheckWorker(Check check) : shared(std::make_shared<Shared>()) { shared->check = std::move(check); }

DiscCheckWorker::~DiscCheckWorker() {
    std::unique_lock lock(shared->mutex);
    shared->stopping = true;
    shared->changed.notify_all();
    if (!shared->started) return;
    // A check reads headers only; one that is not done in a moment waits on
    // a drive that may never answer, and the launcher must still end.
    shared->exitedSignal.wait_for(lock, std::chrono::seconds(1), [this] { return shared->exited; });
}

void DiscCheckWorker::request(DiscField field, std::string path, std::chrono::milliseconds delay) {
    std::lock_guard lock(shared->mutex);
    Slot& slot = shared->slots[index(field)];
    slot.path = std::move(path);
    slot.due = Clock::now() + delay;
    ++slot.serial;
    slot.pending = !slot.path.empty();
    if (!shared->started && slot.pending) {
        shared->started = true;
        // The thread holds the state too, so it can outlive the worker.
        std::thread([state = shared] { state->run(state); }).detach();
    }
    shared->changed.notify_all();
}

void DiscCheckWorker::Shared::run(std::shared_ptr<Shared> const& self) {
    std::unique_lock lock(mutex);
    while (!stopping) {
        Slot* next = nullptr;
        Clock::time_point soonest = Clock::time_point::max();
        for (Slot& slot : slots) {
            if (!slot.pending) continue;
            if (slot.due <= Clock::now()) {
                next = &slot;
                break;
            }
            soonest = std::min(soonest, slot.due);
        }
        if (next == nullptr) {
            if (soonest == Clock::time_point::max())
                changed.wait(lock);
            else
                changed.wait_until(lock, soonest);
            continue;
        }
        std::string const path = next->path;
        std::uint64_t const serial = next->serial;
        DiscField const field = next == &slots[0] ? DiscField::disc : DiscField::bios;
        next->pending = false;
        next->running = true;
        next->runningPath = path;
        next->startedAt = Clock::now();
        lock.unlock();
        DiscLine line = check(field, path);
        lock.lock();
        next->running = false;
        // A newer request for the same path still counts this answer: the
        // file is the same one.
        if (next->serial == serial || next->path == path) {
            next->donePath = path;
            next->done = std::move(line);
            next->hasDone = true;
        }
        if (wake && !stopping) {
            std::function<void()> const call = wake;
            lock.unlock();
            call();
            lock.lock();
        }
    }
    exited = true;
    exitedSignal.notify_all();
    (void)self;
}

std::optional<DiscCheckWorker::Shown> DiscCheckWorker::shown(DiscField field, std::string const& path) const {
    std::lock_guard lock(shared->mutex);
    Slot const& slot = shared->slots[index(field)];
    if (path.empty()) return std::nullopt;
    if (slot.running && slot.runningPath == path && Clock::now() - slot.startedAt > slowAfter)
        return Shown{false,
                     {DiscState::warning, _("Reading this file takes too long; it may be on a slow or sleeping "
                                            "drive. Setup can still try it.")}};
    bool const waiting = (slot.pending && slot.path == path) || (slot.running && slot.runningPath == path);
    // A second look at the same path keeps the first answer on screen.
    if (slot.hasDone && slot.donePath == path) return Shown{false, slot.done};
    if (waiting) return Shown{true, {}};
    return std::nullopt;
}

std::string DiscCheckWorker::requested(DiscField field) const {
    std::lock_guard lock(shared->mutex);
    return shared->slots[index(field)].path;
}

void DiscCheckWorker::setWake(std::function<void()> wake) {
    std::lock_guard lock(shared->mutex);
    shared->wake = std::move(wake);
}

} // namespace launcher
