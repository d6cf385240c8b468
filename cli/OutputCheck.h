#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tto::cli {

// Whether what the command printed reached the standard output: a full disk or a closed
// pipe makes the stream fail, and that must not pass for success. The system's reason is
// only known right after the write that failed, so every print ends with Flush.

// Flushes stream, remembering the reason of its first failure.
void Flush(std::ostream& stream);

// Flushes stream; answers the text (program text) that says it could not be written
// ("No se puede escribir la salida estándar: ...") when it failed at any time.
std::optional<std::string> OutputFailure(std::ostream& stream);

}  // namespace tto::cli
