// The main of the win tier's test programs: GoogleTest's, and the root of
// the tests' own registry keys removed as the program ends, once the tests
// have removed their own keys from it.
#include <gtest/gtest.h>

#include "win/support.h"

namespace {

class TestKeysRoot : public ::testing::Environment {
public:
    void TearDown() override { testsupport::RemoveTestKeysRootIfEmpty(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestKeysRoot); // GoogleTest owns it
    return RUN_ALL_TESTS();
}
