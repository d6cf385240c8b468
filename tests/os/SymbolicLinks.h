#pragma once

// Symbolic links for the tests of the seam, made and recognised without the Env under
// test, on every system.
//
// On Windows std::filesystem (MinGW's library) makes no symbolic links and sees none, so
// the system is asked itself. Wine 8 has no symbolic links at all: CreateSymbolicLinkW
// answers success and makes nothing, a junction (FSCTL_SET_REPARSE_POINT) is refused with
// ERROR_NOT_SUPPORTED, and a Unix symbolic link inside the prefix is followed by Wine and
// shows as the file it names. Under Wine, and only there, the cases that need a link
// cannot be set up: MakeSymbolicLink answers false and the test goes on without them.

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include "os/windows/Win32.h"
#endif

namespace tto::testing {

// Whether the path itself is a symbolic link (dangling or not).
inline bool IsSymbolicLink(const std::filesystem::path& path) {
#ifdef _WIN32
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  return std::filesystem::is_symlink(path);
#endif
}

// Makes a symbolic link at link that names target. Answers false, having made nothing,
// only under Wine; anywhere else a link that cannot be made fails the test.
inline bool MakeSymbolicLink(const std::filesystem::path& target,
                             const std::filesystem::path& link) {
#ifdef _WIN32
  const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  // Without administrator rights, Windows makes links only in developer mode.
  const DWORD flags =
      (std::filesystem::is_directory(link.parent_path() / target) ? SYMBOLIC_LINK_FLAG_DIRECTORY
                                                                  : 0) |
      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  const bool made = ::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) &&
                    ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (wine && !made) return false;
  EXPECT_TRUE(made) << "no symbolic link " << link << " (error " << ::GetLastError()
                    << "): the tests need developer mode or administrator rights";
  return made;
#else
  std::filesystem::create_symlink(target, link);
  return true;
#endif
}

}  // namespace tto::testing
