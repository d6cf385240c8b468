#pragma once

// What the bridge TransTarvosOrdalis.exe (bridge/, a Windows program Velmora starts under
// Wine), the window it starts (app/) and `transtarvos install-bridge` (cli/) agree on.
// Written once, here; the bridge includes this header too, so it stays plain C++ with no
// include of its own: the MinGW compilers that build the bridge see nothing else of ours.

namespace tto::bridge {

// The bridge's own file name in Velmora's folder: the program Velmora calls.
inline constexpr char kBridgeFileName[] = "TransTarvosOrdalis.exe";

// The file beside the bridge that names the native window program, written by
// install-bridge: its first line is the program's Unix path (UTF-8), ended by a line feed;
// the bridge reads at most kProgramPathFileLimit bytes of it. Without the file, or with an
// empty first line, the bridge starts kNativeProgramName, looked up on the Unix PATH.
#define TTO_BRIDGE_PROGRAM_PATH_FILE "TransTarvosOrdalis.path"
inline constexpr char kProgramPathFileName[] = TTO_BRIDGE_PROGRAM_PATH_FILE;
inline constexpr wchar_t kProgramPathFileNameWide[] = L"" TTO_BRIDGE_PROGRAM_PATH_FILE;
#undef TTO_BRIDGE_PROGRAM_PATH_FILE
inline constexpr unsigned kProgramPathFileLimit = 4096;
inline constexpr char kNativeProgramName[] = "TransTarvosOrdalis";

// The environment the bridge hands the native program; Velmora's own two parameters
// reach it unchanged.
//   kFolder    the Unix path of the bridge's folder, Velmora's own, where Velmora.ini and
//              SUNEL.chm are (the native program lies elsewhere)
//   kExchange  the Unix path of the prefix's C:\ZTEMP
//   kHandle    the handle parameter the bridge saw: the host below belongs to a call with
//              exactly that parameter, never to a later one that inherited a stale
//              environment
//   kXWindow   the X window of the host's top-level Wine window (0x and hex digits)
//   kOffset    X,Y of the host's client origin in the frame of that window
//   kFrame     W,H of that frame
inline constexpr char kFolder[] = "TTO_BRIDGE_FOLDER";
inline constexpr char kExchange[] = "TTO_BRIDGE_EXCHANGE";
inline constexpr char kHandle[] = "TTO_BRIDGE_HANDLE";
inline constexpr char kXWindow[] = "TTO_BRIDGE_X_WINDOW";
inline constexpr char kOffset[] = "TTO_BRIDGE_OFFSET";
inline constexpr char kFrame[] = "TTO_BRIDGE_FRAME";
// Every variable above, for a program that takes them out of its environment.
inline constexpr const char* kVariables[] = {kFolder,  kExchange, kHandle,
                                             kXWindow, kOffset,   kFrame};

}  // namespace tto::bridge
