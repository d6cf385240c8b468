#pragma once

#include <exception>
#include <new>
#include <string>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/Shell.h"
#include "os/FileError.h"

namespace tto {

// The one place where an error that ends a run is caught: its text is shown to the
// person and the run is over. Tables and the wait cursor have already been released by
// the scopes that held them. Answers whether the run completed without an error.
template <typename Run>
bool RunReportingErrors(Shell& shell, Run&& run) {
  try {
    run();
    return true;
  } catch (const RunError& error) {
    shell.ShowMessage(error.what(), MessageKind::Warning);
  } catch (const files::FileError& error) {
    shell.ShowMessage(files::DescribeFileError(error), MessageKind::Warning);
  } catch (const std::bad_alloc&) {
    shell.ShowMessage("No hay memoria suficiente para terminar el proceso", MessageKind::Warning);
  } catch (const std::exception& error) {
    shell.ShowMessage(Utf8ToAnsi(error.what()), MessageKind::Warning);
  }
  return false;
}

}  // namespace tto
