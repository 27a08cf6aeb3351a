// SPDX-License-Identifier: MIT
#include "output/esc_waiter.h"

namespace bv::output {

// The returned waiter holds a reference to the console, which must outlive it.
printer::JobWaiter EscStops(console::Console& con, bool extended_esc) {
  return
      [&con, extended_esc](int fd, short events, std::optional<std::chrono::milliseconds> timeout) {
        for (;;) {
          if (con.WaitFor(fd, events, timeout)) return printer::Wake::kReady;
          // WaitFor also gives false when a key has arrived, so only false without a key means the
          // time ran out.
          if (!con.KeyPressed()) return printer::Wake::kTimeout;
          const console::Key key = con.GetKey();
          if (key.code == console::kKeyEsc && (extended_esc || !key.extended))
            return printer::Wake::kStop;
        }
      };
}

}  // namespace bv::output
