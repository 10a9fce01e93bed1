#include "core/countdown/countdown.h"

#include <algorithm>
#include <utility>

#include "core/countdown/warning_text.h"

namespace core {

ClockTicks PausableClock::Read(ClockTicks now) const
{
    if (pausedAt_)
        return *pausedAt_;
    const std::int64_t reading = static_cast<std::int64_t>(now) + shift_;
    return reading > 0 ? static_cast<ClockTicks>(reading) : 0;
}

void PausableClock::Pause(ClockTicks now)
{
    if (!pausedAt_)
        pausedAt_ = Read(now);
}

void PausableClock::Resume(ClockTicks now)
{
    // Also when the clock stepped back meanwhile: the readings go on from
    // the suspend, never back.
    if (const auto at = std::exchange(pausedAt_, std::nullopt))
        shift_ = static_cast<std::int64_t>(*at) - static_cast<std::int64_t>(now);
}

bool Answer::ClosesHalvetor() const
{
    return ending == Ending::ChoiceGone || ending == Ending::Ended || ending == Ending::Gone;
}

bool Answer::EndFailed() const
{
    return ending == Ending::Refused || ending == Ending::Failed;
}

namespace {

Ending EndingOf(EndOutcome outcome)
{
    switch (outcome) {
    case EndOutcome::Ended:
        return Ending::Ended;
    case EndOutcome::Gone:
        return Ending::Gone;
    case EndOutcome::Refused:
        return Ending::Refused;
    case EndOutcome::Failed:
        break;
    }
    return Ending::Failed;
}

} // namespace

Answer Countdown::Showing(Counting& counting, std::int64_t remainingMs) const
{
    Answer answer;
    answer.phase = Phase::Counting;
    answer.shown = ShownTime(remainingMs);
    answer.lookInMs = NextTickMs(remainingMs);
    answer.progress = ProgressAt(counting.deadline, remainingMs);
    answer.flash = InLastSeconds(remainingMs);
    const ProgramEntry* target = Target();
    answer.tip = IconTip(answer.shown, target ? target->text : std::wstring());
    counting.shown = answer.shown;
    return answer;
}

Answer Countdown::Start(TimeOfDayMs shown, const std::optional<ProgramEntry>& selected, ClockTicks now)
{
    if (selected)
        Choose(*selected);
    if (std::holds_alternative<Idle>(state_) || std::holds_alternative<Over>(state_)) {
        const Deadline deadline = DeadlineFrom(clock_.Read(now), shown);
        // Whoever sets a minute or less knows the end is near.
        state_ = Counting{deadline, 0, deadline.span > kWarnAtMs};
    }
    return Look(now);
}

std::optional<Answer> Countdown::Edit(TimeOfDayMs shown, ClockTicks now)
{
    auto* counting = std::get_if<Counting>(&state_);
    if (!counting || shown == counting->shown)
        return std::nullopt;
    // Past the deadline already: that is the end, however late anything looked.
    if (!Due(now)) {
        counting->deadline = DeadlineFrom(clock_.Read(now), shown);
        counting->warnPending = counting->deadline.span > kWarnAtMs;
    }
    return Look(now);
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
        if (std::holds_alternative<ChoiceGone>(target_) || Running() || entries.empty())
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

Answer Countdown::Look(ClockTicks now)
{
    if (std::holds_alternative<Counting>(state_))
        return Count(now);
    if (std::holds_alternative<Closing>(state_))
        return Close(now, false);
    return {};
}

Answer Countdown::Count(ClockTicks now)
{
    Counting& counting = std::get<Counting>(state_);
    const std::int64_t remaining = RemainingMs(counting.deadline, clock_.Read(now));
    if (remaining > 0) {
        Answer answer = Showing(counting, remaining);
        // Asleep, it waits for the resume. A program gone since the last
        // refresh is named by no warning.
        if (counting.warnPending && remaining <= kWarnAtMs && !clock_.Paused()) {
            counting.warnPending = false;
            const ProgramEntry* target = Target();
            if (target && roles_.processes.Watch(target->process) != RunState::Gone)
                answer.warn = target->text;
        }
        return answer;
    }

    // Zero: the time shown runs out, and the chosen program is asked to close.
    Answer zero;
    zero.progress = ProgressAt(counting.deadline, 0);
    if (const ProgramEntry* chosen = Target()) {
        // Begun after the suspend notice, the close stands still until the
        // resume, as the countdown would have.
        if (counting.dueAtSuspend)
            clock_.Pause(now);
        state_ = Closing{*chosen, {}};
        Answer closing = Close(now, true);
        closing.progress = zero.progress;
        return closing;
    }
    return End(std::holds_alternative<ChoiceGone>(target_) ? Ending::ChoiceGone : Ending::NothingChosen, zero);
}

Answer Countdown::Close(ClockTicks now, bool begin)
{
    Closing& closing = std::get<Closing>(state_);
    CloseStep step;
    try {
        const ClockTicks reading = clock_.Read(now);
        step = begin ? closing.close.Begin(roles_, closing.chosen, reading) : closing.close.Look(roles_, reading);
    } catch (...) {
        ToIdle();
        throw;
    }
    if (step.over)
        return End(EndingOf(*step.over), {});
    Answer answer;
    answer.phase = Phase::Closing;
    answer.lookInMs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(step.lookInMs, 1, 60'000));
    answer.forceInMs = step.forceInMs;
    answer.tip = ClosingTip(closing.chosen.text, step.forceInMs);
    return answer;
}

Answer Countdown::End(Ending ending, Answer answer)
{
    // Nothing is timed from here on: a sleep under way ends for this value.
    clock_ = PausableClock{};
    state_ = Over{ending};
    answer.phase = Phase::Over;
    answer.shown = 0;
    answer.ending = ending;
    return answer;
}

void Countdown::ToIdle()
{
    clock_ = PausableClock{};
    state_ = Idle{};
}

bool Countdown::Due(ClockTicks now) const
{
    if (const auto* counting = std::get_if<Counting>(&state_))
        return RemainingMs(counting->deadline, clock_.Read(now)) == 0;
    if (const auto* closing = std::get_if<Closing>(&state_))
        return closing->close.Due(clock_.Read(now));
    return false;
}

Answer Countdown::Suspend(ClockTicks now)
{
    if (auto* counting = std::get_if<Counting>(&state_); counting && Due(now)) {
        // Due already: the end comes before the sleep, right after this
        // notice, which must return at once.
        Answer due = Showing(*counting, 0);
        due.lookInMs = 1;
        counting->dueAtSuspend = true;
        return due;
    }
    if (Running() || ClosingUnderWay())
        clock_.Pause(now);
    return Look(now);
}

Answer Countdown::Resume(ClockTicks now)
{
    clock_.Resume(now);
    return Look(now);
}

std::optional<Answer> Countdown::Exited(ProcessId id, ClockTicks now)
{
    const auto* closing = std::get_if<Closing>(&state_);
    if (!closing || !closing->close.Involves(id))
        return std::nullopt;
    return Close(now, false);
}

void Countdown::Stop()
{
    if (Running())
        ToIdle();
}

} // namespace core
