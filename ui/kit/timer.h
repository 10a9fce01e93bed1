#pragma once
// A window timer: it delivers ticks to its window as WM_TIMER, and nothing
// more. Whoever handles the ticks decides whether anything runs.
#include <windows.h>

namespace ui::kit {

class TTimer {
public:
    void Attach(HWND owner, UINT_PTR id) { owner_ = owner, id_ = id; }
    UINT_PTR Id() const { return id_; }
    // The next tick in this many milliseconds, then one every as many;
    // replaces any tick due before.
    void Start(UINT intervalMs);
    void Stop();
    // What it was last started with; 0 while stopped.
    UINT Interval() const { return interval_; }

private:
    HWND owner_ = nullptr;
    UINT_PTR id_ = 0;
    UINT interval_ = 0;
};

} // namespace ui::kit
