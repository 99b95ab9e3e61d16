#include "speech.hpp"

#include <SDL3/SDL_log.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace launcher {

namespace {

// The few parts of libspeechd used here, declared as its header has them, so
// that the launcher builds where the development package is missing.
struct SpeechConnection;
using OpenFunction = SpeechConnection* (*)(char const* client, char const* connection, char const* user, int mode,
                                           void const* address, int autospawn, char** error);
using SayFunction = int (*)(SpeechConnection*, int priority, char const* text);
using ConnectionFunction = int (*)(SpeechConnection*);
using CloseFunction = void (*)(SpeechConnection*);
using LanguageFunction = int (*)(SpeechConnection*, char const* language);
constexpr int threadedMode = 1;    // SPD_MODE_THREADED: answers are read on libspeechd's own thread
constexpr int messagePriority = 2; // SPD_MESSAGE: queued, and cancels text
constexpr int textPriority = 3;    // SPD_TEXT: a newer text replaces the one being said

struct Library {
    void* handle = nullptr;
    OpenFunction open = nullptr;
    SayFunction say = nullptr;
    ConnectionFunction cancel = nullptr;
    CloseFunction close = nullptr;
    LanguageFunction setLanguage = nullptr;
};

// What the frame loop hands the speaking thread. Shared, so that a thread
// stuck on a daemon that never answers can be left behind at exit.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<std::pair<std::string, Urgency>> waiting;
    bool hush = false;
    bool stop = false;
    bool done = false;
};

// Every call into libspeechd waits for the daemon's answer, and a daemon
// that hangs (one started without a sound card, say) would hang the frame
// loop with it: so they are all made here, on a thread of their own.
void speak(Library library, std::string language, std::shared_ptr<Mailbox> mailbox) {
    char* error = nullptr;
    SpeechConnection* const connection =
        library.open("duskmere-launcher", "main", nullptr, threadedMode, nullptr, 1, &error);
    if (connection == nullptr) {
        SDL_Log("Speech is on but silent: speech-dispatcher does not answer: %s",
                error != nullptr ? error : "no reason given");
    } else if (library.setLanguage != nullptr && !language.empty()) {
        library.setLanguage(connection, language.c_str());
    }
    std::free(error);
    std::unique_lock lock(mailbox->mutex);
    for (;;) {
        mailbox->wake.wait(lock, [&] { return mailbox->stop || mailbox->hush || !mailbox->waiting.empty(); });
        if (mailbox->stop) break;
        bool const hush = std::exchange(mailbox->hush, false);
        std::pair<std::string, Urgency> next;
        bool const any = !mailbox->waiting.empty();
        if (any) {
            next = std::move(mailbox->waiting.front());
            mailbox->waiting.pop_front();
        }
        lock.unlock();
        if (connection != nullptr) {
            if (hush) library.cancel(connection);
            if (any)
                library.say(connection, next.second == Urgency::interrupt ? textPriority : messagePriority,
                            next.first.c_str());
        }
        lock.lock();
    }
    lock.unlock();
    if (connection != nullptr) library.close(connection);
    dlclose(library.handle);
    std::lock_guard const done(mailbox->mutex);
    mailbox->done = true;
    mailbox->finished.notify_all();
}

class SpeechDispatcherVoice : public Voice {
public:
    SpeechDispatcherVoice(Library library, std::string language) : mailbox(std::make_shared<Mailbox>()) {
        worker = std::thread(speak, library, std::move(language), mailbox);
    }
    ~SpeechDispatcherVoice() override {
        std::unique_lock lock(mailbox->mutex);
        mailbox->stop = true;
        mailbox->wake.notify_all();
        // The last words ("Speech off") may still be on their way; a daemon
        // that does not answer is not waited for.
        bool const ended =
            mailbox->finished.wait_for(lock, std::chrono::milliseconds(500), [&] { return mailbox->done; });
        lock.unlock();
        if (ended)
            worker.join();
        else
            worker.detach();
    }
    void say(std::string const& text, Urgency urgency) override {
        if (text.empty()) return;
        std::lock_guard const lock(mailbox->mutex);
        // Only the latest of the focus's moves is worth saying.
        if (urgency == Urgency::interrupt)
            std::erase_if(mailbox->waiting, [](auto const& item) { return item.second == Urgency::interrupt; });
        mailbox->waiting.emplace_back(text, urgency);
        mailbox->wake.notify_all();
    }
    void hush() override {
        std::lock_guard const lock(mailbox->mutex);
        mailbox->waiting.clear();
        mailbox->hush = true;
        mailbox->wake.notify_all();
    }

private:
    std::shared_ptr<Mailbox> mailbox;
    std::thread worker;
};

} // namespace

std::unique_ptr<Voice> openSpeechDispatcher(std::string const& language, std::string& whySilent) {
    Library library;
    library.handle = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) {
        whySilent = "speech-dispatcher's library libspeechd.so.2 is not installed (Debian: speech-dispatcher)";
        return nullptr;
    }
    library.open = reinterpret_cast<OpenFunction>(dlsym(library.handle, "spd_open2"));
    library.say = reinterpret_cast<SayFunction>(dlsym(library.handle, "spd_say"));
    library.cancel = reinterpret_cast<ConnectionFunction>(dlsym(library.handle, "spd_cancel"));
    library.close = reinterpret_cast<CloseFunction>(dlsym(library.handle, "spd_close"));
    library.setLanguage = reinterpret_cast<LanguageFunction>(dlsym(library.handle, "spd_set_language"));
    if (library.open == nullptr || library.say == nullptr || library.cancel == nullptr || library.close == nullptr) {
        whySilent = "libspeechd.so.2 lacks the functions the launcher needs";
        dlclose(library.handle);
        return nullptr;
    }
    return std::make_unique<SpeechDispatcherVoice>(library, language);
}

} // namespace launcher
