/*
 * Builds the texts people read about kept generations and past runs, in program text with CR LF
 * breaks: the history listing and the question asked before an undo. SchoolText, TablesText and
 * OutcomeText format the pieces that both texts share, and MomentText and RunWordText are also
 * offered to other callers. Generations and runs are printed in the order they are given, and a
 * generation with a problem shows only that problem.
 */
#include "core/HistoryText.h"

#include <cstdio>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "os/Env.h"

namespace tto {

namespace {

std::string SchoolText(const std::filesystem::path& file, const std::optional<std::string>& codigo,
                       const std::string& nombre) {
  // With nombre "IES A" and codigo "7" this gives "path (IES A, código 7)"; with no nombre, "path
  // (código 7)"; with neither, no parentheses at all.
  std::string text = file.empty() ? std::string("(sin archivo)") : PathToAnsi(file);
  if (!nombre.empty() || codigo) {
    text += " (" + nombre;
    if (codigo) text += (nombre.empty() ? "" : ", ") + ("código "_ansi + *codigo);
    text += ")";
  }
  return text;
}

std::string_view OutcomeText(std::string_view outcome) {
  if (outcome == "completed") return "finalizado";
  if (outcome == "nofile") return "sin archivo";
  // Any outcome other than the two known ones reads as an error.
  return "error";
}

std::string TablesText(const Generation& generation) {
  std::string present;
  std::string absent;
  for (const KeptTable& table : generation.tables) {
    // Tables with files were present before the run and tables without were absent: PROFT with
    // files and ALUMT without give "PROFT; no había ALUMT".
    std::string& list = table.files.empty() ? absent : present;
    list += (list.empty() ? "" : " ") + table.name;
  }
  std::string text = present.empty() ? std::string("ninguna tabla") : present;
  if (!absent.empty()) text += "; no había " + absent;
  return text;
}

}  // namespace

std::string MomentText(std::time_t moment) {
  const std::tm local = os::LocalTime(moment);
  char text[80];
  // tm_mon counts from 0 and tm_year from 1900, hence the adjustments; the order is day, month,
  // year.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string_view RunWordText(std::string_view run) {
  if (run == "intake") return "exportación"_ansi;
  if (run == "return") return "importación"_ansi;
  if (run == "undo") return "deshacer";
  // An unknown run name is shown as it stands.
  return run;
}

std::string HistoryText(const std::filesystem::path& exchange,
                        const std::vector<Generation>& generations,
                        const std::vector<RunEntry>& runs) {
  std::string text = "Carpeta de intercambio: " + PathToAnsi(exchange) + "\r\n\r\n";
  if (generations.empty()) {
    text += "No hay tablas guardadas: ninguna exportación ha sustituido tablas todavía.\r\n"_ansi;
  } else {
    text +=
        "Tablas guardadas (las repone «transtarvos undo N»; sin N, la copia más reciente):\r\n"_ansi;
    for (const Generation& generation : generations) {
      text += "  " + std::to_string(generation.number) + "  ";
      // A damaged generation gets only its problem, since the rest of its fields may be
      // incomplete.
      if (!generation.problem.empty()) {
        text += "dañada: "_ansi + generation.problem + "\r\n";
        continue;
      }
      text +=
          MomentText(generation.made) + "  antes de " + std::string(RunWordText(generation.run));
      if (generation.restored) text += " (copia " + std::to_string(*generation.restored) + ")";
      text += " de " + SchoolText(generation.schoolFile, generation.codigo, generation.nombre) +
              "\r\n      " + TablesText(generation) + "\r\n";
    }
  }
  text += "\r\n";
  if (runs.empty()) {
    text += "No hay ningún proceso anotado.\r\n"_ansi;
    return text;
  }
  text += "Procesos:\r\n";
  for (const RunEntry& run : runs) {
    text += "  " + MomentText(run.when) + "  " + std::string(RunWordText(run.run)) + "  " +
            std::string(OutcomeText(run.outcome)) + "  " +
            SchoolText(run.schoolFile, run.codigo, run.nombre) + "\r\n";
    if (!run.done.empty()) text += "      " + run.done + "\r\n";
    if (!run.error.empty()) text += "      " + run.error + "\r\n";
  }
  return text;
}

std::string UndoQuestion(const Generation& generation) {
  std::string text = "¿Deshacer "_ansi;
  // Any run other than undo is described as the last export.
  if (generation.run == "undo") {
    text += "el último deshacer"_ansi;
  } else {
    text += "la última exportación"_ansi;
  }
  text += ", del " + MomentText(generation.made) + ", de " +
          SchoolText(generation.schoolFile, generation.codigo, generation.nombre) + "?\r\n\r\n" +
          "Vuelven las tablas que había antes (copia " + std::to_string(generation.number) + ": " +
          TablesText(generation) +
          ").\r\nLas tablas de ahora se guardan también, y este paso se puede deshacer."_ansi;
  return text;
}

}  // namespace tto
