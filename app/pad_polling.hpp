#pragma once
// Gamepads without SDL's own polling: with a joystick open SDL wakes its
// event wait every millisecond to read it, which would keep an idle launcher
// busy. A thread of the launcher's reads the pads instead, at a modest rate
// and only while the window has the focus (unfocused, the pad belongs to the
// game). What it reads reaches SDL's queue as events, which wake the frame
// loop like any other input; the loop itself sleeps until then, for a wake of
// the loop reads the window system all over again and costs several times
// what reading the pads does.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_joystick.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace launcher {

// Before SDL_Init: the pads are read by a PadReader only.
void takeOverPadPolling();

// How often the reader reads, in milliseconds; `resting`: no pad input for
// padRestAfterMs.
int padReadIntervalMs(bool padsConnected, bool resting);

inline constexpr int padPollMs = 16; // a press shows within a frame or two
// A pad left alone is read half as often, and a first press still shows
// within 50 ms.
inline constexpr int padRestPollMs = 33;
inline constexpr std::uint64_t padRestAfterMs = 2000;
inline constexpr int hotplugPollMs = 1000; // a pad plugged in is noticed within a second

class PadReader {
public:
    // After SDL_Init; destroyed before SDL_Quit.
    PadReader();
    ~PadReader();
    PadReader(PadReader const&) = delete;
    PadReader& operator=(PadReader const&) = delete;

    // The frame loop says so in every turn: reading starts and stops with it.
    void setFocused(bool focused);
    // The frame loop saw a pad's event.
    void sawPadInput();

private:
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    bool focused = false;
    bool stopping = false;
    std::atomic<std::uint64_t> lastPadInputMs{0};
    std::thread thread;
};

// The events of one turn of the frame loop, each passed to `handle`: waits
// up to `wait` milliseconds for the first (-1: until one comes; 0: not at
// all), then takes whatever else is queued; tells `pads` of pad input.
void collectEvents(PadReader& pads, int wait, std::function<void(SDL_Event const&)> const& handle);

// Plugs in an in-process virtual gamepad with every button and axis, for
// tests and benchmarks on machines without one; 0 when SDL refuses. A USB
// vendor and product id make SDL take it for that model (054c:0ce6 a
// PlayStation 5 pad, 057e:2009 a Nintendo Switch Pro pad).
SDL_JoystickID attachVirtualPad(char const* name, std::uint16_t vendor = 0, std::uint16_t product = 0);

} // namespace launcher
