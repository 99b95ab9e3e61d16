#pragma once
// The launcher's own voice, for players who cannot see the screen: a desktop
// screen reader cannot read an ImGui window, and in a handheld's game mode no
// screen reader runs at all. Speech goes through speech-dispatcher, loaded
// when speech is first wanted, so the launcher starts and works on a machine
// without it and only says in its log why it is silent.
#include <memory>
#include <string>

namespace launcher {

enum class Urgency {
    interrupt, // what has the focus now: replaces what is being said about the focus before
    queue,     // a notice, a dialog, a setup stage: said in full, in turn
};

class Voice {
public:
    virtual ~Voice() = default;
    virtual void say(std::string const& text, Urgency urgency) = 0;
    // Stops at once whatever is being said and what waits.
    virtual void hush() = 0;
};

// A voice through speech-dispatcher (libspeechd, found at run time), or null
// with `whySilent` saying what is missing. It talks to the daemon from a
// thread of its own and never makes the caller wait; a daemon that cannot be
// reached is said once in the log from there. `language`: the speaker's
// language as speech-dispatcher names it ("de"); empty keeps its default.
std::unique_ptr<Voice> openSpeechDispatcher(std::string const& language, std::string& whySilent);

} // namespace launcher
