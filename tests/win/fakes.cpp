#include "win/fakes.h"

#include <gtest/gtest.h>

#include "system/settings.h"

namespace testsupport {

core::EndResult GuardedProcesses::Terminate(const core::ProcessIdentity& process)
{
    ended.push_back(process.id);
    if (process.id == ::GetCurrentProcessId()) {
        ADD_FAILURE() << "the test was about to end its own process";
        return {core::EndStage::TerminateFailed, ERROR_ACCESS_DENIED};
    }
    return real.Terminate(process);
}

FakeSettings::FakeSettings() : time(sys::UserSettings().TimeSettings()) {}

} // namespace testsupport
