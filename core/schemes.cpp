// SPDX-License-Identifier: MIT
#include "core/schemes.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace bv::core {

namespace {

// Turns a scheme number into the attributes the context holds for page, emphases and bar.
// ChooseScheme applies the book's own scheme first, then lets a valid command-line number replace
// it or reports a refusal. SetStatusAttr fills the status attribute, which ApplyScheme leaves
// alone.
struct Scheme {
  std::uint8_t page, emphasis1, emphasis2, emphasis3, bar;
};

constexpr std::array<Scheme, kSchemeCount> kSchemes{{
    {0x07, 0x0E, 0x0A, 0x0F, 0x70},  // 0
    {0x07, 0x0C, 0x0A, 0x0E, 0x80},  // 1
    {0x07, 0x0C, 0x0E, 0x0A, 0x40},  // 2
    {0x07, 0x0E, 0x0F, 0x03, 0x80},  // 3
    {0x07, 0x0F, 0x0E, 0x03, 0x1E},  // 4
    {0x0F, 0x0E, 0x0B, 0x0A, 0x4F},  // 5
    {0x02, 0x03, 0x0E, 0x0F, 0x80},  // 6
    {0x0E, 0x0F, 0x0A, 0x0B, 0x1F},  // 7
    {0x03, 0x0F, 0x0E, 0x04, 0x90},  // 8
    {0x03, 0x0F, 0x02, 0x04, 0x30},  // 9
    {0x1F, 0x1E, 0x1A, 0x1C, 0x90},  // 10
    {0x1F, 0x1E, 0x1A, 0x13, 0x70},  // 11
    {0x1F, 0x1E, 0x1A, 0x1B, 0x30},  // 12
    {0x1E, 0x1F, 0x1B, 0x17, 0x70},  // 13
    {0x1A, 0x1F, 0x1E, 0x1B, 0x90},  // 14
    {0x9F, 0x9E, 0x9A, 0x9B, 0x70},  // 15
    {0x5E, 0x5F, 0x5A, 0x5B, 0x40},  // 16
    {0x8F, 0x8E, 0x8A, 0x8B, 0x70},  // 17
    {0x6E, 0x6F, 0x6A, 0x6B, 0x40},  // 18
}};

// Scheme 0 as a screen without colours shows it: one emphasis for all three switches.
constexpr Scheme kMonochrome{0x07, 0x0E, 0x0E, 0x0E, 0x70};

constexpr std::size_t kArgumentDigits = 6;

}  // namespace

SchemeArgument ReadSchemeArgument(const std::vector<std::string>& args) {
  if (args.size() != 1) return {};
  // The cut counts a leading plus too. At most six characters reach the parser, so the number
  // cannot overflow an int.
  std::string_view text = std::string_view(args.front()).substr(0, kArgumentDigits);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must use up the text: "+18" gives 18, while "5x" stops early and an empty argument
  // has no digits, so both are refused.
  const bool whole = error == std::errc() && end == text.data() + text.size();
  if (!whole || number < 0 || number > kLastScheme) return {.refused = true};
  return {.scheme = number};
}

void ApplyScheme(Context& ctx, int scheme) {
  // Only scheme 0 has a monochrome form; another number takes its table row even on a screen
  // without colours.
  const bool mono = scheme == 0 && !ctx.con.IsColourScreen();
  const Scheme& s =
      mono ? kMonochrome : kSchemes[static_cast<std::size_t>(std::clamp(scheme, 0, kLastScheme))];
  ctx.scheme.page = s.page;
  ctx.scheme.emphasis1 = s.emphasis1;
  ctx.scheme.emphasis2 = s.emphasis2;
  ctx.scheme.emphasis3 = s.emphasis3;
  ctx.scheme.bar = s.bar;
}

bool ChooseScheme(Context& ctx) {
  // Applied before the argument is read, so the book's scheme stands when there is none.
  ApplyScheme(ctx, ctx.con.IsColourScreen() ? ctx.book.ColourScheme() : 0);
  const SchemeArgument argument = ReadSchemeArgument(ctx.args);
  if (argument.refused) {
    // The reader is to see the message in the shell, so the terminal goes back first.
    if (ctx.view.screen_taken) {
      ctx.con.GetBackend().Release();
      // Cleared along with the release, so that ShutDown does not release the terminal again.
      ctx.view.screen_taken = false;
    }
    std::FILE* out = ctx.standard_error ? ctx.standard_error : stderr;
    std::fwrite(kRefusalMessage.data(), 1, kRefusalMessage.size(), out);
    std::fflush(out);
    return false;
  }
  if (argument.scheme >= 0) ApplyScheme(ctx, argument.scheme);
  return true;
}

void SetStatusAttr(Context& ctx) {
  const int scheme = ctx.book.ColourScheme();
  // Goes by the book's scheme, not the command line's. The bars of 4 and 7, 0x1E and 0x1F, share
  // their high digit with the usual 0x1F.
  ctx.scheme.status = (scheme == 4 || scheme == 7) ? 0x0F : 0x1F;
}

}  // namespace bv::core
