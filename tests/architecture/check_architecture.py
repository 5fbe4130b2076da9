#!/usr/bin/python3
"""Checks that ARCHITECTURE.md still draws the build as it is.

The sources are configured once more, in a scratch folder of their own, with
CMake's --graphviz output for the direct links between targets and the file
API's code model for the folder that creates each target. Nothing is built.
The check fails when

  * the project's libraries link in a cycle;
  * the arrows between libraries differ from the "Depends on" column of the
    table in ARCHITECTURE.md, or a library is in only one of the two;
  * a folder of the table does not exist, or its CMakeLists.txt does not
    create the library of its row;
  * a library's sources include a header of a library they do not depend on,
    directly or through others, or a header that belongs to no library. The
    include folders cannot catch all of these: midi/ports/ and midi/system/
    sit inside midi/, so whoever links Sonvara::midi finds their headers too.

An arrow is any link of one library to another, PUBLIC, PRIVATE or
INTERFACE; system libraries and Qt are not drawn.

Usage: check_architecture.py --cmake CMAKE --source ROOT --work FOLDER
                             [-- EXTRA CMAKE ARGUMENTS]
"""

import argparse
import collections
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TABLE_HEADER = "| Folder | Library | Holds | Depends on |"
NO_DEPENDENCY = "\u2014"  # an em dash
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY",
                 "INTERFACE_LIBRARY"}
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")

# CMake 3.25 writes one node per target and one edge per direct link:
#     "node8" [ label = "sonvara_core\n(Sonvara::core)", shape = octagon ];
#     "node3" -> "node8" [ style = dotted ] // sonvara_tools -> sonvara_core
# The label's first line is the target, the second its alias; the style tells
# PUBLIC (none), PRIVATE (dotted) and INTERFACE (dashed) apart.
DOT_NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"((?:[^"\\]|\\.)*)"')
DOT_EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


class Build:
    """What the configured build says: its libraries, their folders, their arrows."""

    def __init__(self, libraries, folders, arrows, strays):
        self.libraries = libraries  # target name -> Sonvara:: name
        self.folders = folders      # Sonvara:: name -> folder below the sources ("." for the top)
        self.arrows = arrows        # set of (Sonvara:: name, Sonvara:: name)
        self.strays = strays        # library targets that have no Sonvara:: name


def configure(cmake, source, scratch, extra):
    """Configures the sources into scratch/build, the graph into scratch/deps.dot."""
    build = os.path.join(scratch, "build")
    query = os.path.join(build, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    # Only the whole graph is read; one more file per target is clutter.
    with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w") as options:
        options.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
                      "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
    command = [cmake, "--graphviz=" + os.path.join(scratch, "deps.dot"), "-S", source, "-B", build,
               "-DBUILD_TESTING=ON", "-DSONVARA_BUILD_BENCHMARKS=OFF"] + extra
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        # CMake refuses some cycles itself (those through a target of AUTOMOC)
        # and then writes no graph; its own report says which.
        lines = run.stdout.splitlines()
        errors = [number for number, line in enumerate(lines) if line.startswith("CMake Error")]
        sys.exit("configuring the sources failed:\n  %s\n%s"
                 % (" ".join(command), "\n".join(lines[errors[0] if errors else 0:])))


def read_dot(path):
    """Returns ({node id: target}, [(node id, node id)]) of a graphviz file."""
    nodes, edges = {}, []
    with open(path, encoding="utf-8") as dot:
        for line in dot:
            node = DOT_NODE.match(line)
            if node:
                nodes[node.group(1)] = node.group(2).split("\\n")[0]
                continue
            edge = DOT_EDGE.match(line)
            if edge:
                edges.append((edge.group(1), edge.group(2)))
    return nodes, edges


def read_code_model(build):
    """Returns {target: (type, source folder)} of every target the build creates."""
    replies = os.path.join(build, ".cmake", "api", "v1", "reply")
    index_files = sorted(glob.glob(os.path.join(replies, "index-*.json")))
    if not index_files:
        sys.exit("CMake wrote no code model into " + replies)
    with open(index_files[-1], encoding="utf-8") as index_file:
        index = json.load(index_file)
    model_file = next(reply["jsonFile"] for kind, reply in index["reply"].items()
                      if kind.startswith("codemodel-v2"))
    with open(os.path.join(replies, model_file), encoding="utf-8") as model_json:
        configuration = json.load(model_json)["configurations"][0]
    targets = {}
    for target in configuration["targets"]:
        with open(os.path.join(replies, target["jsonFile"]), encoding="utf-8") as target_json:
            details = json.load(target_json)
        targets[target["name"]] = (details["type"], details["paths"]["source"])
    return targets


def read_build(scratch):
    targets = read_code_model(os.path.join(scratch, "build"))
    libraries, folders, strays = {}, {}, []
    for target, (kind, folder) in sorted(targets.items()):
        if kind not in LIBRARY_TYPES:
            continue
        if target.startswith("sonvara_"):
            name = "Sonvara::" + target[len("sonvara_"):]
            libraries[target] = name
            folders[name] = folder
        else:
            strays.append("%s (in %s)" % (target, folder_text(folder)))

    nodes, edges = read_dot(os.path.join(scratch, "deps.dot"))
    drawn = set(nodes.values())
    missing = sorted(target for target in libraries if target not in drawn)
    if not libraries or missing:
        sys.exit("the graphviz file does not draw the libraries %s: has CMake's format changed?"
                 % ", ".join(missing or ["of the project"]))
    arrows = set()
    for tail, head in edges:
        user, used = nodes.get(tail), nodes.get(head)
        # A target may point at itself (gtest_discover_tests does); that is no link.
        if user in libraries and used in libraries and user != used:
            arrows.add((libraries[user], libraries[used]))
    return Build(libraries, folders, arrows, strays)


def folder_text(folder):
    return "the top folder" if folder == "." else "`%s/`" % folder


def read_table(path):
    """Returns ([(where, folder, library, [dependencies])], [faults]) of the table."""
    try:
        with open(path, encoding="utf-8") as table_file:
            lines = table_file.read().splitlines()
    except OSError as error:
        return [], ["cannot read %s: %s" % (path, error.strerror)]
    starts = [number for number, line in enumerate(lines) if line.strip() == TABLE_HEADER]
    if len(starts) != 1:
        return [], ["%s must hold the table headed `%s` once; it holds it %d times"
                    % (path, TABLE_HEADER, len(starts))]
    rows, faults = [], []
    number = starts[0] + 2  # past the header and the |---| line
    while number < len(lines) and lines[number].strip().startswith("|"):
        line = lines[number].strip()
        where = "%s:%d" % (os.path.basename(path), number + 1)
        number += 1
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if len(cells) != 4:
            faults.append("%s: a row has four cells, this one %d: %s" % (where, len(cells), line))
            continue
        folder = re.fullmatch(r"`([^`]+)/`", cells[0])
        library = re.fullmatch(r"`(Sonvara::\w+)`", cells[1])
        dependencies = re.findall(r"`(Sonvara::\w+)`", cells[3])
        if cells[3] == NO_DEPENDENCY:
            well_formed = True
        else:
            well_formed = ", ".join("`%s`" % name for name in dependencies) == cells[3]
        if not folder or not library or not cells[2] or not well_formed:
            faults.append("%s: expected | `folder/` | `Sonvara::name` | text | `Sonvara::a`, "
                          "`Sonvara::b` or %s |, found: %s" % (where, NO_DEPENDENCY, line))
            continue
        rows.append((where, folder.group(1), library.group(1), dependencies))
    if not rows and not faults:
        faults.append("%s: the table has no rows" % path)
    return rows, faults


def find_cycles(names, arrows):
    """The shortest way from each library back to itself, where there is one;
    each cycle once, told from its first library in alphabetical order."""
    cycles = set()
    for start in sorted(names):
        paths, seen = [[start]], set()
        while paths:
            path = paths.pop(0)
            following = sorted(used for user, used in arrows if user == path[-1])
            if start in following:
                first = path.index(min(path))
                cycles.add(tuple(path[first:] + path[:first] + [path[first]]))
                break
            for used in following:
                if used not in seen:
                    seen.add(used)
                    paths.append(path + [used])
    return sorted(cycles)


def reachable(name, arrows):
    """Every library that name depends on, directly or through others."""
    found, waiting = set(), [name]
    while waiting:
        user = waiting.pop()
        for tail, used in arrows:
            if tail == user and used not in found:
                found.add(used)
                waiting.append(used)
    return found


def check_table(build, rows):
    faults = []
    in_table = {library: (where, folder, dependencies) for where, folder, library, dependencies in rows}
    rows_of = collections.Counter(library for _, _, library, _ in rows)
    for library in sorted(library for library, count in rows_of.items() if count > 1):
        faults.append("%s has %d rows" % (library, rows_of[library]))

    built = set(build.folders)
    for library in sorted(built - set(in_table)):
        faults.append("%s is a library of the build (in %s) but has no row in the table"
                      % (library, folder_text(build.folders[library])))
    for library in sorted(set(in_table) - built):
        faults.append("%s (%s) has a row in the table but the build creates no such library"
                      % (library, in_table[library][0]))
    for stray in build.strays:
        faults.append("the library target %s is not made with sonvara_library, so the table "
                      "cannot name it" % stray)

    # The arrows of a library in only one of the two are reported with it.
    drawn = {(library, used) for library, (_, _, dependencies) in in_table.items()
             for used in dependencies if library in built}
    linked = {(user, used) for user, used in build.arrows if user in in_table}
    for user, used in sorted(linked - drawn):
        faults.append("arrow missing from the table: %s -> %s (the build links it in %s)"
                      % (user, used, folder_text(build.folders[user])))
    for user, used in sorted(drawn - linked):
        faults.append("arrow in the table that the build does not link: %s -> %s (%s)"
                      % (user, used, in_table[user][0]))
    return faults


def check_folders(source, build, rows):
    faults = []
    for where, folder, library, _ in rows:
        path = os.path.join(source, folder)
        if not os.path.isdir(path):
            faults.append("%s: the folder `%s/` of %s does not exist" % (where, folder, library))
        elif not os.path.isfile(os.path.join(path, "CMakeLists.txt")):
            faults.append("%s: the folder `%s/` of %s has no CMakeLists.txt"
                          % (where, folder, library))
        elif library in build.folders and os.path.normpath(folder) != build.folders[library]:
            faults.append("%s: `%s/CMakeLists.txt` does not create %s; %s does"
                          % (where, folder, library,
                             "`%s/CMakeLists.txt`" % build.folders[library]
                             if build.folders[library] != "." else "the top CMakeLists.txt"))
    return faults


def owner_of(relative, library_of_folder):
    """The library whose folder holds the file at relative, the nearest one first."""
    folder = os.path.dirname(relative)
    while folder:
        if folder in library_of_folder:
            return library_of_folder[folder]
        folder = os.path.dirname(folder)
    return library_of_folder.get(".")


def library_sources(source, folder, library_folders):
    """The source files of a folder, less those of libraries in folders below it."""
    top = os.path.join(source, folder)
    for directory, subfolders, files in os.walk(top):
        subfolders[:] = sorted(sub for sub in subfolders if not sub.startswith(".") and
                               os.path.relpath(os.path.join(directory, sub), source)
                               not in library_folders)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def included_path(source, including, quote, header):
    """The included file relative to the sources, or None where it is none of theirs."""
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(including), header))
        if os.path.isfile(beside):
            relative = os.path.relpath(beside, source)
            return None if relative.startswith("..") else relative
    relative = os.path.normpath(header)
    if relative.startswith("..") or os.path.isabs(relative):
        return None
    first = relative.split(os.sep)[0]
    if os.sep in relative and os.path.isdir(os.path.join(source, first)):
        return relative
    return None


def check_includes(source, build):
    """Returns (faults, number of project headers included) of every library's sources."""
    library_of_folder = {folder: library for library, folder in build.folders.items()}
    faults, count = [], 0
    for library, folder in sorted(build.folders.items()):
        allowed = reachable(library, build.arrows) | {library}
        for path in library_sources(source, folder, library_of_folder):
            with open(path, encoding="utf-8", errors="replace") as source_file:
                for number, line in enumerate(source_file, 1):
                    include = INCLUDE.match(line)
                    if not include:
                        continue
                    relative = included_path(source, path, *include.groups())
                    if relative is None:
                        continue
                    count += 1
                    owner = owner_of(relative, library_of_folder)
                    where = "%s:%d" % (os.path.relpath(path, source), number)
                    if owner is None:
                        faults.append("%s: %s includes %s, which belongs to no library"
                                      % (where, library, include.group(2)))
                    elif owner not in allowed:
                        faults.append("%s: %s includes %s of %s without depending on it"
                                      % (where, library, include.group(2), owner))
    return faults, count


def main():
    arguments = sys.argv[1:]
    extra = []
    if "--" in arguments:
        extra = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--source", required=True, help="the top folder of the sources")
    parser.add_argument("--work", required=True, help="a folder for the scratch configure")
    parser.add_argument("--keep", action="store_true", help="keep the scratch configure")
    options = parser.parse_args(arguments)
    source = os.path.realpath(options.source)
    table = os.path.join(source, "ARCHITECTURE.md")

    # A folder of its own, so that runs side by side do not meet.
    os.makedirs(options.work, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="configure-", dir=options.work)
    try:
        configure(options.cmake, source, scratch, extra)
        build = read_build(scratch)
    finally:
        if not options.keep:
            shutil.rmtree(scratch, ignore_errors=True)

    rows, faults = read_table(table)
    sections = [("The libraries link in a cycle:",
                 [" -> ".join(cycle) for cycle in find_cycles(build.folders, build.arrows)]),
                ("ARCHITECTURE.md and the build disagree:", faults + check_table(build, rows)),
                ("The table's folders do not make its libraries:",
                 check_folders(source, build, rows))]
    include_faults, include_count = check_includes(source, build)
    sections.append(("Sources reach past their library's dependencies:", include_faults))

    failed = False
    for title, lines in sections:
        if lines:
            failed = True
            print(title)
            for line in lines:
                print("  " + line)
    if failed:
        return 1
    print("%d libraries, %d arrows, no cycle, as ARCHITECTURE.md draws them; "
          "%d includes of project headers stay within their dependencies"
          % (len(build.folders), len(build.arrows), include_count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
