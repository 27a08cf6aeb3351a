// SPDX-License-Identifier: MIT
#include "output/print_text.h"
#include "printer/printer.h"

namespace bv::output {

void SetPrinterCodes(core::PrintState& print) {
  print.page_length = 66;
  if (print.is_laser) {
    print.bold_on = "\x1b(s5B";
    print.bold_off = "\x1b(s0B";
    print.italic_on = "\x1b(s1S";
    print.italic_off = "\x1b(s0S";
    print.underline_on = "\x1b&dD";
    print.underline_off = "\x1b&d@";
    print.page_length_code = "\x1b&lP";  // the digits go before the P
  } else {
    print.bold_on =
        "\x1b"
        "E";
    print.bold_off =
        "\x1b"
        "F";
    print.italic_on =
        "\x1b"
        "4";
    print.italic_off =
        "\x1b"
        "5";
    print.underline_on = std::string("\x1b-\x01", 3);
    print.underline_off = std::string("\x1b-\x00", 3);
    print.page_length_code =
        "\x1b"
        "C";  // the length byte follows
  }
}

void SendPrinterCode(core::Context& ctx, std::string_view code) {
  // Write failures on the printer are not acted on; the job goes on with the next byte.
  if (ctx.printer) ctx.printer->Write(code);
}

bool PrinterReady(const core::Context& ctx) {
  return ctx.printer && ctx.printer->Ready();
}

}  // namespace bv::output
