#pragma once

// libxml2's converter for windows-1252, built on base/'s table. libxml2 finds windows-1252
// through iconv, which the Windows build of the library lacks; the program registers this
// converter on every system, so that a school file in windows-1252 reads and a result
// file writes the same bytes everywhere. It converts as glibc's iconv does: the five
// bytes the code page leaves undefined (81, 8D, 8F, 90 and 9D) are refused when read, and
// a character the code page lacks is refused when written (libxml2 then writes it as a
// character reference).

namespace tto::xml {

// Makes windows-1252 (also named cp1252 and ms-ansi) known to libxml2. Call it once, after
// xmlInitParser.
void RegisterWindows1252Codec();

}  // namespace tto::xml
