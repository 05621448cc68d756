#pragma once
// One input event of the storm as a line of text, so that a run's events can
// be printed, kept and replayed. Points are in thousandths of the target
// window's width and height, so that a replay hits the same place in a
// window of another size.
//
//   <index> <target> move|left|right|double|wheel X Y [DELTA] [ctrl] [shift]
//   <index> <target> drag X Y X2 Y2 [ctrl] [shift]
//   <index> <target> key NAME [ctrl] [shift]
//
// The target is the kind of window the event goes to: the open pop-up menu,
// the modal dialog, a file dialog, a floating window or the main window.

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace storm {

enum class Target { Main, Floating, Dialog, FileDialog, Popup };
enum class Kind { Move, Left, Right, Double, Wheel, Drag, Key };

struct Event {
    std::uint64_t index = 0;
    Target target = Target::Main;
    Kind kind = Kind::Move;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int delta = 0;
    std::string key;
    bool ctrl = false;
    bool shift = false;
};

std::string ToText(const Event& event);
std::optional<Event> FromText(const std::string& line);

// The keys the storm presses, by name ("Escape", "F5", "A", ...).
bool IsKnownKey(const std::string& name);

// The event number `index` of the stream of `seed` for a window of the kind:
// the same pair always gives the same event, so that a run restarted after
// its program ended goes on with the stream it had.
Event MakeEvent(std::uint64_t seed, std::uint64_t index, Target target);

} // namespace storm
