#!/usr/bin/env python3
"""The layers of the program, checked on every #include of its sources.

Each source folder is one layer and may include only itself and the layers below it:

    app, cli          the window and the command line
    winapp            the window on Windows (Win32)
    wine              Linux only, for the front ends: where Velmora's Wine prefix is
    intake, return    the two runs
    core              what the runs and the front ends share
    dbase, xml        the table store, the XML document service
    winrules          the rules of the Windows machines the data comes from
    os                the one place that calls the operating system
    base              program text and the error type of a run

Qt may appear only in app/, libxml2 only in xml/, and the system's own headers (POSIX,
Linux, Windows) only in os/, so that every other layer builds on any system; the Windows
bridge, a Windows program of its own, and the Win32 window may use Windows; the Win32
window takes the layout and the texts of the Qt one from their Qt-free headers. The runs and everything below them never
see wine/: only the front ends decide where the exchange folder is. The Windows bridge is a
program of its own and may include only the protocol it shares with the front ends
(wine/BridgeProtocol.h), which itself includes nothing. Tests, benchmarks and fuzz targets
may use every layer. Exit status 1 lists every include that breaks a rule.

    check-layering.py ROOT        check the tree at ROOT
    check-layering.py --self-test  show that a planted breach of each rule is found
"""

import pathlib
import re
import sys
import tempfile

BELOW = {
    "base": set(),
    "os": {"base"},
    "winrules": {"os", "base"},
    "xml": {"os", "base"},
    "dbase": {"winrules", "os", "base"},
    "core": {"dbase", "xml", "winrules", "os", "base"},
    "intake": {"core", "dbase", "xml", "winrules", "os", "base"},
    "return": {"core", "dbase", "xml", "winrules", "os", "base"},
    "wine": {"core", "dbase", "xml", "winrules", "os", "base"},
    "cli": {"wine", "intake", "return", "core", "dbase", "xml", "winrules", "os", "base"},
    "app": {"wine", "intake", "return", "core", "dbase", "xml", "winrules", "os", "base"},
    # The Win32 window: a front end for Windows, without Wine's prefixes.
    "winapp": {"intake", "return", "core", "dbase", "xml", "winrules", "os", "base"},
    # Velmora's stand-in reads and writes tables as Velmora does, nothing of the runs.
    "examples": {"core", "dbase", "winrules", "os", "base"},
    # The Windows bridge is a program of its own, built for Windows.
    "bridge": set(),
}
# Single headers a layer may include from a layer it may not otherwise use.
SHARED_HEADERS = {
    "bridge": {"wine/BridgeProtocol.h"},
    "winapp": {"app/FormLayout.h", "app/WindowTexts.h", "app/HelpLauncher.h"},
}
# Headers that include nothing at all, so that a program built apart can take them.
STANDALONE_HEADERS = {"wine/BridgeProtocol.h"}
# Outside libraries that only some layers may see.
PRIVATE_LIBRARIES = [
    (re.compile(r"^Q[A-Za-z]*$|^Qt[A-Za-z]*/"), {"app"}, "Qt"),
    (re.compile(r"^libxml/"), {"xml"}, "libxml2"),
    (re.compile(r"^(unistd|fcntl|dirent|langinfo|locale|signal|poll|pwd|grp|spawn|sys/.*)\.h$"),
     {"os"}, "POSIX"),
    (re.compile(r"^(windows|winbase|winnt|windef|winuser|shlobj|shellapi|commctrl|commdlg|io|direct)\.h$",
                re.IGNORECASE),
     {"os", "bridge", "winapp"}, "Windows"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def breaches(root: pathlib.Path):
    for layer, allowed in BELOW.items():
        folder = root / layer
        if not folder.is_dir():
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or "build" in source.relative_to(root).parts:
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                kind, name = match.groups()
                line = text.count("\n", 0, match.start()) + 1
                where = f"{source.relative_to(root)}:{line}"
                relative = source.relative_to(root).as_posix()
                if relative in STANDALONE_HEADERS:
                    yield f"{where}: {relative} includes <{name}>, and must include nothing"
                if kind == '"':
                    target = name.split("/", 1)[0]
                    shared = name in SHARED_HEADERS.get(layer, set())
                    if ("/" in name and target in BELOW and target != layer and target not in allowed
                            and not shared):
                        yield f'{where}: {layer}/ includes "{name}" from {target}/, a layer above or beside it'
                for pattern, owners, library in PRIVATE_LIBRARIES:
                    if pattern.search(name) and layer not in owners:
                        who = " and ".join(f"{owner}/" for owner in sorted(owners))
                        yield f"{where}: {layer}/ includes <{name}>: only {who} may use {library}"


def check(root: pathlib.Path) -> int:
    found = list(breaches(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the direction of the layers")
        return 1
    print(f"layers kept: every include of {', '.join(BELOW)} points down")
    return 0


def self_test() -> int:
    planted = {
        "dbase/Planted.cpp": '#include "xml/XmlDocument.h"\n',
        "core/Planted.cpp": '#include "intake/IntakeRun.h"\n',
        "intake/Planted.cpp": "#include <QString>\n",
        "return/Planted.cpp": "#include <libxml/tree.h>\n",
        "os/Planted.cpp": '#include "winrules/IniFile.h"\n',
        "core/PlantedWine.cpp": '#include "wine/ExchangeLookup.h"\n',
        "intake/PlantedWine.cpp": '#include "wine/UserFolders.h"\n',
        "return/PlantedWine.cpp": '#include "wine/ExchangeMemory.h"\n',
        "bridge/Planted.cpp": '#include "wine/WinePrefix.h"\n',
        "wine/BridgeProtocol.h": "#include <string>\n",
        "dbase/PlantedPosix.cpp": "#include <sys/stat.h>\n",
        "winrules/PlantedPosix.cpp": "#include <langinfo.h>\n",
        "core/PlantedWindows.cpp": "#include <windows.h>\n",
        "app/PlantedPosix.cpp": "#include <unistd.h>\n",
        "winapp/PlantedWine.cpp": '#include "wine/ExchangeLookup.h"\n',
        "winapp/PlantedQt.cpp": '#include "app/MainForm.h"\n',
        "cli/PlantedCommonControls.cpp": "#include <commctrl.h>\n",
    }
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        (root / "app").mkdir()
        (root / "app" / "Fine.cpp").write_text('#include <QWidget>\n#include "core/RunState.h"\n')
        (root / "xml").mkdir()
        (root / "xml" / "Fine.cpp").write_text('#include <libxml/tree.h>\n#include "os/AtomicFile.h"\n')
        (root / "os" / "posix").mkdir(parents=True)
        (root / "os" / "posix" / "Fine.cpp").write_text("#include <unistd.h>\n#include <sys/stat.h>\n")
        (root / "cli").mkdir()
        (root / "cli" / "Fine.cpp").write_text('#include "wine/ExchangeLookup.h"\n')
        (root / "bridge").mkdir()
        (root / "bridge" / "Fine.cpp").write_text('#include <windows.h>\n#include "wine/BridgeProtocol.h"\n')
        (root / "winapp").mkdir()
        (root / "winapp" / "Fine.cpp").write_text(
            '#include <windows.h>\n#include <commctrl.h>\n#include "app/FormLayout.h"\n'
            '#include "intake/IntakeRun.h"\n')
        if list(breaches(root)):
            print("self-test: allowed includes were reported")
            failures += 1
        for path, text in planted.items():
            file = root / path
            file.parent.mkdir(exist_ok=True)
            file.write_text(text)
            if not any(line.startswith(path + ":") for line in breaches(root)):
                print(f"self-test: the breach planted in {path} was not found")
                failures += 1
    print("self-test: " + ("failed" if failures else f"all {len(planted)} planted breaches found"))
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(pathlib.Path(sys.argv[1])))
