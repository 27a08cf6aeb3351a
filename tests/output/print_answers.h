// SPDX-License-Identifier: MIT
// Answering the viewer's questions in a pseudo-terminal, for the end-to-end printing tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "tests/e2e/harness/pty_session.h"

namespace bv::e2e {

// Answers a question once it stands on the screen.
inline void Answer(PtySession& s, std::string_view question, std::string_view keys) {
  ASSERT_TRUE(s.WaitForText(question)) << question << "\n" << s.Text();
  s.Send(keys);
}

// P's questions after P: the printer kind's key, the whole book, then the offered page length,
// pause and line drawing.
inline void AnswerPrintQuestions(PtySession& s, std::string_view kind) {
  Answer(s, "<E>pson dot matrix", kind);
  Answer(s, "<W>hole manuscript", "w");
  Answer(s, "Printing page length:", "\r");
  Answer(s, "Pause after each page", "\r");
  Answer(s, "Use alternative line drawing", "\r");
}

// Keys typed while text goes out are dropped, so Q is sent until the viewer ends; it ends
// with status 0.
inline void QuitUntilEnded(PtySession& s) {
  bool ended = false;
  for (int i = 0; i < 20 && !ended; ++i) {
    s.Send("q");
    ended = s.WaitExit(std::chrono::milliseconds{500});
  }
  ASSERT_TRUE(ended) << s.Text();
  EXPECT_EQ(s.ExitCode(), 0);
}

}  // namespace bv::e2e
