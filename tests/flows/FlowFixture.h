#pragma once
// The whole game under the headless driver (tools/sim, docs/driver.md), on a home folder of
// the test's own, with the driver's output kept in out_. Every flow test builds on it.
//
//   class MyFlowTest : public flowtest::FlowFixture {};
//   TEST_F(MyFlowTest, ...) { start(); ASSERT_TRUE(run("frames 30\ntap nodeCenter/butPlay\n")); }

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/sim/Driver.h"

namespace flowtest {

class FlowFixture : public ::testing::Test {
protected:
    /// A fresh game on the same home folder, launched (no frame run yet), its output emptied.
    /// The driver before it goes first: there is one at a time. `options` gives what else the
    /// test wants (drawing every frame, a screen size); home, output and log echo are the
    /// fixture's.
    void start(sim::Driver::Options options = {}) {
        driver_.reset();
        out_.str("");
        options.home = home_.path();
        options.out = &out_;
        options.echoLog = false;
        driver_ = std::make_unique<sim::Driver>(options);
        ASSERT_TRUE(driver_->ready()) << driver_->error();
        ASSERT_TRUE(driver_->launch()) << driver_->error();
    }

    /// The driver's status for a script: 0 when every line succeeded, else the failing line's
    /// number (driver_->error() says why).
    int runScript(const std::string& script) {
        std::istringstream in(script);
        return driver_->runScript(in);
    }
    /// The script as an assertion that carries the driver's error.
    ::testing::AssertionResult run(const std::string& script) {
        if (runScript(script) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << driver_->error();
    }

    /// The lines of the output that begin with prefix.
    std::vector<std::string> outputLinesWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    testsupport::TempDir home_{false};
    std::ostringstream out_;
    std::unique_ptr<sim::Driver> driver_;
};

}  // namespace flowtest
