// Director network tests: a fresh engine state per test and a clean slate of the director's
// network state that outlives tests (targets, status handlers, the HTTP client).
#pragma once

#include <functional>

#include "engine/HttpClient.h"
#include "framework/cce/CCEDirector.h"
#include "tests/support/TestSupport.h"

namespace nettest {

class DirectorNetTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        d_ = cce::CCEDirector::getInstance();
        d_->m_host.clear();
        d_->m_webSocketHost.clear();
    }
    void TearDown() override {
        // Replies still on the way must not reach the next test.
        engine::HttpClient::destroyInstance();
        engine::HttpClient::getInstance()->enableCookies(nullptr);
        d_->m_httpTargets.clear();
        d_->m_statusCallbacks.clear();
        d_->clearDownloadTasks();
        d_->m_host.clear();
        d_->m_webSocketHost.clear();
        EngineTest::TearDown();
    }
    static bool until(const std::function<bool()>& pred) { return testsupport::stepUntil(pred, 20000); }
    static void settle() {
        for (int i = 0; i < 50; ++i) {
            testsupport::stepFrames(1);
            testsupport::waitBriefly();
        }
    }
    cce::CCEDirector* d_ = nullptr;
};

}  // namespace nettest
