// SPDX-License-Identifier: MIT
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv::terminal {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;

// What a decoder gives for input that arrives in one piece and then stays quiet.
std::vector<std::string> DecodeAll(KeyDecoder& decoder, std::string_view input) {
  const Clock::time_point t0{};
  decoder.Feed(input, t0);
  std::vector<std::string> keys;
  auto drain = [&](Clock::time_point now) {
    while (auto e = decoder.Next(now)) {
      if (e->type == console::InputEvent::Type::kClosed) {
        keys.push_back("closed");
      } else if (e->type == console::InputEvent::Type::kMouse) {
        static constexpr const char* kKinds[] = {"wheel up", "wheel down", "press"};
        keys.push_back(std::string(kKinds[static_cast<int>(e->mouse.kind)]) + " " +
                       std::to_string(e->mouse.col) + "," + std::to_string(e->mouse.row));
      } else {
        char text[16];
        std::snprintf(text, sizeof text, e->extended ? "ext %02X" : "%02X", e->code);
        keys.push_back(text);
      }
    }
  };
  drain(t0);
  drain(t0 + kDefaultEscWait);
  return keys;
}

struct Case {
  const char* input;
  std::vector<std::string> keys;
};

TEST(KeyDecoder, SequencesOfTheCommonTerminalsGivePcKeys) {
  const std::vector<Case> cases = {
      // characters
      {"aZ ~", {"61", "5A", "20", "7E"}},
      {"\r\t\x08", {"0D", "09", "08"}},
      {"\x7f", {"08"}},                        // the terminal's Backspace
      {"\xc3\xa9\xe2\x96\x91", {"82", "B0"}},  // é and ░ as code page 437
      {"\xe2\x82\xac"
       "x",
       {"78"}},  // € has no code page 437 form: dropped
      {"\x03", {"closed"}},
      // xterm normal and application cursor keys, Home and End
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {"ext 48", "ext 50", "ext 4D", "ext 4B"}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {"ext 48", "ext 50", "ext 4D", "ext 4B"}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {"ext 47", "ext 4F", "ext 47", "ext 4F"}},
      // the editing keys (xterm, tmux, screen, Linux console: ESC [ n ~; rxvt: 7~ and 8~)
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {"ext 52", "ext 53", "ext 49", "ext 51"}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {"ext 47", "ext 4F", "ext 47", "ext 4F"}},
      // function keys: xterm SS3, the numbered forms, the Linux console
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {"ext 3B", "ext 3C", "ext 3D", "ext 3E"}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {"ext 3B", "ext 3F", "ext 40", "ext 44"}},
      {"\x1b[[A\x1b[[E", {"ext 3B", "ext 3F"}},
      // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl
      {"\x1b[1;2P\x1b[21;2~", {"ext 54", "ext 5D"}},
      {"\x1b[1;5P\x1b[21;5~", {"ext 5E", "ext 67"}},
      {"\x1b[1;3P\x1b[21;3~", {"ext 68", "ext 71"}},
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {"ext 73", "ext 74", "ext 77", "ext 75"}},
      {"\x1b[5;5~\x1b[6;5~", {"ext 84", "ext 76"}},
      {"\x1b[1;2A", {"ext 48"}},  // Shift-Up is Up on the PC
      {"\x1b[Z", {"ext 0F"}},
      // rxvt: Ctrl as ^ and SS3 lower case, Shift-F3.. as the numbers past F12
      {"\x1b[5^\x1b[7^\x1b[11^\x1bOd", {"ext 84", "ext 77", "ext 5E", "ext 73"}},
      {"\x1b[25~\x1b[34~", {"ext 56", "ext 5D"}},
      // Alt-letters and Alt-digits: Esc then the key
      {"\x1bq\x1b"
       "C\x1bm\x1b"
       "1",
       {"ext 10", "ext 2E", "ext 32", "ext 78"}},
      // a lone Esc, Esc Esc, Esc before a sequence
      {"\x1b", {"1B"}},
      {"\x1b\x1b", {"1B", "1B"}},
      {"\x1b\x1b[A", {"1B", "ext 48"}},
      // what is no key is skipped whole, never split into characters
      {"\x1b[?1;2cx", {"78"}},
      {"\x1b[99~x", {"78"}},
      {"\x1b[<0;10;5mx", {"78"}},  // a release
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, c.input), c.keys) << testing::PrintToString(std::string(c.input));
  }
}

// X10 reports carry the button, column and row as bytes 32 more than their values: a click at
// column 49 is "Q" and one at 56 is "X", which must never reach the viewer as keys.
TEST(KeyDecoder, MouseReportsAreTakenWholeNeverAsKeys) {
  const std::vector<Case> cases = {
      // X10: press of the left button, its release, the wheel, the right button, motion
      {"\x1b[M Q!x", {"press 49,1", "78"}},
      {"\x1b[M X#\x1b[M#X#", {"press 56,3"}},
      {"\x1b[M`++\x1b[Ma++", {"wheel up 11,11", "wheel down 11,11"}},
      {"\x1b[M\"T!\x1b[M@T!q", {"71"}},
      {"\x1b[M0($", {"press 8,4"}},                   // Ctrl held: still a press
      {"\x1b[M \xff\xffz", {"press 223,223", "7A"}},  // past column 95 the bytes are no UTF-8
      // SGR: press, release, wheel, other buttons, motion, wide positions
      {"\x1b[<0;49;1M\x1b[<0;49;1m", {"press 49,1"}},
      {"\x1b[<64;3;7M\x1b[<65;3;7M", {"wheel up 3,7", "wheel down 3,7"}},
      {"\x1b[<2;5;5M\x1b[<32;5;5M\x1b[<66;5;5Mk", {"6B"}},
      {"\x1b[<0;300;90M", {"press 300,90"}},
      {"\x1b[<0;5Mx", {"78"}},  // too few numbers: dropped whole
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, c.input), c.keys) << testing::PrintToString(std::string(c.input));
  }
}

TEST(KeyDecoder, AMouseReportSplitAcrossReadsIsStillOneReport) {
  KeyDecoder decoder;
  const Clock::time_point t0{};
  decoder.Feed("\x1b[M", t0);
  EXPECT_FALSE(decoder.Next(t0 + 1ms));
  decoder.Feed(" Q", t0 + 2ms);
  EXPECT_FALSE(decoder.Next(t0 + 3ms));
  decoder.Feed("!", t0 + 4ms);
  const auto event = decoder.Next(t0 + 4ms);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, console::InputEvent::Type::kMouse);
  EXPECT_EQ(event->mouse.col, 49);
  EXPECT_FALSE(decoder.Next(t0 + 100ms));
}

TEST(KeyDecoder, TerminfoSequencesComeFirst) {
  KeyDecoder decoder(true, {{"\x1b[A", {0x50, true}}, {"\x1b[9z", {0x3b, true}}});
  EXPECT_EQ(DecodeAll(decoder, "\x1b[A\x1b[9z\x1b[B"),
            (std::vector<std::string>{"ext 50", "ext 3B", "ext 50"}));
}

// xterm's Meta key sets the eighth bit: Alt-C arrives as U+00E3 (or the byte E3h outside UTF-8).
// Where the terminal has such a key, the characters C0h-FFh are Alt and the character without
// that bit; the others stay characters, and without a Meta key all of them do.
TEST(KeyDecoder, TheEighthBitOfAMetaKeyIsAlt) {
  struct MetaCase {
    bool utf8, meta;
    const char* input;
    std::vector<std::string> keys;
  };
  const MetaCase cases[] = {
      {true, true, "\xc3\xa3\xc3\x83\xc3\xa9", {"ext 2E", "ext 2E", "ext 17"}},  // ã Ã é
      {true, true, "\xc3\xb1\xc3\xbf", {"ext 10"}},  // ñ is Alt-Q; ÿ (DEL) is no Alt key
      {true,
       true,
       "\xc3\x80\xc3\x9b"
       "a",
       {"61"}},  // Alt-@, Alt-[: nothing
      {true,
       true,
       "\xc2\xbf\xe2\x96\x91\x1b"
       "c",
       {"A8", "B0", "ext 2E"}},
      {false, true, "\xe3\xc3\xb1\xbf", {"ext 2E", "ext 2E", "B1", "BF"}},
      {true, false, "\xc3\xa3\xc3\xa4", {"84"}},  // ã has no code page 437 form
      {false, false, "\xe3", {"E3"}},
  };
  for (const MetaCase& c : cases) {
    KeyDecoder decoder(c.utf8, {}, {.meta_sets_eighth_bit = c.meta});
    EXPECT_EQ(DecodeAll(decoder, c.input), c.keys)
        << testing::PrintToString(std::string(c.input)) << " utf8 " << c.utf8 << " meta " << c.meta;
  }
}

// A slow line delivers a key's bytes apart: any split within the Esc wait still gives the one
// key, never an Esc and the characters of the rest.
TEST(KeyDecoder, ASequenceSplitWithinTheWaitIsOneKey) {
  const std::vector<Case> sequences = {
      {"\x1b[6~", {"ext 51"}},
      {"\x1b[5~", {"ext 49"}},
      {"\x1b[B", {"ext 50"}},
      {"\x1bOA", {"ext 48"}},
      {"\x1bOP", {"ext 3B"}},
      {"\x1b[21~", {"ext 44"}},
      {"\x1b[1;5C", {"ext 74"}},
      {"\x1b[6;5~", {"ext 76"}},
      {"\x1b[[A", {"ext 3B"}},
      {"\x1b"
       "c",
       {"ext 2E"}},
      {"\x1b[Z", {"ext 0F"}},
      {"\x1b[<0;9;4M", {"press 9,4"}},
      {"\x1b[M Q!", {"press 49,1"}},
      {"\x1b[9z", {"ext 3B"}},
      {"\xc3\xa9", {"82"}},
  };
  for (const Case& c : sequences) {
    const std::string_view all = c.input;
    for (std::size_t at = 1; at < all.size(); ++at) {
      for (const auto gap : {0ms, 50ms, 90ms}) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(all)) << " split at "
                                        << at << " by " << gap.count() << " ms");
        KeyDecoder decoder(true, {{"\x1b[9z", {0x3b, true}}});
        const Clock::time_point t0{};
        decoder.Feed(all.substr(0, at), t0);
        EXPECT_FALSE(decoder.Next(t0 + gap));
        decoder.Feed(all.substr(at), t0 + gap);
        std::vector<std::string> keys;
        for (const auto when : {t0 + gap, t0 + gap + kDefaultEscWait}) {
          while (auto e = decoder.Next(when)) {
            char text[32];
            if (e->type == console::InputEvent::Type::kMouse) {
              std::snprintf(text, sizeof text, "press %d,%d", e->mouse.col, e->mouse.row);
            } else {
              std::snprintf(text, sizeof text, e->extended ? "ext %02X" : "%02X", e->code);
            }
            keys.emplace_back(text);
          }
        }
        EXPECT_EQ(keys, c.keys);
      }
    }
  }
}

// ESCDELAY shortens or lengthens the wait: the same split is one key within it and Esc and a
// character after it.
TEST(KeyDecoder, TheEscWaitIsTheOneAskedFor) {
  for (const auto wait : {0ms, 30ms, 100ms, 400ms}) {
    SCOPED_TRACE(wait.count());
    KeyDecoder decoder(true, {}, {.esc_wait = wait});
    const Clock::time_point t0{};
    decoder.Feed("\x1b", t0);
    EXPECT_EQ(decoder.Deadline(), t0 + wait);
    const auto gap = std::chrono::milliseconds(50);
    const auto early = decoder.Next(t0 + gap);
    decoder.Feed("[B", t0 + gap);
    const auto late = decoder.Next(t0 + gap);
    ASSERT_TRUE(late);
    if (wait > gap) {
      EXPECT_FALSE(early);
      EXPECT_EQ(late->code, 0x50);
      EXPECT_TRUE(late->extended);
    } else {
      ASSERT_TRUE(early);
      EXPECT_EQ(early->code, 0x1b);
      EXPECT_EQ(late->code, '[');
      EXPECT_FALSE(late->extended);
    }
  }
}

TEST(KeyDecoder, BytesPassAsTheyAreOutsideUtf8) {
  KeyDecoder decoder(false);
  EXPECT_EQ(DecodeAll(decoder, "\x82\xb0"), (std::vector<std::string>{"82", "B0"}));
}

TEST(KeyDecoder, EscWaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  const Clock::time_point t0{};
  decoder.Feed("\x1b", t0);
  EXPECT_FALSE(decoder.Next(t0 + 10ms));
  EXPECT_EQ(decoder.Deadline(), t0 + kDefaultEscWait);
  // The rest arrives within the wait: one key, not Esc and characters.
  decoder.Feed("[1;5", t0 + 10ms);
  EXPECT_FALSE(decoder.Next(t0 + 20ms));
  decoder.Feed("C", t0 + 20ms);
  const auto key = decoder.Next(t0 + 20ms);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 0x74);
  EXPECT_TRUE(key->extended);
  EXPECT_FALSE(decoder.Deadline());

  // Esc alone: nothing before the wait is over, Esc when it is.
  decoder.Feed("\x1b", t0 + 100ms);
  EXPECT_FALSE(decoder.Next(t0 + 100ms + kDefaultEscWait - 1ms));
  const auto esc = decoder.Next(t0 + 100ms + kDefaultEscWait);
  ASSERT_TRUE(esc);
  EXPECT_EQ(esc->code, 0x1b);
  EXPECT_FALSE(esc->extended);
}

TEST(KeyDecoder, AltLetterArrivingLateIsStillOneKey) {
  KeyDecoder decoder;
  const Clock::time_point t0{};
  decoder.Feed("\x1b", t0);
  EXPECT_FALSE(decoder.Next(t0 + 5ms));
  decoder.Feed("c", t0 + 10ms);
  const auto key = decoder.Next(t0 + 10ms);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 0x2e);
  EXPECT_TRUE(key->extended);
}

TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedWhole) {
  KeyDecoder decoder;
  EXPECT_TRUE(DecodeAll(decoder, "\x1b[1;5").empty());
  KeyDecoder split_utf8;
  EXPECT_TRUE(DecodeAll(split_utf8, "\xc3").empty());
}

}  // namespace
}  // namespace bv::terminal
