// SPDX-License-Identifier: MIT
// The one-row line editor, bare or after a prompt.
#include "console/line_editor.h"

#include "console/layer.h"

namespace bv::console {

namespace {

bool Editable(std::uint8_t c) {
  return c >= 0x20 && c <= 0x7D;
}

// The state of one edit; the cursor on the screen is part of it. A resized terminal gets the
// prompt and the field again, with the text typed so far and the cursor where it was; a field
// on the bottom row moves to the new bottom row.
class LineEdit {
 public:
  struct Prompt {
    std::string_view text;
    std::uint8_t attr;
  };

  LineEdit(Console& con, int col, int row, int max_len, std::string_view default_text,
           Prompt prompt = {})
      : con_(con),
        max_len_(max_len),
        default_(default_text),
        text_(default_text),
        prompt_(prompt.text),
        prompt_attr_(prompt.attr),
        field_attr_(con.TextAttr()),
        on_bottom_row_(row == con.Rows()),
        shown_(con, [this] { Redraw(); }) {
    con_.GotoXY(col, row);
    prompt_col_ = con_.WhereX();
    row_ = con_.WhereY();
    first_ = prompt_col_ + static_cast<int>(prompt_.size());
    // A bare edit writes only its default: the cells after it are the caller's.
    DrawField(!prompt_.empty());
    CursorTo(first_ + Length());
    con_.ShowCursor();
    pos_ = Length() + 1;
  }

  // Takes one key; true when it ends the edit.
  bool Take(Key key) {
    const bool typable = !key.extended && Editable(key.code);
    if (first_key_ && typable) ThrowDefaultAway();
    first_key_ = false;
    if (typable) {
      if (pos_ <= max_len_) Type(static_cast<char>(key.code));
      return false;
    }
    if (!key.extended) return TakeOrdinary(key.code);
    return TakeExtended(key.code);
  }

  const std::string& Text() const { return text_; }
  int Row() const { return row_; }

 private:
  // The prompt, then the text, and the rest of the field in blanks when asked.
  void DrawField(bool whole_field) {
    const std::uint8_t saved = con_.TextAttr();
    con_.GotoXY(prompt_col_, row_);
    con_.SetTextAttr(prompt_attr_);
    con_.Write(prompt_);
    con_.SetTextAttr(field_attr_);
    con_.Write(whole_field ? text_ + FillString(' ', max_len_ - Length()) : text_);
    con_.SetTextAttr(saved);
  }

  // The cursor stands on the field's column pos_ in every state of the edit.
  void Redraw() {
    if (on_bottom_row_) row_ = con_.Rows();
    DrawField(true);
    CursorTo(first_ + pos_ - 1);
  }

  int Length() const { return static_cast<int>(text_.size()); }
  int X() const { return con_.WhereX(); }
  void CursorTo(int x) { con_.GotoXY(x, row_); }

  void ThrowDefaultAway() {
    text_.clear();
    pos_ = 1;
    CursorTo(first_);
    con_.Write(FillString(' ', max_len_));
    CursorTo(first_);
  }

  void Type(char key) {
    if (con_.InsertMode()) {
      if (Length() >= max_len_) return;
      const int x = X();
      text_.insert(static_cast<std::size_t>(pos_ - 1), 1, key);
      CursorTo(first_);
      con_.Write(text_);
      if (pos_ == max_len_) {
        CursorTo(x);
      } else {
        ++pos_;
        CursorTo(x + 1);
      }
      return;
    }
    if (pos_ <= Length()) text_.erase(static_cast<std::size_t>(pos_ - 1), 1);
    text_.insert(static_cast<std::size_t>(pos_ - 1), 1, key);
    con_.Write(std::string(1, key));
    if (pos_ == max_len_) {
      CursorTo(X() - 1);
    } else {
      ++pos_;
    }
  }

  void DeleteAtPos() {
    const int x = X();
    if (pos_ <= Length()) text_.erase(static_cast<std::size_t>(pos_ - 1), 1);
    CursorTo(first_);
    con_.Write(text_ + ' ');
    CursorTo(x);
  }

  bool TakeOrdinary(std::uint8_t key) {
    switch (key) {
      case kKeyBackspace:
        if (pos_ > 1) {
          --pos_;
          DeleteAtPos();
          CursorTo(X() - 1);
        }
        return false;
      case kKeyEsc:
        text_ = default_;
        CursorTo(first_);
        con_.Write(text_ + FillString(' ', max_len_ - Length()));
        return true;
      case kKeyEnter:
        return true;
      default:
        return false;
    }
  }

  bool TakeExtended(std::uint8_t key) {
    switch (key) {
      case scan::kDel:
        DeleteAtPos();
        break;
      case scan::kIns:
        con_.SetInsertMode(!con_.InsertMode());
        break;
      case scan::kLeft:
        if (pos_ != 1) {
          CursorTo(X() - 1);
          --pos_;
        }
        break;
      case scan::kRight:
        if (pos_ < max_len_ && pos_ < Length() + 1) {
          CursorTo(X() + 1);
          ++pos_;
        }
        break;
      case scan::kHome:
        CursorTo(first_);
        pos_ = 1;
        break;
      case scan::kEnd:
        if (Length() < max_len_) {
          CursorTo(first_ + Length());
          pos_ = Length() + 1;
        } else {
          CursorTo(first_ + Length() - 1);
          pos_ = Length();
        }
        break;
      case scan::kUp:
      case scan::kDown:
        return true;
      default:
        break;
    }
    return false;
  }

  Console& con_;
  int max_len_;
  std::string default_;
  std::string text_;
  std::string prompt_;
  std::uint8_t prompt_attr_;
  std::uint8_t field_attr_;
  bool on_bottom_row_;
  int prompt_col_ = 1;
  int first_ = 1;
  int row_ = 1;
  int pos_ = 1;
  bool first_key_ = true;
  Layer shown_;  // last: it calls back into the members above
};

// Keys go to the edit until one ends it; that key is handed back.
Key RunEdit(Console& con, LineEdit& edit) {
  for (;;) {
    const Key key = con.GetKey();
    if (edit.Take(key)) return key;
  }
}

}  // namespace

Edited EditLine(Console& con, int col, int row, int max_len, std::string_view default_text) {
  LineEdit edit(con, col, row, max_len, default_text);
  const Key end = RunEdit(con, edit);
  return {edit.Text(), end};
}

Edited PromptEdit(Console& con, int col, int row, int max_len, std::string_view prompt,
                  std::string_view default_text) {
  const std::uint8_t saved = con.TextAttr();
  con.SetForeground(15);
  const LineEdit::Prompt label{prompt, con.TextAttr()};
  con.SetTextAttr(con.IsColourScreen() ? 0x1F : 0x70);
  Edited edited;
  int final_row = row;
  {
    LineEdit edit(con, col, row, max_len, default_text, label);
    edited.end = RunEdit(con, edit);
    edited.text = edit.Text();
    final_row = edit.Row();
  }
  con.SetTextAttr(saved);
  con.GotoXY(col, final_row);
  con.Write(std::string(prompt) + edited.text +
            FillString(' ', max_len - static_cast<int>(edited.text.size())));
  return edited;
}

}  // namespace bv::console
