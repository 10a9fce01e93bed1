#include "win/fakes.h"

#include <gtest/gtest.h>

#include "system/settings.h"

namespace testsupport {

platform::EndResult GuardedProcesses::Terminate(const platform::ProcessIdentity& process)
{
    ended.push_back(process.id);
    if (process.id == ::GetCurrentProcessId()) {
        ADD_FAILURE() << "the test was about to end its own process";
        return {platform::EndStage::TerminateFailed, ERROR_ACCESS_DENIED};
    }
    return real.Terminate(process);
}

FakeSettings::FakeSettings() : time(platform::ReadTimeFormatSettings()) {}

} // namespace testsupport
