#pragma once
// The lines the program's side of the storm prints for the watching side,
// one a line on standard output, besides comments ("# ...").

#include <string_view>

namespace storm {

// The UI thread's heartbeat, once a second while its loop runs, followed by
// the windows it shows: what the storm saw when its stream stops.
inline constexpr std::string_view kAlivePrefix = "alive: ";
// "event " and the event as StormEvent.h writes it, before it is sent.
inline constexpr std::string_view kEventPrefix = "event ";
// The program ends itself, printing why: the storm is over, it goes on in a
// program started afresh (no document left open), or a replayed event found
// no window of its kind to go to.
inline constexpr std::string_view kStopPrefix = "stop: ";
inline constexpr std::string_view kStopOverPrefix = "stop: over: ";
inline constexpr std::string_view kStopRestartPrefix = "stop: restart: ";
inline constexpr std::string_view kStopUnsentPrefix = "stop: unsent: ";

} // namespace storm
