#pragma once
// Gamepads without SDL's own polling: with a joystick open SDL wakes its
// event wait every millisecond to read it, which would keep an idle launcher
// busy. The frame loop reads the pads itself, at a modest rate and only while
// the window has the focus; unfocused, the pad belongs to the game.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <functional>

namespace launcher {

// Before SDL_Init: the pads are read by updatePads only.
void takeOverPadPolling();

// SDL_WaitEventTimeout for the frame loop (`wait` -1: until an event), waking
// in between only to read the pads; true with an event.
bool waitEventReadingPads(SDL_Window* window, SDL_Event& event, int wait);

// The events of one turn of the frame loop, each passed to `handle`: waits
// up to `wait` milliseconds for the first (-1: until one comes; 0: not at
// all), then takes whatever else is queued. Pads are read in every turn
// while the window has focus, also when frames follow each other without a
// wait, as for a quarter second after any input.
void collectEvents(SDL_Window* window, int wait, std::function<void(SDL_Event const&)> const& handle);

// How long the loop may sleep (`wait` as FramePacer gives it: -1 for until
// the next event) so that pads are read in time; `padResting`: no pad input
// for padRestAfterMs.
int padWaitMs(int wait, bool focused, bool padsConnected, bool padResting);

// Plugs in an in-process virtual gamepad with every button and axis, for
// tests and benchmarks on machines without one; 0 when SDL refuses.
SDL_JoystickID attachVirtualPad(char const* name);

inline constexpr int padPollMs = 16; // a press shows within a frame or two
// A pad left alone is read half as often: each read wakes the whole loop,
// and a first press still shows within 50 ms.
inline constexpr int padRestPollMs = 33;
inline constexpr std::uint64_t padRestAfterMs = 2000;
inline constexpr int hotplugPollMs = 1000; // a pad plugged in is noticed within a second

} // namespace launcher
