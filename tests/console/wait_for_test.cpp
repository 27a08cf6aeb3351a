// SPDX-License-Identifier: MIT
// Waiting for a descriptor while the keyboard stays heard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "base/unique_fd.h"
#include "console/console.h"
#include "console/headless.h"

namespace bv::console {
namespace {

using std::chrono::milliseconds;

// A pipe whose read end is ready only once something was written to it.
struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read = base::UniqueFd(ends[0]);
    write = base::UniqueFd(ends[1]);
  }
  base::UniqueFd read, write;
};

TEST(WaitFor, TheDescriptorOrTheKeyboardWhicheverIsFirst) {
  struct Case {
    const char* name;
    bool data, key;
    bool ready;
  } cases[] = {
      {"ReadyComesFirst", true, true, true},
      {"AKeyWhileNothingIsReady", false, true, false},
      {"ReadyWithoutKeys", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend backend;
    Console con(backend);
    Pipe pipe;
    if (c.data) {
      ASSERT_EQ(::write(pipe.write.get(), "x", 1), 1);
    }
    if (c.key) backend.Keys("k");
    EXPECT_EQ(con.WaitFor(pipe.read.get(), POLLIN, std::nullopt), c.ready);
    EXPECT_EQ(con.KeyPressed(), c.key);  // a key is never lost to the wait
    if (c.key) {
      EXPECT_EQ(con.GetKey(), Plain('k'));
    }
  }
}

// A key already waiting, or an input that is over, answers at once: the caller reads it.
TEST(WaitFor, AWaitingKeyOrTheEndOfTheInputAnswersAtOnce) {
  HeadlessBackend backend;
  Console con(backend);
  Pipe pipe;
  backend.Keys("a").Close();
  ASSERT_TRUE(con.KeyPressed());
  EXPECT_FALSE(con.WaitFor(pipe.read.get(), POLLIN, std::nullopt));
  EXPECT_EQ(con.GetKey(), Plain('a'));
  EXPECT_FALSE(con.WaitFor(pipe.read.get(), POLLIN, std::nullopt));
  EXPECT_THROW(con.GetKey(), InputClosed);
}

// The timeout passes in virtual time; a resize on the way is handled, not taken for a key.
TEST(WaitFor, TimeoutsPassInVirtualTimeAndResizesAreHandled) {
  HeadlessBackend backend;
  Console con(backend);
  int resizes = 0;
  con.SetResizeHandler([&] { ++resizes; });
  Pipe pipe;
  backend.Resize(30);
  EXPECT_FALSE(con.WaitFor(pipe.read.get(), POLLIN, milliseconds(500)));
  EXPECT_EQ(resizes, 1);
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_EQ(backend.Now(), milliseconds(500));
}

}  // namespace
}  // namespace bv::console
