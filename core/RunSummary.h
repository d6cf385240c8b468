#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tto {

// Which run a summary is of: the intake, the return, `check` (an intake into scratch tables
// that finds every problem), or an undo, which puts back the tables an intake replaced.
enum class RunKind { Intake, Return, Check, Undo };

// The run's command word, in reports and in the history: "intake", "return", "check", "undo".
std::string_view RunKindWord(RunKind run);

// What a run left out of the tables or the result file, or wrote differently from the
// school file or SOLUC. The order here is the order in which summaries list them.
enum class NoteKind {
  // Intake.
  CatalogueCodeTaken,  // a subject or activity type gets no row in ASIGNOMT
  CodeRenumbered,      // a teacher, room or group code that clashes gets a number
  CodeShortened,       // a long subject, activity, room or group code becomes four characters
  CodeCut,             // a code longer than its field is cut by the table
  DepartmentMissing,   // a teacher's department is not among the departments
  TutorNotTeacher,     // a group's tutor is not a teacher: no tutor
  LoadRoundedUp,       // no session length divides a load: rounded up to whole hours
  NegativeHours,       // a subject's weekly hours are negative
  NegativeLength,      // a session ends before it starts (negative MINUTOS)
  IntakeNotRecorded,   // the tables are in place, but the return cannot tell their school
  TablesNotKept,       // (and undo) the replaced tables could not be kept: no undo of this run
  // Return.
  IntakeRecordUnreadable,  // the last intake's record cannot be read: the school is unchecked
  OtherSchoolFile,         // the school file is not the one of the last intake (same school)
  SchoolRenamed,           // the school's name differs from the last intake's (same code)
  SolucBeforeIntake,       // SOLUC was written before the last intake's tables
  SolucNotPlaced,          // a SOLUC row whose day or hour is blank or zero: left out
  SolucNoSlot,             // a SOLUC row whose day and hour match no time slot: left out
  SolucNoGroup,            // a lesson whose group matches no group: left out
  SolucNoSubject,          // a row whose subject matches no subject or activity: left out
  LessonWithoutTeacher,    // written with an empty teacher code
  LessonWithoutRoom,       // written with an empty room code
  EmptyResult,             // SOLUC has rows, yet the result file holds no actividad
  ResultNotKept,           // the result file replaced could not be kept
  // Any run.
  HistoryNotWritten,  // the run could not be added to the history of runs
  // Only `check` finds these: each of them ends an intake.
  MissingAttribute,
  BadNumber,
  BadTime,
  UnknownDay,
};
inline constexpr std::size_t kNoteKindCount = static_cast<std::size_t>(NoteKind::UnknownDay) + 1;

// The kind's name in reports ("code-renumbered") and its title for people (program text).
std::string_view NoteKindName(NoteKind kind);
std::string_view NoteKindTitle(NoteKind kind);

// One occurrence, as far as it is known: the element and its line in the school file, or the
// row of SOLUC (from 1); the code and name concerned; what became of it. Program text.
struct NoteExample {
  std::string element;
  long line = 0;
  std::int64_t row = 0;
  std::string code;
  std::string name;
  std::string detail;
};

struct NoteGroup {
  NoteKind kind{};
  std::size_t count = 0;
  std::vector<NoteExample> examples;  // every one, in the order met (up to kExamplesKept)
};

// The summary of one run, collected as the run goes: the exchange folder, each table
// written and its rows, the result file, and the notes. The run owns it in its RunState.
class RunSummary {
 public:
  // Starts the summary of a new run.
  void Begin(RunKind run);

  void SetExchange(std::filesystem::path folder) { exchange_ = std::move(folder); }
  // The school the run is about, as its school file's root states it (program text).
  struct School {
    std::filesystem::path file;
    std::optional<std::string> codigo;
    std::string nombre;
  };
  void SetSchool(School school) { school_ = std::move(school); }
  const std::optional<School>& SchoolOf() const { return school_; }
  void TableWritten(std::string name, std::int64_t rows);
  void ResultWritten(std::filesystem::path file, std::int64_t activities);
  // The replaced tables were kept as this generation (core/Generations.h).
  void TablesKept(int generation) { keptGeneration_ = generation; }
  // An undo put back this generation.
  void GenerationRestored(int generation) { restoredGeneration_ = generation; }
  // Keeps only the run's name and the notes (a check's scratch tables are no one's).
  void ForgetTables() {
    exchange_.clear();
    tables_.clear();
    result_.reset();
  }

  // Counts one note and keeps its example: fixing codes in Ordalis takes the whole list,
  // not a sample (a note is a few short strings; a school makes thousands at most). A
  // SOLUC of a million broken rows would keep a million, so past kExamplesKept of a kind
  // only the count goes on: memory stays bounded whatever the tables hold.
  static constexpr std::size_t kExamplesKept = 10000;
  template <typename MakeExample>
  void Note(NoteKind kind, MakeExample&& makeExample) {
    NoteGroup& group = notes_[static_cast<std::size_t>(kind)];
    group.kind = kind;
    if (group.count++ < kExamplesKept) group.examples.push_back(makeExample());
  }

  RunKind Run() const { return run_; }
  // The exchange folder; empty until the run has resolved it.
  const std::filesystem::path& Exchange() const { return exchange_; }
  const std::vector<std::pair<std::string, std::int64_t>>& Tables() const { return tables_; }
  struct Result {
    std::filesystem::path path;
    std::int64_t activities = 0;
  };
  const std::optional<Result>& ResultFile() const { return result_; }
  const std::optional<int>& KeptGeneration() const { return keptGeneration_; }
  const std::optional<int>& RestoredGeneration() const { return restoredGeneration_; }
  bool Has(NoteKind kind) const { return notes_[static_cast<std::size_t>(kind)].count > 0; }
  // The kinds that occurred, in their order.
  std::vector<const NoteGroup*> Notes() const;
  bool HasNotes() const;

 private:
  RunKind run_ = RunKind::Intake;  // every run begins its summary before anyone reads it
  std::filesystem::path exchange_;
  std::vector<std::pair<std::string, std::int64_t>> tables_;
  std::optional<Result> result_;
  std::optional<School> school_;
  std::optional<int> keptGeneration_;
  std::optional<int> restoredGeneration_;
  std::array<NoteGroup, kNoteKindCount> notes_{};
};

// How much of each kind of note a summary for people shows: its title and count only (read
// at a glance under the window's message), also its first kExamplesShown examples and how
// many more there are (a run's summary on the command line), or every example (check, and
// a run's summary asked for whole).
enum class SummaryDetail { Glance, Examples, AllExamples };
inline constexpr std::size_t kExamplesShown = 3;

// The summary for people, in program text with CR LF line breaks: the folder, the tables
// with their rows, the result file, and each kind of note that occurred with its count
// (and examples), or "Sin avisos"; a run that kept the tables it replaced says how to
// put them back. Where examples are left out, "... y N más" says how
// many, followed by howToSeeAll (program text) when one is given.
std::string SummaryText(const RunSummary& summary, SummaryDetail detail = SummaryDetail::Examples,
                        std::string_view howToSeeAll = {});

// Whether SummaryText with SummaryDetail::Examples leaves out any example.
bool SummaryLeavesOutExamples(const RunSummary& summary);

}  // namespace tto
