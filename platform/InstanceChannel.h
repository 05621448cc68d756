#pragma once
// The hand-over between instances of the program: the running instance
// listens on a local socket named after its main window's class name (in
// $XDG_RUNTIME_DIR, else in the temporary folder with the user id); a
// second instance connects and hands over a data word and a payload, which
// arrive at the listening window as WM_COPYDATA (lParam: a COPYDATASTRUCT
// valid during the call).

#include "core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr UINT WM_COPYDATA = 0x004A;

struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    DWORD cbData = 0;
    const void* lpData = nullptr;
};

namespace plat {

class Wnd;

class InstanceChannel {
public:
    InstanceChannel();
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Starts listening under the name; false when another instance already does.
    bool Listen(const std::wstring& name, Wnd* target);
    void Close();

    // Hands the data to the instance listening under the name; false when
    // there is none or the transfer failed.
    static bool Send(const std::wstring& name, std::uintptr_t dataWord, const std::vector<BYTE>& payload);

    // Payloads larger than this are refused by the receiver.
    static constexpr DWORD kMaxPayload = 1 << 20;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
