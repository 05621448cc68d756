/*
 * Turns storm events into one line of text and back, and makes each event of a seed's stream on
 * its own. `ToText` and `FromText` index the name tables by enum value, so the tables' order must
 * match `Target` and `Kind`. `MakeEvent` seeds a fresh generator from seed and index only, so
 * event n needs no earlier event. The order of its random draws fixes the stream, and reordering
 * them changes every seed's events.
 */
#include "StormEvent.h"

#include <array>
#include <sstream>
#include <vector>

namespace storm {

namespace {

// Same order as `Target`; `FromText` turns a position in this table into the enum.
constexpr std::array<const char*, 5> kTargetNames = {"main", "floating", "dialog", "file-dialog", "popup"};
// Same order as `Kind`; `FromText` turns a position in this table into the enum.
constexpr std::array<const char*, 7> kKindNames = {"move", "left", "right", "double", "wheel", "drag", "key"};

// Built once on first use. `MakeEvent` picks from this list by position, so adding or reordering
// keys changes the generated keys of existing seeds.
const std::vector<std::string>& SpecialKeys()
{
    static const std::vector<std::string> keys = {
        "Escape", "Return", "Tab", "Left", "Right", "Up", "Down", "PageUp", "PageDown", "Home", "End",
        "Delete", "Backspace", "Space", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    return keys;
}

// Exact, case-sensitive match, so "Main" or "Left" is not found; returns -1 when the name is
// absent.
template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const std::string& name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i])
            return int(i);
    return -1;
}

// A generator of its own per event: splitmix64 of the seed and the index.
std::mt19937_64 EventGenerator(std::uint64_t seed, std::uint64_t index)
{
    // Depends only on seed and index, so the same pair always yields the same generator state and
    // nothing is shared between events.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + index + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::mt19937_64(z ^ (z >> 31));
}

std::string Letter(std::mt19937_64& random)
{
    // Draws 0..25 and adds it to 'A', giving an uppercase letter that `IsKnownKey` accepts.
    return std::string(1, char('A' + std::uniform_int_distribution<int>(0, 25)(random)));
}

} // namespace

bool IsKnownKey(const std::string& name)
{
    // Only uppercase single letters count; "a" is rejected.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return true;
    for (const std::string& key : SpecialKeys())
        if (key == name)
            return true;
    return false;
}

std::string ToText(const Event& event)
{
    std::ostringstream out;
    out << event.index << ' ' << kTargetNames[std::size_t(event.target)] << ' ' << kKindNames[std::size_t(event.kind)];
    // A key event writes its name in place of coordinates; a drag appends its end point and a
    // wheel its delta, e.g. "12 main drag 100 200 300 400 ctrl".
    if (event.kind == Kind::Key)
        out << ' ' << event.key;
    else
        out << ' ' << event.x << ' ' << event.y;
    if (event.kind == Kind::Drag)
        out << ' ' << event.x2 << ' ' << event.y2;
    if (event.kind == Kind::Wheel)
        out << ' ' << event.delta;
    if (event.ctrl)
        out << " ctrl";
    if (event.shift)
        out << " shift";
    return out.str();
}

std::optional<Event> FromText(const std::string& line)
{
    // A comment may follow the event.
    std::istringstream in(line.substr(0, line.find('#')));
    Event event;
    std::string target, kind;
    // Index, target and kind are required, so an empty or comment-only line gives no event.
    if (!(in >> event.index >> target >> kind))
        return std::nullopt;
    const int targetIndex = IndexOf(kTargetNames, target);
    const int kindIndex = IndexOf(kKindNames, kind);
    if (targetIndex < 0 || kindIndex < 0)
        return std::nullopt;
    event.target = Target(targetIndex);
    event.kind = Kind(kindIndex);
    if (event.kind == Kind::Key) {
        if (!(in >> event.key) || !IsKnownKey(event.key))
            return std::nullopt;
    } else if (!(in >> event.x >> event.y)) {
        return std::nullopt;
    }
    if (event.kind == Kind::Drag && !(in >> event.x2 >> event.y2))
        return std::nullopt;
    if (event.kind == Kind::Wheel && !(in >> event.delta))
        return std::nullopt;
    // Trailing words may only be ctrl or shift, in any order and repeated; any other word, such as
    // "alt", rejects the whole line.
    for (std::string word; in >> word;) {
        if (word == "ctrl")
            event.ctrl = true;
        else if (word == "shift")
            event.shift = true;
        else
            return std::nullopt;
    }
    return event;
}

Event MakeEvent(std::uint64_t seed, std::uint64_t index, Target target)
{
    std::mt19937_64 random = EventGenerator(seed, index);
    auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    auto coordinate = [&random] { return std::uniform_int_distribution<int>(0, 999)(random); };
    Event event;
    event.index = index;
    event.target = target;
    if (target == Target::FileDialog) {
        // A file dialog gets a name typed and Return or Escape, never a
        // click that could take it out of the storm's folder.
        event.kind = Kind::Key;
        const int pick = std::uniform_int_distribution<int>(0, 9)(random);
        // `pick` is 0..9: 0–5 gives a letter (60%), 6 Backspace, 7–8 Return and 9 Escape. The
        // modifiers stay false because this branch returns early.
        event.key = pick < 6 ? Letter(random) : pick < 7 ? "Backspace" : pick < 9 ? "Return" : "Escape";
        return event;
    }
    // Weights of move, left, right, double, wheel, drag and key; an open
    // menu is mostly pointed at, clicked and stepped through.
    static constexpr std::array<int, 7> kWeights = {18, 18, 8, 8, 16, 10, 22};
    // A drag weight of 0 means a pop-up never gets a drag. Both tables sum to 100, so each weight
    // reads as a percentage.
    static constexpr std::array<int, 7> kPopupWeights = {25, 35, 3, 3, 4, 0, 30};
    const auto& weights = target == Target::Popup ? kPopupWeights : kWeights;
    std::discrete_distribution<int> kinds(weights.begin(), weights.end());
    // The drawn position maps onto `Kind` in the weights' order.
    event.kind = Kind(kinds(random));
    event.x = coordinate();
    event.y = coordinate();
    // The main window's menu bar is a thin band at its top: clicks go there
    // often enough to open the menus and, through them, the dialogs.
    if (target == Target::Main && event.kind == Kind::Left && chance(15))
        event.y = std::uniform_int_distribution<int>(0, 25)(random);
    switch (event.kind) {
    case Kind::Drag:
        event.x2 = coordinate();
        event.y2 = coordinate();
        break;
    case Kind::Wheel:
        event.delta = chance(50) ? 120 : -120;
        break;
    case Kind::Key: {
        const std::vector<std::string>& special = SpecialKeys();
        // Special key 55% of the time, otherwise a letter.
        event.key = chance(55) ? special[std::uniform_int_distribution<std::size_t>(0, special.size() - 1)(random)]
                               : Letter(random);
        break;
    }
    default:
        break;
    }
    // Drawn for every kind, moves included, so these draws always take place after the
    // kind-specific ones.
    event.ctrl = chance(event.kind == Kind::Key ? 25 : 10);
    event.shift = chance(10);
    return event;
}

} // namespace storm
