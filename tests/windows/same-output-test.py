#!/usr/bin/python3
"""transtarvos.exe under Wine does what transtarvos does on Linux, byte for byte:

    same-output-test.py LINUX_TRANSTARVOS WINDOWS_TRANSTARVOS_EXE VELMORA_STANDIN TDBFREAD

For the example school and a set of varied school files (every encoding a school file may
declare, a large realistic school, hostile and broken files, no file at all), both programs
run `check`, `intake` into an exchange folder of their own, and, where the intake completed,
`return` from the same SOLUC (written by the Velmora stand-in from the Linux tables). The
exit statuses, the printed texts (paths and line ends aside), every table and index, the
JSON report and the result file must be the same, except for the dates of the run. The
Linux readers dbfread and TDbf read every table transtarvos.exe wrote, as they read
Linux's. Wine runs in the prefix and with the server tools/build-windows set up
(WINEPREFIX in the environment).
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import dbfread

root = pathlib.Path(__file__).resolve().parents[2]
linux_program, windows_program, standin, tdbfread = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:5])
failures = []


def windows_path(path):
    """The path as a Windows program under Wine names it: drive Z: is the Linux root."""
    return "Z:" + str(path).replace("/", "\\")


def run(program, arguments, cwd):
    command = ["wine", program] if program.endswith(".exe") else [program]
    result = subprocess.run(command + arguments, cwd=cwd, capture_output=True, timeout=300,
                            stdin=subprocess.DEVNULL)
    if program.endswith(".exe"):
        # Text for a Windows console or file ends its lines with CR LF, as Windows expects.
        for stream in (result.stdout, result.stderr):
            if stream.count(b"\n") != stream.count(b"\r\n"):
                failures.append(f"{arguments}: a line not ended by CR LF in {stream!r:.300}")
    return result.returncode, result.stdout, result.stderr


def normal_text(data, side):
    """Output with the side's own folder as <ROOT>, slashes one way and LF line ends."""
    text = data.decode("utf-8", "replace").replace("\r\n", "\n")
    text = text.replace(windows_path(side), "<ROOT>").replace(str(side), "<ROOT>")
    return text.replace("\\", "/")


def without_dates(name, data):
    """A file's bytes with the dates a run writes (its own day and time) blanked."""
    if name.upper().endswith((".DBF", ".MDX")):
        return data[:1] + b"\0\0\0" + data[4:]  # the date of the last change, YYMMDD
    # The result file's export date and time, in its own encoding.
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        text = re.sub(r'Fecha\w*="[^"]*"', 'Fecha=""', data.decode("utf-16"))
        return data[:2] + text.encode("utf-16")[2:]
    return re.sub(rb'Fecha\w*="[^"]*"', b'Fecha=""', data)


def report(folder, name):
    """A JSON report with its paths as normal_text gives them; None when none was written."""
    path = folder / name
    if not path.exists():
        return None

    def normal(value):
        if isinstance(value, str):
            return normal_text(value.encode(), folder)
        if isinstance(value, list):
            return [normal(item) for item in value]
        if isinstance(value, dict):
            return {key: normal(item) for key, item in value.items()}
        return value

    return normal(json.loads(path.read_bytes()))


def folder_files(folder):
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.is_file()}


def compare(case, what, linux, windows):
    if linux != windows:
        failures.append(f"{case}: {what} differ\n  Linux:   {linux!r:.600}\n  Windows: {windows!r:.600}")


def tdbf_rows(table):
    result = subprocess.run([tdbfread, str(table)], capture_output=True, timeout=120)
    return result.returncode, result.stdout


def school_files(scratch):
    """The school files to convert, by name: fixtures as they are and variants made here."""
    files = {"centro.xml": root / "examples/centro.xml",
             "realistic.xml": root / "tests/fixtures/school/realistic.xml"}
    for fixture in sorted((root / "tests/fixtures/xml").glob("*.xml")):
        files[fixture.name] = fixture
    example = (root / "examples/centro.xml").read_text(encoding="utf-8")
    variants = {
        "centro-1252.xml": example.replace('encoding="UTF-8"', 'encoding="windows-1252"')
        .encode("cp1252", "xmlcharrefreplace"),
        "centro-utf16.xml": example.replace('encoding="UTF-8"', 'encoding="UTF-16"')
        .encode("utf-16"),
        "centro-cortado.xml": example.encode("utf-8")[: len(example) // 2],
        "vacio.xml": b"",
        "otra-raiz.xml": b'<?xml version="1.0"?><Escuela/>',
        "indefinido-1252.xml": b'<?xml version="1.0" encoding="windows-1252"?>'
        b'<Centro Nombre="\x81"/>',
    }
    for name, data in variants.items():
        path = scratch / "variants" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        files[name] = path
    return files


# Calls that end before or without a run, each as (arguments, where the paths go): the
# same texts and statuses on both systems. {root} is the side's own folder.
COMMANDS = {
    "sin-orden": [],
    "orden-desconocida": ["convertir", "centro.xml"],
    "opcion-desconocida": ["intake", "--rapido", "centro.xml"],
    "exchange-dos-veces": ["intake", "--exchange", "{root}", "--exchange", "{root}", "x.xml"],
    "check-con-exchange": ["check", "--exchange", "{root}", "x.xml"],
    "sin-archivo": ["intake", "--exchange", "{root}/ZTEMP", "{root}/no-existe.xml"],
    "return-sin-soluc": ["return", "--exchange", "{root}/ZTEMP", "{root}/centro.xml"],
    "sin-carpeta": ["intake", "--exchange", "{root}/no-existe", "{root}/centro.xml"],
    "dump-tabla": ["dump", "--exchange", "{root}/ZTEMP", "proft"],
    "dump-sin-tabla": ["dump", "--exchange", "{root}/ZTEMP", "SOLUC"],
    "where": ["where", "--exchange", "{root}/ZTEMP"],
    "informe-en-tabla": ["intake", "--exchange", "{root}/ZTEMP", "--report",
                         "{root}/ZTEMP/PROFT.DBF", "{root}/centro.xml"],
}


def command_cases(scratch):
    """Runs COMMANDS on both sides, after an intake of the example into each side's folder."""
    outcomes = {}
    for side_name, program in (("linux", linux_program), ("windows", windows_program)):
        folder = side_folder(scratch, side_name, "commands")
        shutil.copyfile(root / "examples/centro.xml", folder / "centro.xml")
        name = windows_path if side_name == "windows" else str
        run(program, ["intake", "--exchange", name(folder / "ZTEMP"), name(folder / "centro.xml")],
            folder)
        for case, arguments in COMMANDS.items():
            given = [a.replace("{root}", str(folder)) for a in arguments]
            if side_name == "windows":
                given = [windows_path(a) if a.startswith("/") else a for a in given]
            status, out, err = run(program, given, folder)
            outcomes[(side_name, case)] = (status, normal_text(out, folder), normal_text(err, folder))
    for case in COMMANDS:
        compare(case, "status, output and errors", outcomes[("linux", case)],
                outcomes[("windows", case)])
    return len(COMMANDS)


def side_folder(scratch, side_name, case):
    folder = scratch / side_name / case
    (folder / "ZTEMP").mkdir(parents=True)
    return folder


def main():
    os.environ["WINEDEBUG"] = "-all"
    os.environ["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    # One Wine server for every run, and Wine's services, started with their streams
    # closed: started by the first run, they would hold its output open, and the run (and
    # ctest) would wait for them for ever.
    # (A server already running for the prefix is as good.)
    subprocess.run(["wineserver", "-p"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="tto-same-output-"))
    try:
        # Each program keeps its state (the record of the last intake) in a folder of the test's.
        os.environ["XDG_STATE_HOME"] = str(scratch / "state-linux")
        files = school_files(scratch)
        returned = 0
        for case, source in files.items():
            sides = {}
            for side_name, program in (("linux", linux_program), ("windows", windows_program)):
                folder = side_folder(scratch, side_name, case)
                # A folder whose name the ANSI code page lacks in part: the name must
                # reach the program, and its messages, whole.
                school = folder / "Horarios 2026–27" / "Ñandú" / source.name
                school.parent.mkdir(parents=True)
                shutil.copyfile(source, school)
                name = (lambda p: windows_path(p)) if side_name == "windows" else str
                exchange = folder / "ZTEMP"
                outputs = {}
                outputs["check"] = run(program, ["check", "--report", name(folder / "check.json"),
                                                 name(school)], folder)
                outputs["intake"] = run(program, ["intake", "--exchange", name(exchange),
                                                  "--report", name(folder / "intake.json"),
                                                  name(school)], folder)
                sides[side_name] = (folder, school, exchange, outputs, name, program)
            (lf, _, lx, lo, _, _), (wf, _, wx, wo, _, _) = sides["linux"], sides["windows"]
            for step in ("check", "intake"):
                compare(case, f"{step}: exit status", lo[step][0], wo[step][0])
                compare(case, f"{step}: output", normal_text(lo[step][1], lf),
                        normal_text(wo[step][1], wf))
                compare(case, f"{step}: errors", normal_text(lo[step][2], lf),
                        normal_text(wo[step][2], wf))
                compare(case, f"{step}: report", report(lf, f"{step}.json"),
                        report(wf, f"{step}.json"))
            linux_tables, windows_tables = folder_files(lx), folder_files(wx)
            compare(case, "table names", sorted(linux_tables), sorted(windows_tables))
            for table in sorted(set(linux_tables) & set(windows_tables)):
                compare(case, table, without_dates(table, linux_tables[table]),
                        without_dates(table, windows_tables[table]))
                if table.upper().endswith(".DBF") and linux_tables[table][0] & 0x07 == 3:
                    # dbfread reads level 4, TDbf every level.
                    compare(case, f"{table} as dbfread reads it",
                            list(dbfread.DBF(str(lx / table), encoding="cp1252")),
                            list(dbfread.DBF(str(wx / table), encoding="cp1252")))
                if table.upper().endswith(".DBF"):
                    compare(case, f"{table} as TDbf reads it", tdbf_rows(lx / table),
                            tdbf_rows(wx / table))
            if lo["intake"][0] != 0:
                continue
            # Velmora's part, once, on the Linux tables; both returns read the same SOLUC.
            subprocess.run([standin, "--exchange", str(lx)], check=True, capture_output=True)
            shutil.copyfile(lx / "SOLUC.DBF", wx / "SOLUC.DBF")
            returned += 1
            results = {}
            for side_name, (folder, school, exchange, _, name, program) in sides.items():
                status, out, err = run(program, ["return", "--exchange", name(exchange),
                                                 name(school)], folder)
                result = school.parent / ("ResultadoTarvos" + school.name)
                results[side_name] = (status, normal_text(out, folder), normal_text(err, folder),
                                      without_dates("xml", result.read_bytes())
                                      if result.exists() else None)
            for index, what in enumerate(("exit status", "output", "errors", "result file")):
                compare(case, f"return: {what}", results["linux"][index],
                        results["windows"][index])
        commands = command_cases(scratch)
        print(f"{len(files)} school files checked and taken in by both programs, "
              f"{returned} of them returned; {commands} other calls")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    if failures:
        print("\n".join(failures), file=sys.stderr)
        print(f"{len(failures)} differences between Linux and Windows", file=sys.stderr)
        sys.exit(1)


main()
