// SPDX-License-Identifier: MIT
// The fuzz body over whole viewer sessions, shared by the libFuzzer target and its test: a book
// image and a script of events read from the same bytes, and the viewer run over them on the
// headless console from start-up to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bv::fuzz {

// The bytes of a session: byte 0 the terminal's height at start (1 + b % 60); byte 1 the
// flags below; bytes 2 and 3 (low first), modulo one more than the bytes after them, the
// length of the script that follows; whatever comes after the script is the book, as
// BuildImage takes it. Missing bytes count as zeros.
struct SessionInput {
  static constexpr std::uint8_t kMonochrome = 0x01;
  static constexpr std::uint8_t kPrinterNotReady = 0x02;
  static constexpr std::uint8_t kPrinterRefusesJob = 0x04;
  static constexpr int kResultShift = 3;    // 2 bits: how the fake program run ends
  static constexpr int kArgumentShift = 5;  // 3 bits: which command line the viewer gets

  int rows = 25;
  std::uint8_t flags = 0;
  std::string script;
  std::string book;

  std::string Bytes() const;
};

// A script: its bytes are the events, so that the keys the viewer compares against stand in
// the input as they are. A byte below 80h is that plain key; 80h to DFh is the extended key of
// scan code 00h to 5Fh; E0h, E1h and E2h are a resize to 1 + (next byte) % 60 rows, the
// extended key and the plain key of the next byte's code; E3h is the end of the input; E4h
// and above are plain keys again. A "/" is typed as "\", so that no file name leaves the
// scratch directory. Every key is typed ahead: the viewer polling for one while it works
// takes it. After the last byte the input is silent, and over at the next wait for a key.
namespace script {
inline constexpr std::uint8_t kFirstExtended = 0x80;
inline constexpr std::uint8_t kResizeFollows = 0xE0;
inline constexpr std::uint8_t kExtendedFollows = 0xE1;
inline constexpr std::uint8_t kPlainFollows = 0xE2;
inline constexpr std::uint8_t kEnd = 0xE3;
}  // namespace script

class Script {
 public:
  // Each key by its own byte where it has one, else after kPlainFollows.
  Script& Keys(std::string_view keys);
  Script& Ext(std::uint8_t scan);
  Script& Resize(int rows);
  Script& End();
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// What a session left behind, for tests that the body reaches every output service.
struct SessionReport {
  int files_written = 0;  // in the scratch directory
  std::size_t printed_bytes = 0;
  int programs_started = 0;
};

// Runs the viewer over the session with its output commands and program runs kept inside a
// scratch directory of its own, and aborts when the viewer misbehaves: an exception other
// than the ends the viewer knows, a printer job out of bounds, the terminal not given back, a
// view out of shape. Reads outside the book's blocks are caught by the address sanitizer.
SessionReport RunSession(const std::uint8_t* data, std::size_t size);
SessionReport RunSession(const std::string& bytes);

}  // namespace bv::fuzz
