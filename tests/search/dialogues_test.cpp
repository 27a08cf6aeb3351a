// SPDX-License-Identifier: MIT
#include "dialogue/line_dialogues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialogue/choice.h"

#include "tests/support/golden.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::dialogue {
namespace {

using testing::HeadlessViewer;
using testing::RowText;
using testing::TestBook;

// Checks the bottom-row dialogues for a line of text, an error message and a single choice. Each
// test queues its keys first, because the dialogue reads them before it returns, and then compares
// the answer. The recorder keeps the bottom rows and cursors shown while a dialogue waited, which
// the final screen no longer holds once the legend is back.
class DialogueTest : public ::testing::Test {
 protected:
  DialogueTest() {
    book.NumberedLines(40);
    viewer.Start();
  }
  std::string Legend() { return RowText(viewer.con, 25); }

  TestBook book;
  HeadlessViewer viewer{book, {.recording = true}};
};

TEST_F(DialogueTest, AskLineReturnsTheTypedTextAndDrawsTheLegendAgain) {
  const std::string legend = Legend();
  viewer.Keys("report.txt\r");
  const LineAnswer answer = AskLine(viewer.ctx, "File name: ", "old.txt");
  EXPECT_EQ(answer.text, "report.txt");
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(Legend(), legend);
  // While it waited, the prompt stood after one blank with the field behind it.
  const std::string& asked = viewer.recorder.bottom_rows.front();
  // The leading blank, the 11 characters of the prompt, the 7 of the default and one blank of the
  // field make 20.
  EXPECT_EQ(asked.substr(0, 20), " File name: old.txt ");
}

TEST_F(DialogueTest, AskLineGivesTheDefaultBackOnEsc) {
  viewer.Keys("new");
  viewer.backend.Key(console::kKeyEsc);
  const LineAnswer answer = AskLine(viewer.ctx, "File name: ", "old.txt");
  // The typed "new" is discarded, and accepted tells this apart from a default confirmed with
  // Enter.
  EXPECT_EQ(answer.text, "old.txt");
  EXPECT_FALSE(answer.accepted);
}

TEST_F(DialogueTest, ShowErrorWaitEscWaitsForAPlainEsc) {
  const std::string legend = Legend();
  viewer.Keys("x\r");
  // The extended key has the number of Esc but must not dismiss the message. ScriptDone below
  // shows that the wait went on to the plain Esc.
  viewer.backend.Extended(console::kKeyEsc).Key(console::kKeyEsc);
  ShowErrorWaitEsc(viewer.ctx, "Disk full");
  EXPECT_TRUE(viewer.backend.ScriptDone());
  EXPECT_EQ(Legend(), legend);
  const std::string message = "  Disk full.  Press Esc.  ";
  EXPECT_EQ(viewer.recorder.bottom_rows.back().substr(0, message.size()), message);
  EXPECT_EQ(viewer.recorder.bottom_rows.back().substr(message.size()),
            legend.substr(message.size()));
}

TEST_F(DialogueTest, ShowErrorWaitEscCutsTheMessageTo80Characters) {
  viewer.backend.Key(console::kKeyEsc);
  ShowErrorWaitEsc(viewer.ctx, std::string(100, 'm'));
  // The two leading blanks count towards the 80 columns, which leaves 78 for the text and none for
  // the "Press Esc" hint.
  EXPECT_EQ(viewer.recorder.bottom_rows.back(), "  " + std::string(78, 'm'));
}

TEST_F(DialogueTest, AskChoiceTakesAPlainAnswerOrEnterForTheOfferedOne) {
  struct Case {
    const char* name;
    std::uint8_t extended;  // a scan code pressed first, 0 for none
    std::string keys;
    std::string_view answers;
    std::uint8_t taken;
  } cases[] = {
      {"EnterTakesTheOffered", 0, "\r", "NY", 'N'},
      {"AnswersInEitherCase", 0, "xq1y", "NY", 'Y'},
      {"ExtendedKeysAreNoAnswers", 'Y', "n", "NY", 'N'},
      {"EscOnlyWhereItIsAnAnswer", 0, "\x1by", "NY", 'Y'},
      {"Esc", 0, "\x1b", "\x1bNY", console::kKeyEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string legend = Legend();
    // The recorder gathers rows across cases, so without clearing it front() would still show the
    // first case.
    viewer.recorder.bottom_rows.clear();
    viewer.recorder.cursors.clear();
    if (c.extended != 0) viewer.backend.Extended(c.extended);
    viewer.Keys(c.keys);
    EXPECT_EQ(AskChoice(viewer.ctx, " Go on? (Y/N)", c.answers, 'N'), c.taken);
    // While it waited: over the legend in the status colours, the cursor on the offered answer.
    const std::string question = " Go on? (Y/N) N ";
    EXPECT_EQ(viewer.recorder.bottom_rows.front(), question + legend.substr(question.size()));
    // The question has 13 characters and a blank follows, so the offered N stands in column 15.
    EXPECT_EQ(viewer.recorder.cursors.front(), (testing::RecordingBackend::Cursor{15, 25, true}));
    EXPECT_EQ(Legend(), legend);
    // The backend's last frame changes only when the console is presented, so this comes before
    // the check of the hidden cursor.
    viewer.con.Present();
    EXPECT_TRUE(viewer.backend.LastFrame().cursor.Hidden());
    EXPECT_EQ(viewer.con.TextAttr(), viewer.ctx.scheme.page);
  }
}

}  // namespace
}  // namespace bv::dialogue
