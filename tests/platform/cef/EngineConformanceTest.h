// The fixture of the engine conformance tests: the engine started on one harness's
// backend with a test application, and a test client to create browsers with.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "EngineHarness.h"
#include "TestClient.h"

namespace lumeno::cef::test {

class EngineConformance : public ::testing::TestWithParam<HarnessFactory> {
protected:
    // Long enough for a real engine on a slow machine; the scripted one needs far less.
    static constexpr win32::TimeMs kBoundMs = 10000;

    void SetUp() override;
    void TearDown() override;

    // A new child browser of `host` at (0, 0, 400, 300), reported to `to` (the test client
    // by default), or null.
    CefRefPtr<CefBrowser> Open(const std::u16string& url, CefRefPtr<TestClient> to = nullptr);
    // Waits until `browser` has a document and has stopped loading.
    bool Loaded(const CefRefPtr<CefBrowser>& browser);

    std::unique_ptr<EngineHarness> harness;
    // The program window child browsers are made in.
    HWND host = nullptr;
    CefRefPtr<TestApp> app = new TestApp;
    CefRefPtr<TestClient> client = new TestClient;
};

}  // namespace lumeno::cef::test
