#include "os/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "os/Env.h"
#include "os/windows/Win32.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// TMP, where Windows' temporary folder is, names the folder for the scope.
class ScopedTmp {
 public:
  explicit ScopedTmp(const fs::path& folder) {
    wchar_t value[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"TMP", value, MAX_PATH);
    if (length > 0 && length < MAX_PATH) previous_ = std::wstring(value, length);
    ::SetEnvironmentVariableW(L"TMP", folder.c_str());
  }
  ~ScopedTmp() { ::SetEnvironmentVariableW(L"TMP", previous_ ? previous_->c_str() : nullptr); }
  ScopedTmp(const ScopedTmp&) = delete;
  ScopedTmp& operator=(const ScopedTmp&) = delete;

 private:
  std::optional<std::wstring> previous_;
};

// The id of a process that has ended: this program, started again to do nothing.
DWORD EndedProcess() {
  std::wstring command =
      L"\"" + os::Env::Default().RunningExecutable().native() + L"\" --gtest_filter=-*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &process));
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return process.dwProcessId;
}

// The id of a process that runs: this program's own, started again and waiting to be read.
class RunningProcess {
 public:
  RunningProcess() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    ::CreatePipe(&read, &input_, &inherit, 0);
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read;
    startup.hStdOutput = startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // cmd reads a line and ends when the pipe closes.
    std::wstring command = L"cmd.exe /c set /p x=";
    EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &process_));
    ::CloseHandle(read);
  }
  ~RunningProcess() {
    ::CloseHandle(input_);
    ::WaitForSingleObject(process_.hProcess, 10000);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  DWORD id() const { return process_.dwProcessId; }

 private:
  HANDLE input_ = nullptr;
  PROCESS_INFORMATION process_{};
};

// A folder left by a program killed outright is removed by the next one; a folder whose
// program still runs, one a program elsewhere holds (its lock), and anything not made as
// ours stay. The new folder is held while it lives and goes with the object.
TEST(TemporaryFolder, RemovesWhatKilledProgramsLeftAndNothingElse) {
  ScratchFolder tmp;
  const ScopedTmp scopedTmp(tmp.path());
  const std::string dead = std::to_string(EndedProcess());
  const RunningProcess running;
  auto leftover = [&](const std::string& name) {
    fs::create_directory(tmp / name);
    tmp.Write(name + "/ASIGT.DBF", "tabla a medias");
    return tmp / name;
  };
  const fs::path killed = leftover("transtarvos-" + dead + "-123");
  const fs::path alive = leftover("transtarvos-" + std::to_string(running.id()) + "-456");
  const fs::path held = leftover("transtarvos-" + dead + "-789");
  const fs::path other = leftover("transtarvos-" + dead);
  const std::unique_ptr<os::Lock> holder = os::Env::Default().LockFolder(held);
  ASSERT_NE(holder, nullptr);

  fs::path made;
  {
    const TemporaryFolder folder;
    made = folder.Path();
    EXPECT_EQ(made.parent_path(), tmp.path());
    EXPECT_EQ(made.filename().string().rfind(
                  "transtarvos-" + std::to_string(::GetCurrentProcessId()) + "-", 0),
              0u);
    EXPECT_EQ(os::Env::Default().LockFolder(made), nullptr);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
  }
  EXPECT_FALSE(fs::exists(made));
}

}  // namespace
}  // namespace tto
