#pragma once

#include <string_view>

class QWidget;

namespace tto {
struct Generation;
}

namespace tto::app {

// The two questions of the panels' "Deshacer la última exportación…" and "Historial…".

// Asks whether to put back the generation (core/HistoryText.h's question); answers yes
// only for "Deshacer". Escape and closing the box are "Cancelar".
bool ConfirmUndo(QWidget* parent, const Generation& generation);

// Shows the history (program text), read-only, in a dialog that can be searched with the
// keyboard and copied from; "Cerrar" closes it.
void ShowHistoryDialog(QWidget* parent, std::string_view ansiText);

}  // namespace tto::app
