#pragma once

#include <string>
#include <vector>

namespace tto::os {

// The arguments the program was started with, after its name, as UTF-8 text: on Linux the
// bytes as given; on Windows read from the UTF-16 command line, so that a school file in
// "Horarios 2026–27\Ñandú" arrives whole whatever the ANSI code page. Make paths of them
// with PathFromUtf8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The standard streams as a command-line program on Linux has them: the console shows the
// UTF-8 text the program prints (Windows' consoles read bytes in their own code page
// otherwise), and output to a file or a pipe is written in blocks (Windows' C library
// writes it a character at a time). Nothing to do on Linux.
void PrepareStandardStreams();

}  // namespace tto::os
