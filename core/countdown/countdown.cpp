#include "core/countdown/countdown.h"

#include <utility>

namespace core {

Answer Countdown::Showing(std::int64_t remainingMs)
{
    Answer answer;
    answer.state = State::Running;
    answer.shown = ShownTime(remainingMs);
    answer.nextTickMs = NextTickMs(remainingMs);
    answer.progress = ProgressAt(deadline_, remainingMs);
    answer.flash = InLastSeconds(remainingMs);
    lastShown_ = answer.shown;
    return answer;
}

Answer Countdown::Start(TimeOfDayMs shown, const std::optional<ProgramEntry>& selected, ClockTicks now)
{
    if (selected)
        Choose(*selected);
    if (!running_) {
        running_ = true;
        deadline_ = DeadlineFrom(now, shown);
        // Whoever sets a minute or less knows the end is near.
        warnArmed_ = deadline_.span > kWarnAtMs;
    }
    return Tick(now);
}

std::optional<Answer> Countdown::Edit(TimeOfDayMs shown, ClockTicks now)
{
    if (!running_ || shown == lastShown_)
        return std::nullopt;
    // Past the deadline already: that is the end, however late anything looked.
    if (!Due(now)) {
        deadline_ = DeadlineFrom(Reading(now), shown);
        warnArmed_ = deadline_.span > kWarnAtMs;
    }
    return Tick(now);
}

void Countdown::Choose(const ProgramEntry& entry)
{
    // Copied first: should the copy throw, the choice before stands.
    target_.emplace<ProgramEntry>(ProgramEntry(entry));
}

int Countdown::Rebuilt(const ProgramList& entries)
{
    const ProgramEntry* chosen = Target();
    if (!chosen) {
        // Only an idle first choice is made for the user: never one a countdown would end.
        if (std::holds_alternative<ChoiceGone>(target_) || running_ || entries.empty())
            return -1;
        target_.emplace<ProgramEntry>(ProgramEntry(entries.front()));
        return 0;
    }
    int sameInstance = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!SameProcess(chosen->process, entries[i].process))
            continue;
        if (entries[i].title == chosen->title)
            return static_cast<int>(i);
        if (sameInstance < 0)
            sameInstance = static_cast<int>(i);
    }
    // Never another program in its place: that one nobody chose.
    if (sameInstance < 0)
        target_.emplace<ChoiceGone>();
    return sameInstance;
}

Answer Countdown::Tick(ClockTicks now)
{
    if (!running_)
        return {};
    // Asleep, the clock may still run (a standby that keeps the system working).
    now = Reading(now);
    const std::int64_t remaining = RemainingMs(deadline_, now);
    if (remaining > 0) {
        Answer answer = Showing(remaining);
        // Asleep, it waits for the resume; a gone target is named by no warning.
        if (warnArmed_ && remaining <= kWarnAtMs && !suspendedAt_) {
            warnArmed_ = false;
            answer.warn = Target() != nullptr;
        }
        return answer;
    }

    running_ = false;
    suspendedAt_.reset();
    Answer over;
    over.progress = ProgressAt(deadline_, 0);
    lastShown_ = over.shown = 0;
    if (const ProgramEntry* chosen = Target()) {
        over.state = State::EndProgram;
        over.target = *chosen;
    } else {
        over.state = std::holds_alternative<ChoiceGone>(target_) ? State::ProgramGone : State::NothingChosen;
    }
    return over;
}

bool Countdown::Due(ClockTicks now) const
{
    return running_ && RemainingMs(deadline_, Reading(now)) == 0;
}

Answer Countdown::Suspend(ClockTicks now)
{
    // Due already: the end comes before the sleep.
    if (running_ && !suspendedAt_ && !Due(now))
        suspendedAt_ = now;
    return Tick(now);
}

Answer Countdown::Resume(ClockTicks now)
{
    if (const auto at = std::exchange(suspendedAt_, std::nullopt))
        deadline_.at = deadline_.at - *at + now;
    return Tick(now);
}

void Countdown::Stop()
{
    running_ = false;
    suspendedAt_.reset();
}

} // namespace core
