#include "intake/CheckCommand.h"

#include <memory>
#include <span>
#include <string_view>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/RunGuard.h"
#include "core/RunState.h"
#include "core/RunSteps.h"
#include "core/Weekdays.h"
#include "intake/BuilderReads.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/NothingToConvert.h"
#include "intake/RunNotes.h"
#include "intake/SlotEntry.h"
#include "intake/TeachingLoad.h"
#include "os/EnvWrapper.h"
#include "os/TemporaryFolder.h"
#include "winrules/Conversions.h"

namespace tto {

namespace {

// The problem pass: every element the intake reads, with every attribute it reads, as the
// builders describe them (intake/BuilderReads.h), in the builders' order.
class ProblemPass {
 public:
  explicit ProblemPass(RunState& state) : state_(state), document_(*state.DocXML) {}

  void Run() {
    CheckList(reads::kMaterias);
    CheckList(reads::kTiposActividad);
    if (CheckList(reads::kProfesores)) CheckList(reads::kDepartamentos);
    CheckList(reads::kAulas);
    const bool groups = CheckList(reads::kGrupos);
    if (groups) CheckList(reads::kEnsenanzas);
    CheckSessions();
    if (groups) CheckLoads();
  }

 private:
  // Notes the element's missing attributes; answers whether all are there.
  bool HasAll(const XmlNode& element, std::span<const std::string_view> attributes) {
    bool all = true;
    for (const std::string_view attribute : attributes) {
      if (element.HasAttribute(attribute)) continue;
      all = false;
      state_.summary.Note(NoteKind::MissingAttribute, [&] {
        return ElementExample(element, Code(element), {}, "falta " + std::string(attribute));
      });
    }
    return all;
  }

  static std::string Code(const XmlNode& element) {
    return element.HasAttribute("Codigo") ? element.AttributeText("Codigo") : std::string();
  }

  // Answers whether the intake takes the list at all.
  template <std::size_t N>
  bool CheckList(const reads::ListRead<N>& read) {
    const XmlNodeList list = document_.SelectNodes(read.path);
    if (!TakesMainList(list)) return false;
    for (std::size_t i = 0; i < list.Count(); ++i) HasAll(list.Item(i), read.attributes);
    return true;
  }

  void CheckSessions() {
    const XmlNodeList sessions = document_.SelectNodes(reads::kSesiones.path);
    if (!TakesMainList(sessions)) return;
    for (std::size_t i = 0; i < sessions.Count(); ++i) {
      const XmlNode session = sessions.Item(i);
      if (!HasAll(session, reads::kSesiones.attributes)) continue;
      std::string dia;
      reads::ReadAttributes(session, reads::kSesiones.attributes, dia);
      if (dia.empty()) continue;
      if (WeekdayByLetter(dia.front()) == nullptr) {
        state_.summary.Note(NoteKind::UnknownDay, [&] { return ElementExample(session, dia, {}); });
      }
      if (!HasAll(session, reads::kSesionTimes)) continue;
      // The slot entry as the intake cuts it. Only its times are cut here, so any day's
      // digit will do.
      std::string start;
      std::string end;
      reads::ReadAttributes(session, reads::kSesionTimes, start, end);
      const std::string entry = slot_entry::Make('1', start, end);
      for (const slot_entry::Piece piece : slot_entry::kTimeNumbers) {
        try {
          (void)StrToInt(slot_entry::Cut(entry, piece));
        } catch (const RunError& error) {
          state_.summary.Note(NoteKind::BadTime, [&] {
            return ElementExample(session, start + "-" + end, {}, error.what());
          });
          break;
        }
      }
    }
  }

  void CheckLoads() {
    const XmlNodeList subjects = document_.SelectNodes(reads::kMateriasGrupo.path);
    const SessionLengths lengths{state_.Duracion1, state_.Duracion2, state_.Duracion3};
    for (std::size_t i = 0; i < subjects.Count(); ++i) {
      const XmlNode subject = subjects.Item(i);
      if (!HasAll(subject, reads::kMateriasGrupo.attributes)) continue;
      std::string code;
      std::string hours;
      reads::ReadAttributes(subject, reads::kMateriasGrupo.attributes, code, hours);
      try {
        (void)TeachingLoad(hours, lengths);
      } catch (const RunError& error) {
        state_.summary.Note(NoteKind::BadNumber,
                            [&] { return ElementExample(subject, code, {}, error.what()); });
      }
    }
  }

  RunState& state_;
  const XmlDocument& document_;
};

// Sees whether any call of the check ran out of room. The check writes only its scratch
// tables, under the system's temporary folder: a full temporary folder says nothing of the
// exchange folder, where the intake would write.
class SpaceWatch : public os::EnvWrapper {
 public:
  bool RanOutOfSpace() const { return ranOut_; }

  std::unique_ptr<os::File> Open(const std::filesystem::path& path, os::OpenFor how) override {
    return std::make_unique<WatchedFile>(*this,
                                         Watched([&] { return EnvWrapper::Open(path, how); }));
  }
  void Replace(const std::filesystem::path& from, const std::filesystem::path& to,
               const std::filesystem::path* keepOldAs) override {
    Watched([&] { EnvWrapper::Replace(from, to, keepOldAs); });
  }
  void MakeFolder(const std::filesystem::path& path) override {
    Watched([&] { EnvWrapper::MakeFolder(path); });
  }

 private:
  class WatchedFile : public os::FileWrapper {
   public:
    WatchedFile(SpaceWatch& watch, std::unique_ptr<os::File> file)
        : FileWrapper(std::move(file)), watch_(watch) {}
    void Write(std::span<const std::uint8_t> bytes) override {
      watch_.Watched([&] { FileWrapper::Write(bytes); });
    }
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
      watch_.Watched([&] { FileWrapper::WriteAt(offset, bytes); });
    }
    void Truncate(std::uint64_t size) override {
      watch_.Watched([&] { FileWrapper::Truncate(size); });
    }
    void Sync() override {
      watch_.Watched([&] { FileWrapper::Sync(); });
    }
    void Close() override {
      watch_.Watched([&] { FileWrapper::Close(); });
    }

   private:
    SpaceWatch& watch_;
  };

  template <typename Call>
  std::invoke_result_t<Call> Watched(Call call) {
    try {
      return call();
    } catch (const files::FileError& error) {
      if (error.kind() == os::ErrorKind::NoSpace || error.kind() == os::ErrorKind::QuotaFull) {
        ranOut_ = true;
      }
      throw;
    }
  }

  bool ranOut_ = false;
};

std::string NoSpaceText() {
  return "No se ha podido hacer la comprobación: no queda espacio en la carpeta temporal "_ansi +
         PathToAnsi(TemporaryFolder::Base()) +
         " para sus tablas de prueba. Esto no dice nada de la importación, que escribe en la "
         "carpeta de intercambio. Libere espacio en ella, o indique otra carpeta temporal con "
         "la variable TMPDIR."_ansi;
}

}  // namespace

SchoolCheck CheckSchoolFile(const std::filesystem::path& schoolFile) {
  SchoolCheck check;
  check.summary.Begin(RunKind::Check);
  if (!SchoolFileExists(schoolFile)) {
    check.verdict = RunOutcome::NoFile;
    return check;
  }
  SpaceWatch space;
  const os::ScopedEnv watching(space);
  try {
    TemporaryFolder scratch;
    RunState state;
    state.exchange = ExchangeFolder(scratch.Path());
    state.summary.Begin(RunKind::Check);
    state.DocXML = std::make_unique<XmlDocument>();
    state.DocXML->Load(schoolFile);
    RefuseNothingToConvert(*state.DocXML, schoolFile);

    // The intake as RunIntake runs it, into the scratch folder, going on past an
    // error wherever the later builders do not need what failed.
    if (auto error = RunBuildersPastErrors(state)) {
      check.verdict = RunOutcome::Error;
      check.error = std::move(*error);
    }
    ProblemPass(state).Run();
    // The scratch tables are no one's: only the notes are the check's.
    state.summary.ForgetTables();
    check.summary = std::move(state.summary);
  } catch (const RunError& error) {
    check.verdict = RunOutcome::Error;
    check.error = error.what();
  }
  if (space.RanOutOfSpace()) {
    // The check could not run to its end: its verdict would be about the temporary folder.
    check.verdict = RunOutcome::Error;
    check.error = NoSpaceText();
  }
  return check;
}

}  // namespace tto
