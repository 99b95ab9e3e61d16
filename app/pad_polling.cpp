/*
 * Moves gamepad reading onto a background thread that feeds SDL's event queue. The reader loop
 * sleeps on a condition variable and reads the pads when an interval runs out; a focus change or
 * destruction cuts that sleep short, through flags guarded by one mutex. The frame loop drains the
 * queue with collectEvents, which stamps the time of the last pad event, and that stamp decides
 * how soon the reader reads next.
 */
#include "pad_polling.hpp"

#include <SDL3/SDL.h>

#include <chrono>

namespace launcher {

void takeOverPadPolling() { SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0"); }

int padReadIntervalMs(bool padsConnected, bool resting) {
    if (!padsConnected) return hotplugPollMs;
    return resting ? padRestPollMs : padPollMs;
}

// The thread is the last member declared, so the mutex, flags and timestamp exist before run()
// touches them.
PadReader::PadReader() : thread([this] { run(); }) {}

PadReader::~PadReader() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void PadReader::setFocused(bool now) {
    {
        std::lock_guard lock(mutex);
        if (focused == now) return;
        focused = now;
    }
    changed.notify_all();
}

void PadReader::sawPadInput() { lastPadInputMs.store(SDL_GetTicks()); }

void PadReader::run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!focused) {
            changed.wait(lock, [this] { return focused || stopping; });
            continue;
        }
        bool const resting = SDL_GetTicks() - lastPadInputMs.load() >= padRestAfterMs;
        int const interval = padReadIntervalMs(SDL_HasGamepad(), resting);
        // True means stopping or focus lost, which the loop's head sorts out; only a full interval
        // without either leads to a read.
        if (changed.wait_for(lock, std::chrono::milliseconds(interval), [this] { return stopping || !focused; }))
            continue;
        // Presses and plugging become events here, and an event from this
        // thread wakes the frame loop. SDL's joystick functions lock for
        // themselves.
        lock.unlock();
        SDL_UpdateJoysticks();
        lock.lock();
    }
}

void collectEvents(PadReader& pads, int wait, std::function<void(SDL_Event const&)> const& handle) {
    SDL_Event event;
    auto const take = [&] {
        if (event.type >= SDL_EVENT_JOYSTICK_AXIS_MOTION && event.type < SDL_EVENT_FINGER_DOWN) pads.sawPadInput();
        handle(event);
    };
    if (wait != 0 && SDL_WaitEventTimeout(&event, wait)) take();
    while (SDL_PollEvent(&event)) take();
}

SDL_JoystickID attachVirtualPad(char const* name, std::uint16_t vendor, std::uint16_t product) {
    SDL_VirtualJoystickDesc desc;
    // Clears the whole struct, so it must come before the fields are filled in.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = name;
    desc.vendor_id = vendor;
    desc.product_id = product;
    return SDL_AttachVirtualJoystick(&desc);
}

} // namespace launcher
