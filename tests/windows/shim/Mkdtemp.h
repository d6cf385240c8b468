#pragma once

// POSIX's mkdtemp for the Windows build of the tests: makes a new folder from a pattern
// whose last six characters are X (UTF-8), puts the name it took in their place, and
// answers the pattern; nullptr when no folder could be made.
extern "C" char* mkdtemp(char* pattern);
