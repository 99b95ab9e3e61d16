#include "pad_polling.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdint>

namespace launcher {

void takeOverPadPolling() { SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0"); }

namespace {

// When the frame loop last saw a pad's event; the loop is the only reader.
std::uint64_t lastPadEventMs = 0;

bool padEvent(SDL_Event const& event) {
    return event.type >= SDL_EVENT_JOYSTICK_AXIS_MOTION && event.type < SDL_EVENT_FINGER_DOWN;
}

} // namespace

int padWaitMs(int wait, bool focused, bool padsConnected, bool padResting) {
    if (!focused) return wait;
    int const poll = !padsConnected ? hotplugPollMs : padResting ? padRestPollMs : padPollMs;
    return wait < 0 ? poll : std::min(wait, poll);
}

bool waitEventReadingPads(SDL_Window* window, SDL_Event& event, int wait) {
    std::uint64_t const start = SDL_GetTicks();
    for (;;) {
        bool const focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
        int remaining = -1;
        if (wait >= 0)
            remaining =
                static_cast<int>(std::max<std::int64_t>(0, wait - static_cast<std::int64_t>(SDL_GetTicks() - start)));
        bool const resting = SDL_GetTicks() - lastPadEventMs >= padRestAfterMs;
        if (SDL_WaitEventTimeout(&event, padWaitMs(remaining, focused, SDL_HasGamepad(), resting))) return true;
        if (focused) {
            // Presses and plugging become events here; nothing else wakes
            // the loop for them. They go straight into the queue, and the
            // wait has just read the window system, so the queue is taken
            // without pumping that again.
            SDL_UpdateJoysticks();
            if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) > 0) return true;
        }
        if (wait >= 0 && SDL_GetTicks() - start >= static_cast<std::uint64_t>(wait)) return false;
    }
}

void collectEvents(SDL_Window* window, int wait, std::function<void(SDL_Event const&)> const& handle) {
    SDL_Event event;
    auto const take = [&] {
        if (padEvent(event)) lastPadEventMs = SDL_GetTicks();
        handle(event);
    };
    if (waitEventReadingPads(window, event, wait)) take();
    while (SDL_PollEvent(&event)) take();
}

SDL_JoystickID attachVirtualPad(char const* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = name;
    return SDL_AttachVirtualJoystick(&desc);
}

} // namespace launcher
