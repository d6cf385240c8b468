/*
 * Finds this program's guide and opens a help file in an outside viewer. OpenHelp checks that the
 * file exists, prefers xchm found on PATH, which alone is given the context id, and falls back to
 * xdg-open; each failure answers a program-text message instead of throwing.
 */
#include "app/HelpLauncher.h"

#include <system_error>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "app/PathText.h"
#include "app/WindowTexts.h"
#include "base/AnsiText.h"
#include "os/Files.h"

namespace tto::app {

std::filesystem::path InstalledGuide(const std::filesystem::path& executableFolder) {
  const std::filesystem::path beside = executableFolder / kGuideFileName;
  // For an executable folder /opt/tto/bin this gives
  // /opt/tto/share/transtarvosordalis/guia-de-uso.html.
  const std::filesystem::path shared =
      (executableFolder.parent_path() / "share" / "transtarvosordalis" / kGuideFileName)
          .lexically_normal();
  return files::IsRegularFile(beside) ? beside : shared;
}

std::optional<std::string> OpenHelp(const std::filesystem::path& helpFile,
                                    std::optional<int> context) {
  std::error_code ec;
  // The error_code overload does not throw, so a path that cannot be examined counts as a missing
  // file.
  if (!std::filesystem::is_regular_file(helpFile, ec)) {
    return texts::NoHelpFile(PathToAnsi(helpFile));
  }

  QString program = QStandardPaths::findExecutable(QStringLiteral("xchm"));
  QStringList arguments;
  if (!program.isEmpty()) {
    if (context) arguments << QStringLiteral("--contextid=%1").arg(*context);
  } else {
    // The desktop's opener knows no topics: it shows the file from its start.
    program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  }
  if (program.isEmpty()) {
    return texts::NoHelpViewer(PathToAnsi(helpFile));
  }
  arguments << QStringFromPath(helpFile);

  if (!QProcess::startDetached(program, arguments)) {
    return texts::HelpViewerFailed(PathToAnsi(PathFromQString(program)), PathToAnsi(helpFile));
  }
  return std::nullopt;
}

}  // namespace tto::app
