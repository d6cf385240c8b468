#include "intake/CheckCommand.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/RunGuard.h"
#include "core/RunState.h"
#include "core/RunSteps.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/NothingToConvert.h"
#include "intake/RunNotes.h"
#include "intake/TeachingLoad.h"
#include "intake/TextPiece.h"
#include "os/ForwardingEnv.h"
#include "os/TemporaryFolder.h"
#include "winrules/Conversions.h"

namespace tto {

namespace {

// The problem pass: every element the intake reads, with every attribute it reads.
class ProblemPass {
 public:
  explicit ProblemPass(RunState& state) : state_(state), document_(*state.DocXML) {}

  void Run() {
    CheckList("/Centro/Materias/Materia", {"Codigo", "Denominacion"});
    CheckList("/Centro/TiposActividad/TipoActividad", {"Codigo", "Denominacion"});
    const bool teachers = CheckList("/Centro/Profesores/Profesor",
                                    {"Codigo", "Nombre", "Apellido1", "Apellido2", "CodigoDep"});
    if (teachers) CheckList("/Centro/Departamentos/Departamento", {"Codigo", "Denominacion"});
    CheckList("/Centro/Aulas/Aula", {"Denominacion", "Codigo"});
    const bool groups = CheckList(
        "/Centro/Grupos/Grupo",
        {"Codigo", "Denominacion", "CodigoEnsenanza", "Turno", "Curso", "Letra", "CodigoTutor"});
    if (groups) CheckList("/Centro/Ensenanzas/Ensenanza", {"Codigo", "Denominacion"});
    CheckSessions();
    if (groups) CheckLoads();
  }

 private:
  // Notes the element's missing attributes; answers whether all are there.
  bool HasAll(const XmlNode& element, std::initializer_list<std::string_view> attributes) {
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
  bool CheckList(std::string_view path, std::initializer_list<std::string_view> attributes) {
    const XmlNodeList list = document_.SelectNodes(path);
    if (!TakesMainList(list)) return false;
    for (std::size_t i = 0; i < list.Count(); ++i) HasAll(list.Item(i), attributes);
    return true;
  }

  void CheckSessions() {
    const XmlNodeList sessions = document_.SelectNodes("/Centro/Sesiones/Sesion");
    if (!TakesMainList(sessions)) return;
    for (std::size_t i = 0; i < sessions.Count(); ++i) {
      const XmlNode session = sessions.Item(i);
      if (!HasAll(session, {"Dia"})) continue;
      const std::string dia = session.AttributeText("Dia");
      if (dia.empty()) continue;
      if (std::string_view("LMXJVSD").find(dia.front()) == std::string_view::npos) {
        state_.summary.Note(NoteKind::UnknownDay, [&] { return ElementExample(session, dia, {}); });
      }
      if (!HasAll(session, {"HoraInicio", "HoraFin"})) continue;
      // The slot entry as the intake cuts it: day digit, start, end at fixed positions.
      const std::string start = session.AttributeText("HoraInicio");
      const std::string end = session.AttributeText("HoraFin");
      const std::string entry = "1" + start + end + " " + start + "-" + end;
      for (const auto& [index, count] : {std::pair{2, 2}, {5, 2}, {7, 2}, {10, 2}}) {
        try {
          (void)StrToInt(TextPiece(entry, index, count));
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
    const XmlNodeList subjects =
        document_.SelectNodes("/Centro/Grupos/Grupo/MateriasGrupo/MateriaGrupo");
    const SessionLengths lengths{state_.Duracion1, state_.Duracion2, state_.Duracion3};
    for (std::size_t i = 0; i < subjects.Count(); ++i) {
      const XmlNode subject = subjects.Item(i);
      if (!HasAll(subject, {"Codigo", "Horas"})) continue;
      const std::string hours = subject.AttributeText("Horas");
      try {
        (void)TeachingLoad(hours, lengths);
      } catch (const RunError& error) {
        state_.summary.Note(NoteKind::BadNumber, [&] {
          return ElementExample(subject, subject.AttributeText("Codigo"), {}, error.what());
        });
      }
    }
  }

  RunState& state_;
  const XmlDocument& document_;
};

// Sees whether any call of the check ran out of room. The check writes only its scratch
// tables, under the system's temporary folder: a full temporary folder says nothing of the
// exchange folder, where the intake would write.
class SpaceWatch : public os::ForwardingEnv {
 public:
  bool RanOutOfSpace() const { return ranOut_; }

  int Open(const std::filesystem::path& path, int flags, mode_t mode) override {
    return Watched(ForwardingEnv::Open(path, flags, mode));
  }
  ssize_t Write(int fd, const void* buffer, std::size_t size, off_t offset) override {
    return Watched(ForwardingEnv::Write(fd, buffer, size, offset));
  }
  int Sync(int fd) override { return Watched(ForwardingEnv::Sync(fd)); }
  int Truncate(int fd, off_t size) override { return Watched(ForwardingEnv::Truncate(fd, size)); }
  int Close(int fd) override { return Watched(ForwardingEnv::Close(fd)); }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return Watched(ForwardingEnv::Rename(from, to));
  }
  int Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return Watched(ForwardingEnv::Link(from, to));
  }
  int MakeFolder(const std::filesystem::path& path, mode_t mode) override {
    return Watched(ForwardingEnv::MakeFolder(path, mode));
  }

 private:
  template <typename Result>
  Result Watched(Result result) {
    if (result < 0 && (errno == ENOSPC || errno == EDQUOT)) ranOut_ = true;
    return result;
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
