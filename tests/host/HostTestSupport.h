#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"

namespace quillet {

// A headless host running `script_text`; the backend stays reachable for
// inspection (owned by the host).
struct HeadlessHost {
  explicit HeadlessHost(const std::string& script_text, int width = kPanelWidth,
                        int height = kPanelHeight) {
    HeadlessScript script;
    HeadlessScript::Error error;
    EXPECT_TRUE(HeadlessScript::Parse(script_text, &script, &error, width, height))
        << error.message;
    auto owned = std::make_unique<HeadlessBackend>(std::move(script), width, height);
    backend = owned.get();
    host = std::make_unique<HostApplication>("Quillet", std::move(owned), "/tmp/quillet-home");
  }

  // The next event that is not a tick.
  InputEvent NextInput() {
    for (int i = 0; i < 100000; ++i) {
      InputEvent e = host->WaitEvent();
      if (e.kind != InputEventKind::kTick) return e;
    }
    ADD_FAILURE() << "no input event";
    return InputEvent::Quit();
  }

  HeadlessBackend* backend = nullptr;
  std::unique_ptr<HostApplication> host;
};

}  // namespace quillet
