// SPDX-License-Identifier: MIT
// Reads and writes of every byte, over scripted system calls and over a real pipe.
#include "base/read_write_all.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/unique_fd.h"

namespace bv::base {
namespace {

// One scripted call's answer: how many bytes it moves, or -1 with `error`.
struct Answer {
  ssize_t n;
  int error = 0;
};

TEST(MoveAll, RepeatsShortAndInterruptedCallsAndStopsOnFailure) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool moved;
    std::vector<std::size_t> offsets;  // the `done` each call was given
  } cases[] = {
      {"OneCall", {{10}}, true, {0}},
      {"ShortCalls", {{3}, {3}, {4}}, true, {0, 3, 6}},
      {"InterruptedThenDone", {{4}, {-1, EINTR}, {6}}, true, {0, 4, 4}},
      {"NothingTaken", {{5}, {0}}, false, {0, 5}},
      {"AnError", {{-1, ENOSPC}}, false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> offsets;
    std::size_t next = 0;
    const bool moved = MoveAll(10, [&](std::size_t done, std::size_t left) {
      EXPECT_EQ(done + left, 10u);
      offsets.push_back(done);
      const Answer a = c.answers.at(next++);
      errno = a.error;
      return a.n;
    });
    const int error = errno;
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(offsets, c.offsets);
    if (!c.moved && c.answers.back().n < 0) {
      EXPECT_EQ(error, c.answers.back().error);
    }
  }
}

TEST(MoveAll, NothingToMoveMakesNoCall) {
  EXPECT_TRUE(MoveAll(0, [](std::size_t, std::size_t) -> ssize_t {
    ADD_FAILURE() << "called";
    return -1;
  }));
}

struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read = UniqueFd(ends[0]);
    write = UniqueFd(ends[1]);
  }
  UniqueFd read, write;
};

TEST(ReadWriteAll, ThroughAPipeAndShortAtItsEnd) {
  Pipe pipe;
  ASSERT_TRUE(WriteAll(pipe.write.get(), "bytes"));
  ASSERT_TRUE(pipe.write.Close());
  std::string got(3, '\0');
  EXPECT_TRUE(ReadAll(pipe.read.get(), got.data(), got.size()));
  EXPECT_EQ(got, "byt");
  // Two bytes are left where three are asked for: the end of the file comes first.
  EXPECT_FALSE(ReadAll(pipe.read.get(), got.data(), got.size()));
}

}  // namespace
}  // namespace bv::base
