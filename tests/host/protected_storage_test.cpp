/*
 * Runs ProtectedStorage against the in-process Java side and checks the file protected_storage
 * under writable_: values outlast the Java side object that took them, and a write that fails
 * leaves the old content in place. Each storage test installs its own InProcessJavaSide before its
 * first set or get. The last test turns to launchers: a factory registered during static
 * initialisation is what registerGameLaunchers finds and puts on the bus.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "app/ProtectedStorage.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "host/InProcessJavaSide.h"
#include "tests/support/TestSupport.h"

class ProtectedStorageTest : public testsupport::EngineTest {};

TEST_F(ProtectedStorageTest, ValuesSurviveARestartInAUserOnlyFileAndNeverReachTheLog) {
    engine::LogCapture log;
    {
        host::InProcessJavaSide java;
        java.install();
        ASSERT_TRUE(ProtectedStorage::available());
        ProtectedStorage::set("pending_receipts", "order1 secret-receipt\nline two");
        ProtectedStorage::set("other", "x");
    }
    // The first Java side ended with the block above, so this new one plays the app after a
    // restart.
    host::InProcessJavaSide java;
    java.install();
    EXPECT_EQ(ProtectedStorage::get("pending_receipts"), "order1 secret-receipt\nline two");
    ProtectedStorage::remove("other");
    EXPECT_EQ(ProtectedStorage::get("other"), "");
    EXPECT_EQ(ProtectedStorage::get("never"), "");
    struct stat st;
    ASSERT_EQ(stat((writable_ + "protected_storage").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(log.contains("secret-receipt"));
}

TEST_F(ProtectedStorageTest, AFullDiskKeepsTheStoredValues) {
    host::InProcessJavaSide java;
    java.install();
    ProtectedStorage::set("pending_receipts", "order1");
    const std::string path = writable_ + "protected_storage";
    const std::string before = engine::FileUtils::getInstance()->getStringFromFile(path);
    {
        // The limit equals the present file size, so neither the longer value nor the extra key
        // fits. It is scoped to the block, and the checks below run without it.
        testsupport::FileSizeLimit full(static_cast<long>(before.size()));
        ProtectedStorage::set("pending_receipts", "order1 order2 order3");
        ProtectedStorage::set("other", "x");
    }
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), before);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path + ".tmp"));
    EXPECT_EQ(ProtectedStorage::get("pending_receipts"), "order1");
}

namespace {
class FakeLauncher : public fn::Function {
  public:
    std::string invoke(std::string) override { return "launched"; }
};
fn::Function* makeFake() {
    return new FakeLauncher();
}
// The initialiser runs before the tests start; the bool only gives the call a place at namespace
// scope. No factory is registered here for "appddz", which the test below relies on.
const bool s_fake = registerLauncherFactory("appmj", makeFake);
}  // namespace

TEST_F(ProtectedStorageTest, StartRegistersOnlyTheLaunchersThatExist) {
    fn::FunctionFactory bus;
    auto names = registerGameLaunchers(&bus);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "appmj");
    EXPECT_EQ(bus.invoke("appmj", "1 -1 "), "launched");
    EXPECT_FALSE(bus.containsFunction("appddz"));
}
