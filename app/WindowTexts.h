#pragma once

#include <string>
#include <string_view>

#include "base/AnsiLiteral.h"

// Every text the window shows of its own, in one place and in program text (Windows-1252):
// the form's captions as Velmora's users know them, what screen readers say of each part,
// the exchange folder's question and tips, and the help launcher's messages. The runs'
// messages are the system's own (core/Messages.h); an error's text travels with the error.

namespace tto::app::texts {

// The form.
inline constexpr const char* kCaption = "Exportar e importar datos entre Velmora y Ordalis";
inline constexpr const char* kExportTitle = "Transformar datos desde Ordalis hacia Velmora ";
inline constexpr const char* kImportTitle = "Transformar datos desde Velmora hacia Ordalis";
inline constexpr const char* kVersion = "TransVelmoraOrdalis para ZR40 V-1.0";
inline constexpr const char* kAccept = "Aceptar";
inline constexpr const char* kHelpButton = "F1 Ayuda";
inline constexpr const char* kExitButton = "&Salir";
inline constexpr const char* kCancel = "Cancelar";

// The file dialog of both runs.
inline constexpr const char* kFileDialogTitle = "Archivo XML";

// What screen readers say of the window; both run buttons read "Aceptar", so their names
// say the direction.
inline constexpr const char* kWindowDescription =
    "Pasa los datos de un centro entre Ordalis y Velmora";
inline constexpr const char* kExportName = "Exportar a Velmora";
inline constexpr const char* kImportName = "Importar de Velmora";
inline constexpr const char* kExportDescription =
    "Aceptar: elige el archivo del centro de Ordalis y rehace con él las tablas de trabajo de "
    "Velmora"_ansi;
inline constexpr const char* kImportDescription =
    "Aceptar: elige el mismo archivo del centro y escribe a su lado el horario de Velmora "
    "para Ordalis";
inline constexpr const char* kStripName = "Ayuda y salida";
inline constexpr const char* kHelpDescription = "Abre la ayuda de Velmora";
inline constexpr const char* kCloseDescription = "Cierra la ventana";
inline constexpr const char* kInformation = "Información"_ansi;
inline constexpr const char* kWarning = "Aviso";

// The tables an intake replaced: put back, and the history of runs (stand-alone only).
inline constexpr const char* kUndoAction = "Deshacer la última exportación…"_ansi;
inline constexpr const char* kHistoryAction = "Historial…"_ansi;
inline constexpr const char* kUndoTitle = "Deshacer la última exportación"_ansi;
inline constexpr const char* kUndoButton = "Deshacer";
inline constexpr const char* kCancelButton = "Cancelar";
inline constexpr const char* kHistoryTitle = "Historial";
inline constexpr const char* kCloseButton = "Cerrar";

// The exchange folder: the question, its tips and where to change it.
inline constexpr const char* kExchangeTitle = "Carpeta de intercambio";
inline constexpr const char* kExchangeAction = "Carpeta de intercambio…"_ansi;
inline constexpr const char* kExchangeListName = "Carpetas de intercambio";
inline constexpr const char* kExchangeQuestion =
    "Velmora guarda sus tablas en la carpeta C:\\ZTEMP de su prefijo de Wine. Elija con qué "
    "Velmora trabajar:"_ansi;
inline constexpr const char* kOtherFolder = "Otra carpeta…"_ansi;
// Ends the list of places looked in when none holds an exchange folder.
inline constexpr const char* kExchangeChooseOther =
    "Elija con «Otra carpeta…» el prefijo de Wine de Velmora o su carpeta C:\\ZTEMP."_ansi;
inline constexpr const char* kOtherFolderTitle =
    "Otra carpeta: el prefijo de Wine de Velmora o su C:\\ZTEMP";
inline std::string UnusualExchangeFolder(std::string_view folder) {
  return "La carpeta " + std::string(folder) +
         " no parece la carpeta de intercambio de Velmora: no es un prefijo de Wine, no se "
         "llama ZTEMP y no tiene ninguna tabla de Velmora.\r\nCada exportación a Velmora "
         "escribirá en ella sus siete tablas de trabajo. ¿Usarla de todos modos?"_ansi;
}
inline constexpr const char* kUseThisFolder = "Usar esta carpeta";
// The panels' context menu, stand-alone: the exchange folder in the desktop's file manager.
inline constexpr const char* kOpenExchangeAction = "Abrir carpeta de intercambio";
inline std::string CannotOpenFolder(std::string_view folder) {
  return "No se puede abrir la carpeta " + std::string(folder) +
         ": no hay ningún gestor de archivos del escritorio que la abra."_ansi;
}
// %1 is the value of WINEPREFIX.
inline constexpr const char* kWinePrefixRules =
    "WINEPREFIX está definida (%1): la carpeta elegida aquí vale mientras la ventana siga "
    "abierta; al abrirla de nuevo mandará WINEPREFIX."_ansi;
inline constexpr const char* kHowToChooseExchange =
    "Pulse F2 en la ventana (o use el menú del botón derecho) para elegir la carpeta."_ansi;
inline constexpr const char* kExchangeInUse = "Carpeta de intercambio: ";
inline constexpr const char* kExchangeTipTitle = "Carpeta de intercambio (C:\\ZTEMP de Velmora):";
inline constexpr const char* kExchangeUndecided =
    "sin decidir: se busca, o se pregunta, al empezar cada proceso.";
inline constexpr const char* kExchangeTipChange = "F2 o el botón derecho: elegir otra."_ansi;

// Help. The file and the program are program text.
inline std::string NoHelpFile(std::string_view helpFile) {
  return "No existe el archivo de ayuda " + std::string(helpFile);
}
// SUNEL.chm missing: this program's own guide instead.
inline std::string NoHelpFileOfferGuide(std::string_view helpFile) {
  return NoHelpFile(helpFile) +
         "\r\nEs la ayuda de Velmora, que está en la carpeta de Velmora: se abre cuando Velmora "
         "abre este programa desde allí.\r\n¿Abrir en su lugar la guía de uso de "
         "TransTarvosOrdalis?"_ansi;
}
inline constexpr const char* kOpenGuide = "Abrir la guía"_ansi;
inline std::string NoGuide(std::string_view guide) {
  return "No se encuentra la guía de uso "_ansi + std::string(guide) +
         ": se instala con el programa (paquete de Debian o instalador de Windows)."_ansi;
}
inline std::string CannotOpenGuide(std::string_view guide) {
  return "No se puede abrir la guía de uso "_ansi + std::string(guide) +
         ": no hay ningún navegador del escritorio que la abra."_ansi;
}
inline std::string NoHelpViewer(std::string_view helpFile) {
  return "No hay ningún visor de ayuda instalado (xchm o xdg-open) para abrir "_ansi +
         std::string(helpFile);
}
// On Windows: HTML Help (hhctrl.ocx) is missing.
inline std::string NoHtmlHelp(std::string_view helpFile) {
  return "No se encuentra la Ayuda HTML de Windows (hhctrl.ocx) para abrir " +
         std::string(helpFile);
}
inline std::string HelpViewerFailed(std::string_view program, std::string_view helpFile) {
  return "No se pudo iniciar " + std::string(program) + " para abrir la ayuda " +
         std::string(helpFile);
}

}  // namespace tto::app::texts
