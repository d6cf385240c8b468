#pragma once

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/Shell.h"
#include "os/FileError.h"

namespace tto {

// The one place where an error that ends a run is caught: its text is shown to the
// person and the run is over. Tables and the wait cursor have already been released by
// the scopes that held them. Answers whether the run completed without an error; the text
// shown goes to shown too, when given.
template <typename Run>
bool RunReportingErrors(Shell& shell, Run&& run, std::string* shown = nullptr) {
  std::string text;
  try {
    run();
    return true;
  } catch (const RunError& error) {
    text = error.what();
  } catch (const files::FileError& error) {
    text = files::DescribeFileError(error);
  } catch (const std::bad_alloc&) {
    // No text is made where memory has run out.
    shell.ShowMessage("No hay memoria suficiente para terminar el proceso", MessageKind::Warning);
    return false;
  } catch (const std::exception& error) {
    text = Utf8ToAnsi(error.what());
  }
  shell.ShowMessage(text, MessageKind::Warning);
  if (shown != nullptr) *shown = std::move(text);
  return false;
}

}  // namespace tto
