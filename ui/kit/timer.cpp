#include "ui/kit/timer.h"

namespace ui::kit {

void TTimer::Start(UINT intervalMs)
{
    interval_ = intervalMs;
    ::SetTimer(owner_, id_, intervalMs, nullptr);
}

void TTimer::Stop()
{
    interval_ = 0;
    ::KillTimer(owner_, id_);
}

} // namespace ui::kit
