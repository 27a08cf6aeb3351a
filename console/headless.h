// SPDX-License-Identifier: MIT
// The headless back end: keys from a script, the grid readable, a virtual clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace bv::console {

class HeadlessBackend final : public Backend {
 public:
  struct ScrollHint {
    int top, bottom, lines;
    friend bool operator==(const ScrollHint&, const ScrollHint&) = default;
  };

  explicit HeadlessBackend(int rows = 25, bool colour = true);

  // The script. Plain characters are queued as they are; Extended() queues a scan code.
  HeadlessBackend& Keys(std::string_view chars);
  HeadlessBackend& Key(std::uint8_t code, bool extended = false);
  HeadlessBackend& Extended(std::uint8_t scan) { return Key(scan, true); }
  HeadlessBackend& Resize(int rows);  // queued: arrives as a resize event in its turn
  HeadlessBackend& Close();           // queued: the input ends here
  // Queued: a mouse report at grid cell (col, row), as the terminal back end hands it on.
  HeadlessBackend& Mouse(MouseEvent::Kind kind, int col = 1, int row = 1);
  void SetColumns(int columns) { columns_ = columns < 1 ? 1 : columns; }
  // Every frame's changed-row marks are checked against the frames (HintMisses); a benchmark
  // that measures the viewer's own work turns the check off.
  void CheckRowMarks(bool check) { check_marks_ = check; }

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  bool HasColour() const override { return colour_; }
  void Present(const Frame& frame, bool settled) override;
  std::optional<InputEvent> Wait(std::optional<std::chrono::milliseconds> timeout) override;
  // The real descriptor is polled; while it is not ready the next scripted event comes, and
  // with the script done a timeout passes in virtual time. Without a timeout and with the script
  // done, only the descriptor can end the wait.
  FdWait WaitFor(int fd, short events, std::optional<std::chrono::milliseconds> timeout) override;
  void Sleep(std::chrono::milliseconds duration) override { now_ += duration; }
  void Scrolled(int top, int bottom, int lines) override {
    scrolls_.push_back(ScrollHint{top, bottom, lines});
  }
  void Bell() override { ++bells_; }
  void Release() override {
    ++releases_;
    acquired_ = false;
  }
  void Acquire() override {
    ++acquires_;
    acquired_ = true;
  }

  // What a test reads back.
  std::chrono::milliseconds Now() const { return now_; }
  int Bells() const { return bells_; }
  int Releases() const { return releases_; }
  int Acquires() const { return acquires_; }
  bool Acquired() const { return acquired_; }
  int Presents() const { return presents_; }
  bool LastPresentSettled() const { return last_settled_; }
  bool ScriptDone() const { return script_.empty(); }
  const Frame& LastFrame() const { return last_; }
  const std::vector<ScrollHint>& Scrolls() const { return scrolls_; }
  // Rows of frames that changed where the frame said they had not (Frame::changed_rows).
  int HintMisses() const { return hint_misses_; }

 private:
  void CheckChangedRows(const Frame& frame);

  struct Step {
    InputEvent event;
    int rows = 0;  // for a resize
  };
  int rows_;
  int columns_ = kColumns;
  bool colour_;
  std::deque<Step> script_;
  std::chrono::milliseconds now_{0};
  int bells_ = 0, releases_ = 0, acquires_ = 0, presents_ = 0;
  bool acquired_ = true;
  bool last_settled_ = true;
  std::vector<ScrollHint> scrolls_;
  std::size_t scrolls_seen_ = 0;  // the scrolls before the last frame
  int hint_misses_ = 0;
  bool check_marks_ = true;
  Frame last_;
  std::vector<Cell> last_cells_;
  std::vector<std::uint8_t> last_changed_rows_;
};

}  // namespace bv::console
