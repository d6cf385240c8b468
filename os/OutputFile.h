#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tto {

// Writes an output a person asked for (the JSON report) to the place the path names,
// whatever that is, and replaces nothing but a regular file:
// - a regular file is replaced atomically (WriteFileAtomically) at the end of any symbolic
//   links to it: the links stay and their target gets the content; a link that points
//   nowhere yet creates the file it names, as the shell's ">" does;
// - the file the standard output or error already goes to (/dev/stdout, /dev/stderr, or the
//   same file by its name) is written through that stream, after what was printed there;
// - a character device (/dev/null, a terminal) or a named pipe is opened and written as it
//   is, so the output can be piped to another program;
// - a folder, a block device (a disk) or a socket is refused.
// A reader that leaves a pipe early is a write error, not the end of the program. Failures
// are a RunError: failureText (program text) with the path in place of %s, then the reason.
void WriteOutputFile(const std::filesystem::path& target, std::string_view bytes,
                     std::string_view failureText);

}  // namespace tto
