#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QPoint>
#include <QSize>
#include <QStringList>

namespace tto::app {

// What the bridge TransTarvosOrdalis.exe tells us when Velmora, running under Wine, starts
// us through it. Velmora's two parameters reach us unchanged; the rest comes in the
// environment, in the variables of wine/BridgeProtocol.h.
struct BridgeCall {
  std::optional<std::filesystem::path> programFolder;
  std::optional<std::filesystem::path> exchange;
  // The handle parameter is one the bridge has seen: it is a Windows handle, never an X
  // window id, and the host is the X window below (or none: the window stays top-level).
  bool handleSeen = false;
  std::uint32_t xWindow = 0;
  QPoint offset;
  QSize frame;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The bridge's call, read from the environment through lookup; fields the environment
// does not give stay empty, and an X window comes only with a well-formed offset and frame.
BridgeCall ReadBridgeCall(const QStringList& parameters, const EnvironmentLookup& lookup);

// Reads the bridge's call from the process environment and removes the variables, so that
// programs we start (the help viewer) do not inherit them.
BridgeCall TakeBridgeCall(const QStringList& parameters);

}  // namespace tto::app
