#!/usr/bin/env python3
"""Writes data/silk_tables.h from the speech codec's table file.

Usage: python3 tools/gen_silk_tables.py [TABLES_TXT [OUT_H]]
Defaults: data/silk/tables.txt and data/silk_tables.h.

The input holds "const NAME = VALUE" lines and "table NAME TYPE DIMS ... end"
blocks, each preceded by one comment line that describes it.  The output holds
every constant and table as constexpr data in namespace brisela::data::silk,
plus a registry (kAllTables, kAllConstants) through which a test compares the
compiled figures with the input element by element.

Checks (any failure stops with status 1 and writes nothing):
  * block syntax, value count = product of DIMS, values fit the storage type;
  * unique names;
  * every cdf_* table, every row of a 2-D cdf_* table and every CDF packed into
    cdf_nlsf_* and cdf_shell_split* starts at 0, ends at 65535, never decreases;
  * the packed NLSF CDFs tile their table exactly;
  * NLSF stage tables have stage_sizes[s] rows of `order` columns, and the
    stage sizes add up to the vector total;
  * symbol-search start entries lie inside the CDF they serve;
  * sign split points lie strictly inside (0, 65535).
Standard library only.
"""

import os
import re
import sys

TYPE_RANGE = {
    "int16": (-32768, 32767),
    "uint16": (0, 65535),
    "int32": (-2147483648, 2147483647),
}
CXX_TYPE = {"int16": "std::int16_t", "uint16": "std::uint16_t", "int32": "std::int32_t"}

START_TARGETS = {
    "start_internal_rate": "cdf_internal_rate",
    "start_type_offset": "cdf_type_offset_first",
    "start_gain_first": "cdf_gain_first",
    "start_gain_delta": "cdf_gain_delta",
    "start_nlsf_interp": "cdf_nlsf_interp",
    "start_pitch_lag_8k": "cdf_pitch_lag_8k",
    "start_pitch_lag_12k": "cdf_pitch_lag_12k",
    "start_pitch_lag_16k": "cdf_pitch_lag_16k",
    "start_pitch_lag_24k": "cdf_pitch_lag_24k",
    "start_pitch_contour_8k": "cdf_pitch_contour_8k",
    "start_pitch_contour_wide": "cdf_pitch_contour_wide",
    "start_ltp_periodicity": "cdf_ltp_periodicity",
    "start_ltp_scale": "cdf_ltp_scale",
    "start_excitation_seed": "cdf_excitation_seed",
    "start_rate_level": "cdf_rate_level",
    "start_pulse_count": "cdf_pulse_count",
    "start_pulse_lsb": "cdf_pulse_lsb",
    "start_voice_activity": "cdf_voice_activity",
    "start_frame_end": "cdf_frame_end",
}
SHELL_LEVELS = ["cdf_shell_split2", "cdf_shell_split4", "cdf_shell_split8", "cdf_shell_split16"]
NLSF_BOOKS = ["o10_voiced", "o10_unvoiced", "o16_voiced", "o16_unvoiced"]


class TableError(Exception):
    pass


def fail(msg):
    raise TableError(msg)


def parse(path):
    """Returns (items, consts, tables): items in file order as (kind, name)."""
    items, consts, tables = [], {}, {}
    comment = ""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line:
            comment = ""
            continue
        if line.startswith("#"):
            comment = line[1:].strip()
            continue
        if line.startswith("const "):
            m = re.fullmatch(r"const\s+([a-z0-9_]+)\s*=\s*(-?\d+)", line)
            if not m:
                fail(f"line {i}: bad const: {line}")
            name, value = m.group(1), int(m.group(2))
            if name in consts or name in tables:
                fail(f"line {i}: duplicate name {name}")
            consts[name] = {"value": value, "comment": comment}
            items.append(("const", name))
            comment = ""
            continue
        if line.startswith("table "):
            m = re.fullmatch(r"table\s+([a-z0-9_]+)\s+(int16|uint16|int32)\s+(\d+(?:x\d+)?)", line)
            if not m:
                fail(f"line {i}: bad table header: {line}")
            name, typ, dims = m.group(1), m.group(2), [int(d) for d in m.group(3).split("x")]
            if name in consts or name in tables:
                fail(f"line {i}: duplicate name {name}")
            values = []
            while True:
                if i >= len(lines):
                    fail(f"table {name}: missing 'end'")
                body = lines[i].strip()
                i += 1
                if body == "end":
                    break
                for tok in body.split():
                    if not re.fullmatch(r"-?\d+", tok):
                        fail(f"table {name}: bad value {tok!r}")
                    values.append(int(tok))
            count = 1
            for d in dims:
                count *= d
            if len(values) != count:
                fail(f"table {name}: {len(values)} values, dims {dims} need {count}")
            lo, hi = TYPE_RANGE[typ]
            for v in values:
                if not lo <= v <= hi:
                    fail(f"table {name}: value {v} outside {typ}")
            tables[name] = {"type": typ, "dims": dims, "values": values, "comment": comment}
            items.append(("table", name))
            comment = ""
            continue
        fail(f"line {i}: unexpected text: {line}")
    return items, consts, tables


def check_cdf(label, cdf):
    if len(cdf) < 2:
        fail(f"{label}: a CDF needs at least two entries")
    if cdf[0] != 0 or cdf[-1] != 65535:
        fail(f"{label}: CDF runs from {cdf[0]} to {cdf[-1]}, not 0 to 65535")
    for a, b in zip(cdf, cdf[1:]):
        if b < a:
            fail(f"{label}: CDF decreases ({a} then {b})")


def rows(t):
    vals, dims = t["values"], t["dims"]
    if len(dims) == 1:
        return [vals]
    return [vals[r * dims[1]:(r + 1) * dims[1]] for r in range(dims[0])]


def need(tables, name):
    if name not in tables:
        fail(f"missing table {name}")
    return tables[name]


def check(consts, tables):
    packed = {"cdf_nlsf_" + b for b in NLSF_BOOKS} | set(SHELL_LEVELS)
    for name, t in tables.items():
        if name.startswith("cdf_") and name not in packed:
            for r, row in enumerate(rows(t)):
                check_cdf(f"{name} row {r}", row)

    for book in NLSF_BOOKS:
        cdf = need(tables, f"cdf_nlsf_{book}")["values"]
        sizes = need(tables, f"nlsf_{book}_stage_sizes")["values"]
        offsets = need(tables, f"nlsf_{book}_cdf_offsets")["values"]
        starts = need(tables, f"nlsf_{book}_search_start")["values"]
        order = consts[f"nlsf_{book}_order"]["value"]
        stages = consts[f"nlsf_{book}_stage_count"]["value"]
        if not (len(sizes) == len(offsets) == len(starts) == stages):
            fail(f"nlsf {book}: stage tables disagree with stage count {stages}")
        if sum(sizes) != consts[f"nlsf_{book}_vector_total"]["value"]:
            fail(f"nlsf {book}: stage sizes do not add up to the vector total")
        pos = 0
        for s in range(stages):
            if offsets[s] != pos:
                fail(f"nlsf {book}: stage {s} CDF starts at {offsets[s]}, expected {pos}")
            part = cdf[pos:pos + sizes[s] + 1]
            check_cdf(f"cdf_nlsf_{book} stage {s}", part)
            if not 0 <= starts[s] < sizes[s]:
                fail(f"nlsf {book}: search start {starts[s]} outside stage {s}")
            pos += sizes[s] + 1
            stage = need(tables, f"nlsf_{book}_stage{s}_q15")
            if stage["dims"] != [sizes[s], order]:
                fail(f"nlsf {book}: stage {s} vectors are {stage['dims']}, expected {[sizes[s], order]}")
        if pos != len(cdf):
            fail(f"cdf_nlsf_{book}: stage CDFs cover {pos} of {len(cdf)} entries")
        spacing = need(tables, f"nlsf_{book}_min_spacing_q15")["values"]
        if len(spacing) != order + 1 or min(spacing) < 1:
            fail(f"nlsf {book}: min spacing needs {order + 1} positive entries")

    offsets = need(tables, "shell_cdf_offsets")["values"]
    maxima = need(tables, "shell_level_max_pulses")["values"]
    for level, name in enumerate(SHELL_LEVELS):
        cdf = need(tables, name)["values"]
        end = 0
        for p in range(1, maxima[level] + 1):
            part = cdf[offsets[p]:offsets[p] + p + 2]
            if offsets[p] + p + 2 > len(cdf):
                fail(f"{name}: CDF for parent count {p} runs past the table")
            check_cdf(f"{name} p={p}", part)
            end = max(end, offsets[p] + p + 2)
        if end != len(cdf):
            fail(f"{name}: split CDFs cover {end} of {len(cdf)} entries")

    for cname, tname in START_TARGETS.items():
        start = consts[cname]["value"]
        for r, row in enumerate(rows(need(tables, tname))):
            if not 0 <= start < len(row) - 1:
                fail(f"{cname} = {start} outside {tname} row {r}")
    later = need(tables, "cdf_type_offset_later")
    if not 0 <= consts["start_type_offset"]["value"] < later["dims"][1] - 1:
        fail("start_type_offset outside cdf_type_offset_later")
    ltp_starts = need(tables, "ltp_gain_search_start")["values"]
    for k, start in enumerate(ltp_starts):
        cdf = need(tables, f"cdf_ltp_gain_p{k}")["values"]
        if not 0 <= start < len(cdf) - 1:
            fail(f"ltp_gain_search_start[{k}] outside cdf_ltp_gain_p{k}")
        if need(tables, f"ltp_taps_p{k}_q14")["dims"][0] != len(cdf) - 1:
            fail(f"ltp_taps_p{k}_q14 rows differ from the CDF's symbols")
    for v in need(tables, "sign_split_points")["values"]:
        if not 0 < v < 65535:
            fail(f"sign split point {v} not strictly inside (0, 65535)")


def cxx_name(name):
    m = re.fullmatch(r"(.*?)(_q\d+)?", name)
    base, q = m.group(1), m.group(2) or ""
    return "k" + "".join(p[:1].upper() + p[1:] for p in base.split("_")) + q


def fmt_values(values, indent):
    out = []
    for k in range(0, len(values), 16):
        out.append(indent + ", ".join(str(v) for v in values[k:k + 16]) + ",")
    return out


def emit(items, consts, tables, src_label):
    o = []
    o.append(f"// Generated by tools/gen_silk_tables.py from {src_label}; do not edit.")
    o.append("// Provenance: numeric tables of the SILK codec (stand-alone bitstream, fixed-point reference,")
    o.append("// BSD-style license, Copyright (c) 2006-2012 Skype Limited).")
    o.append("//")
    o.append("// Constant tables of the speech frame decoder (voice/speech). Each table keeps the")
    o.append("// name of its source row with a k prefix; the comment above it gives what a row is,")
    o.append("// the units or Q format and the indexing. Multi-dimensional tables are row-major")
    o.append("// and one row per line, each row ending with its index.")
    o.append("#pragma once")
    o.append("")
    o.append("#include <cstdint>")
    o.append("#include <iterator>")
    o.append("")
    o.append("namespace brisela::data::silk {")
    o.append("")
    for kind, name in items:
        if kind == "const":
            c = consts[name]
            if c["comment"]:
                o.append(f"// {c['comment']}")
            o.append(f"inline constexpr int {cxx_name(name)} = {c['value']};")
            continue
        t = tables[name]
        typ, dims, vals = CXX_TYPE[t["type"]], t["dims"], t["values"]
        n = cxx_name(name)
        o.append("")
        if t["comment"]:
            o.append(f"// {t['comment']}")
        if len(dims) == 1:
            o.append(f"inline constexpr {typ} {n}[] = {{")
            o.extend(fmt_values(vals, "    "))
            o.append("};")
            o.append(f"static_assert(std::size({n}) == {dims[0]});")
        else:
            o.append(f"inline constexpr {typ} {n}[][{dims[1]}] = {{")
            for r, row in enumerate(rows(t)):
                o.append("    {" + ", ".join(str(v) for v in row) + f"}},  /* {r} */")
            o.append("};")
            o.append(f"static_assert(std::size({n}) == {dims[0]} && std::size({n}[0]) == {dims[1]});")
    o.append("")
    o.append("// Registry of every table above, in file order: source name, storage type")
    o.append("// (\"int16\", \"uint16\" or \"int32\"), rows and columns (1-D tables have one row),")
    o.append("// and the first element. Lets a test compare the compiled figures with the source.")
    o.append("struct TableView {")
    o.append("    const char* name;")
    o.append("    const char* type;")
    o.append("    int rows;")
    o.append("    int cols;")
    o.append("    const void* data;")
    o.append("};")
    o.append("inline constexpr TableView kAllTables[] = {")
    for kind, name in items:
        if kind != "table":
            continue
        t = tables[name]
        dims = t["dims"]
        r, c = (1, dims[0]) if len(dims) == 1 else (dims[0], dims[1])
        ref = cxx_name(name) if len(dims) == 1 else f"{cxx_name(name)}[0]"
        o.append(f"    {{\"{name}\", \"{t['type']}\", {r}, {c}, {ref}}},")
    o.append("};")
    ntab = sum(1 for k, _ in items if k == "table")
    o.append(f"static_assert(std::size(kAllTables) == {ntab});")
    o.append("")
    o.append("// Registry of every constant above, in file order: source name and value.")
    o.append("struct ConstantView {")
    o.append("    const char* name;")
    o.append("    std::int64_t value;")
    o.append("};")
    o.append("inline constexpr ConstantView kAllConstants[] = {")
    for kind, name in items:
        if kind == "const":
            o.append(f"    {{\"{name}\", {cxx_name(name)}}},")
    o.append("};")
    ncon = sum(1 for k, _ in items if k == "const")
    o.append(f"static_assert(std::size(kAllConstants) == {ncon});")
    o.append("")
    o.append("}  // namespace brisela::data::silk")
    return "\n".join(o) + "\n"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(here)
    src = argv[1] if len(argv) > 1 else os.path.join(repo, "data", "silk", "tables.txt")
    dst = argv[2] if len(argv) > 2 else os.path.join(repo, "data", "silk_tables.h")
    try:
        items, consts, tables = parse(src)
        check(consts, tables)
    except (TableError, OSError, KeyError) as e:
        print(f"gen_silk_tables: {e}", file=sys.stderr)
        return 1
    # The header names its input relative to the repository, wherever it was read from.
    shown = os.path.relpath(os.path.abspath(src), repo)
    text = emit(items, consts, tables, shown if not shown.startswith("..") else os.path.basename(src))
    with open(dst, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"gen_silk_tables: {len(tables)} tables, {len(consts)} constants -> {dst}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
