/*
 * Stores a SavedBarState in the profile, reads it back, and checks a state that was read against
 * the bars a frame actually has. WriteBarState first deletes the per-bar sections of the state
 * stored before, then writes the summary, one section per bar and the layout block. ReadBarState
 * reads the same sections in that order and refuses any count out of range. IsBarStateValid works
 * only on a state already read and does not touch the profile.
 */
#include "kelvora-app/shell/BarState.h"

#include "platform/Profile.h"

#include <algorithm>

namespace {

constexpr int kMostSavedBars = 1024;

// Per-bar section name: profile "Main" and index 3 give "Main-Bar3". Reading, writing and deleting
// all rely on this one spelling.
std::wstring BarSection(const std::wstring& profileName, size_t index)
{
    return profileName + L"-Bar" + std::to_wstring(index);
}

} // namespace

bool ReadBarState(const std::wstring& profileName, SavedBarState& state, size_t maxBars)
{
    // Cleared first, so every refused read leaves an empty state rather than a partial one.
    state = SavedBarState{};
    const std::wstring summary = profileName + L"-Summary";
    // Defaults to -1, so a profile that never stored a state is refused like a negative count.
    int count = plat::Profile::GetInt(summary, L"Bars", -1);
    if (count < 0 || size_t(count) > maxBars)
        return false;
    state.screenCx = plat::Profile::GetInt(summary, L"ScreenCX", 0);
    state.screenCy = plat::Profile::GetInt(summary, L"ScreenCY", 0);
    for (int i = 0; i < count; ++i) {
        const std::wstring section = BarSection(profileName, size_t(i));
        SavedBarInfo bar;
        bar.id = UINT(plat::Profile::GetInt(section, L"BarID", 0));
        bar.floating = plat::Profile::GetInt(section, L"Floating", 0) != 0;
        int contained = plat::Profile::GetInt(section, L"Bars", 0);
        // With maxBars 64, a bar may list at most 129 entries. On a bad count the bars already
        // read are discarded as well.
        if (contained < 0 || size_t(contained) > 2 * maxBars + 1) {
            state = SavedBarState{};
            return false;
        }
        for (int k = 0; k < contained; ++k)
            bar.contained.push_back(DWORD(plat::Profile::GetInt(section, L"Bar#" + std::to_wstring(k), 0)));
        state.bars.push_back(std::move(bar));
    }
    // The read result is not checked, so a missing layout block does not cause the state to be
    // refused.
    plat::Profile::GetBinary(profileName + L"-Layout", L"State", state.layout);
    return true;
}

void WriteBarState(const std::wstring& profileName, const SavedBarState& state)
{
    // Bars of an earlier, longer state must not linger; a damaged count
    // names no more bars than any state could hold.
    const int previous = std::min(plat::Profile::GetInt(profileName + L"-Summary", L"Bars", 0), kMostSavedBars);
    for (int i = 0; i < previous; ++i)
        plat::Profile::DeleteSection(BarSection(profileName, size_t(i)));
    const std::wstring summary = profileName + L"-Summary";
    plat::Profile::WriteInt(summary, L"Bars", int(state.bars.size()));
    plat::Profile::WriteInt(summary, L"ScreenCX", state.screenCx);
    plat::Profile::WriteInt(summary, L"ScreenCY", state.screenCy);
    for (size_t i = 0; i < state.bars.size(); ++i) {
        const std::wstring section = BarSection(profileName, i);
        const SavedBarInfo& bar = state.bars[i];
        plat::Profile::WriteInt(section, L"BarID", int(bar.id));
        plat::Profile::WriteInt(section, L"Floating", bar.floating ? 1 : 0);
        plat::Profile::WriteInt(section, L"Bars", int(bar.contained.size()));
        for (size_t k = 0; k < bar.contained.size(); ++k)
            plat::Profile::WriteInt(section, L"Bar#" + std::to_wstring(k), int(bar.contained[k]));
    }
    plat::Profile::WriteBinary(profileName + L"-Layout", L"State", state.layout);
}

bool IsBarStateValid(const SavedBarState& state, const std::set<UINT>& frameBars, size_t nonDockBarCount)
{
    size_t withoutContents = 0;
    for (const SavedBarInfo& bar : state.bars) {
        for (DWORD id : bar.contained) {
            if (id == 0)
                continue; // a row end
            // Example: 0x1002A is looked up as 0x002A. Ids below 0x10000 are taken as they are.
            UINT barId = id < 0x10000 ? UINT(id) : UINT(id & 0xFFFF);
            if (frameBars.count(barId) == 0)
                return false;
        }
        // A floating bar's own id is not looked up; only the ids it lists are.
        if (!bar.floating && frameBars.count(bar.id) == 0)
            return false;
        if (bar.contained.empty())
            ++withoutContents;
    }
    // Example: a frame with two bars that are not dock bars accepts only a state in which exactly
    // two saved bars list nothing.
    return withoutContents == nonDockBarCount;
}
