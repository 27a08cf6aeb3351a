/* SPDX-License-Identifier: MIT */
/* The stubs through which calls reach the C library's processor-chosen string functions go at
   the head of the code, beside the functions placed first (code-order.txt), where lld would put
   them after all of it: a call to memcpy would otherwise bring the code's last pages in. */
OVERWRITE_SECTIONS {
  .text : { *(.iplt) *(.text .text.*) }
}
