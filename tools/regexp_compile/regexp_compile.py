#!/usr/bin/env python3
"""Lays out the stored regular expressions as matcher programs.

Reads data/pattern_texts.txt (NAME SIZE PATTERN rows, ASCII with \\xHH escapes
for ISO-8859-15 bytes, LETTER and NUMBER defines) and writes
data/stored_programs.h: one constexpr byte array per pattern, one node per line.

Program format: byte 0 is the magic 0x9C; then nodes of an opcode byte, a
16-bit big-endian next offset (0: no next node; op_back counts backwards) and
an operand (a NUL-terminated byte string for op_any_of, op_any_but and
op_literal; one simple node for op_star and op_plus; the alternative's first
node for op_branch).

Layout rules:
  - an expression is one op_branch per alternative followed by that
    alternative's nodes, then the closing node (op_end, or op_close n of a
    group); branch i points to branch i+1, the last one and the end of every
    alternative's chain point to the closing node; an empty alternative is one
    op_empty; op_open n points to its first op_branch;
  - a run of ordinary characters is one op_literal, except that the last
    character before a quantifier becomes a node of its own;
  - x* / x+ with x simple: op_star / op_plus inserted in front of x;
  - x* with x a group: B1 in front, then x, op_back (to B1), B2, op_empty N;
  - x+ with x a group: x, B1, op_back (to x), B2, op_empty N;
  - x?: B1 in front, then x, B2, op_empty N.

Usage: regexp_compile.py [--input FILE] [--output FILE]
       (defaults: data/pattern_texts.txt and data/stored_programs.h beside this tool's repository)
"""

import argparse
import os
import re
import sys

MAGIC = 0x9C
OP_END, OP_LINE_START, OP_LINE_END, OP_ANY, OP_ANY_OF, OP_ANY_BUT = 0, 1, 2, 3, 4, 5
OP_BRANCH, OP_BACK, OP_LITERAL, OP_EMPTY, OP_STAR, OP_PLUS = 6, 7, 8, 9, 10, 11
OP_OPEN, OP_CLOSE = 20, 40
MAX_GROUPS = 19
META = b"^$.[()|?+*\\"
QUANTIFIERS = b"*+?"

OP_NAMES = {
    OP_END: "op_end", OP_LINE_START: "op_line_start", OP_LINE_END: "op_line_end",
    OP_ANY: "op_any", OP_ANY_OF: "op_any_of", OP_ANY_BUT: "op_any_but",
    OP_BRANCH: "op_branch", OP_BACK: "op_back", OP_LITERAL: "op_literal",
    OP_EMPTY: "op_empty", OP_STAR: "op_star", OP_PLUS: "op_plus",
}


class PatternError(Exception):
    pass


class Compiler:
    """Recursive-descent layout of one pattern (bytes) into a program (bytearray)."""

    def __init__(self, pattern):
        self.pattern = pattern
        self.pos = 0
        self.program = bytearray([MAGIC])
        self.groups = 0

    # ---- node primitives ----
    def node(self, op):
        at = len(self.program)
        self.program += bytes([op, 0, 0])
        return at

    def emit(self, data):
        self.program += data

    def insert(self, op, at):
        """Put a node of op in front of the node at `at`, shifting it by three bytes."""
        self.program[at:at] = bytes([op, 0, 0])

    def next_of(self, at):
        offset = (self.program[at + 1] << 8) | self.program[at + 2]
        if offset == 0:
            return None
        return at - offset if self.program[at] == OP_BACK else at + offset

    def tail(self, at, target):
        """Point the end of the chain that starts at `at` to `target`."""
        scan = at
        while True:
            nxt = self.next_of(scan)
            if nxt is None:
                break
            scan = nxt
        offset = scan - target if self.program[scan] == OP_BACK else target - scan
        if not 0 < offset <= 0xFFFF:
            raise PatternError("next offset out of range")
        self.program[scan + 1] = offset >> 8
        self.program[scan + 2] = offset & 0xFF

    def operand_tail(self, at, target):
        """For an op_branch, point the end of its alternative's chain to `target`."""
        if self.program[at] == OP_BRANCH:
            self.tail(at + 3, target)

    # ---- parser ----
    def peek(self):
        return self.pattern[self.pos] if self.pos < len(self.pattern) else None

    def compile(self):
        self.expression(False)
        if self.pos != len(self.pattern):
            raise PatternError("unmatched ) at %d" % self.pos)
        return bytes(self.program)

    def expression(self, is_group):
        if is_group:
            self.groups += 1
            if self.groups > MAX_GROUPS:
                raise PatternError("too many groups")
            n = self.groups
            first = self.node(OP_OPEN + n)
        branch = self.alternative()
        if is_group:
            self.tail(first, branch)
        else:
            first = branch
        while self.peek() == ord("|"):
            self.pos += 1
            branch = self.alternative()
            self.tail(first, branch)
        closing = self.node(OP_CLOSE + n if is_group else OP_END)
        self.tail(first, closing)
        scan = first
        while scan is not None and scan != closing:
            self.operand_tail(scan, closing)
            scan = self.next_of(scan)
        if is_group:
            if self.peek() != ord(")"):
                raise PatternError("unmatched ( in group %d" % n)
            self.pos += 1
        elif self.peek() is not None:
            raise PatternError("unexpected %r at %d" % (chr(self.peek()), self.pos))

    def alternative(self):
        branch = self.node(OP_BRANCH)
        chain = None
        while self.peek() is not None and self.peek() not in b"|)":
            latest = self.piece()
            if chain is not None:
                self.tail(chain, latest)
            chain = latest
        if chain is None:
            self.node(OP_EMPTY)
        return branch

    def piece(self):
        start, is_simple = self.atom()
        op = self.peek()
        if op is None or op not in QUANTIFIERS:
            return start
        self.pos += 1
        if op == ord("*") and is_simple:
            self.insert(OP_STAR, start)
        elif op == ord("*"):
            self.insert(OP_BRANCH, start)
            self.operand_tail(start, self.node(OP_BACK))
            self.operand_tail(start, start)
            self.tail(start, self.node(OP_BRANCH))
            self.tail(start, self.node(OP_EMPTY))
        elif op == ord("+") and is_simple:
            self.insert(OP_PLUS, start)
        elif op == ord("+"):
            b1 = self.node(OP_BRANCH)
            self.tail(start, b1)
            self.tail(self.node(OP_BACK), start)
            self.tail(b1, self.node(OP_BRANCH))
            self.tail(start, self.node(OP_EMPTY))
        else:
            self.insert(OP_BRANCH, start)
            self.tail(start, self.node(OP_BRANCH))
            empty = self.node(OP_EMPTY)
            self.tail(start, empty)
            self.operand_tail(start, empty)
        if self.peek() is not None and self.peek() in QUANTIFIERS:
            raise PatternError("nested quantifier at %d" % self.pos)
        return start

    def atom(self):
        """Lays out one atom; answers (its first node, whether it is simple)."""
        c = self.peek()
        self.pos += 1
        if c == ord("^"):
            return self.node(OP_LINE_START), False
        if c == ord("$"):
            return self.node(OP_LINE_END), False
        if c == ord("."):
            return self.node(OP_ANY), True
        if c == ord("["):
            return self.set_atom(), True
        if c == ord("("):
            at = len(self.program)
            self.expression(True)
            return at, False
        if c in b"|)":
            raise PatternError("internal: empty atom at %d" % (self.pos - 1))
        if c in QUANTIFIERS:
            raise PatternError("quantifier follows nothing at %d" % (self.pos - 1))
        if c == ord("\\"):
            if self.peek() is None:
                raise PatternError("trailing backslash")
            at = self.node(OP_LITERAL)
            self.emit(bytes([self.peek(), 0]))
            self.pos += 1
            return at, True
        # A run of ordinary characters.
        self.pos -= 1
        end = self.pos
        while end < len(self.pattern) and self.pattern[end] not in META:
            end += 1
        count = end - self.pos
        if count > 1 and end < len(self.pattern) and self.pattern[end] in QUANTIFIERS:
            count -= 1
        at = self.node(OP_LITERAL)
        self.emit(self.pattern[self.pos:self.pos + count] + b"\0")
        self.pos += count
        return at, count == 1

    def set_atom(self):
        op = OP_ANY_OF
        if self.peek() == ord("^"):
            op = OP_ANY_BUT
            self.pos += 1
        at = self.node(op)
        members = bytearray()
        if self.peek() in (ord("]"), ord("-")):
            members.append(self.peek())
            self.pos += 1
        while self.peek() is not None and self.peek() != ord("]"):
            c = self.peek()
            self.pos += 1
            if c == ord("-") and self.peek() not in (None, ord("]")):
                first = members[-1] + 1
                last = self.peek()
                if first > last + 1:
                    raise PatternError("invalid range at %d" % self.pos)
                members += bytes(range(first, last + 1))
                self.pos += 1
            else:
                members.append(c)
        if self.peek() != ord("]"):
            raise PatternError("unmatched [")
        self.pos += 1
        if 0 in members:
            raise PatternError("NUL in a set")
        self.emit(bytes(members) + b"\0")
        return at


def compile_pattern(pattern):
    return Compiler(pattern).compile()


# ---- input file ----
ESCAPE = re.compile(rb"\\x([0-9A-Fa-f]{2})")


def unescape(text):
    """ASCII row text to pattern bytes: \\xHH (HH >= 80) becomes that byte."""
    raw = text.encode("ascii")

    def byte_of(m):
        value = int(m.group(1), 16)
        if value < 0x80:
            raise PatternError("escape \\x%s below 0x80" % m.group(1).decode())
        return bytes([value])

    out = ESCAPE.sub(byte_of, raw)
    if b"\\x" in out:
        raise PatternError("malformed \\x escape")
    return out


def read_rows(path):
    defines = {}
    rows = []
    with open(path, "rb") as f:
        for number, line in enumerate(f, 1):
            try:
                text = line.decode("ascii").rstrip("\n")
            except UnicodeDecodeError:
                sys.exit("%s:%d: not ASCII (write bytes above 0x7F as \\xHH)" % (path, number))
            if not text or text.startswith("#"):
                continue
            parts = text.split(" ", 2)
            if len(parts) != 3:
                sys.exit("%s:%d: expected NAME SIZE PATTERN" % (path, number))
            try:
                if parts[0] == "define":
                    defines[parts[1]] = unescape(parts[2])
                    continue
                pattern = unescape(parts[2])
            except PatternError as e:
                sys.exit("%s:%d: %s" % (path, number, e))
            for word, body in defines.items():
                pattern = pattern.replace(word.encode("ascii"), body)
            if not re.fullmatch(r"[a-z_]+_pattern", parts[0]) or not parts[1].isdigit():
                sys.exit("%s:%d: bad name or size" % (path, number))
            rows.append((parts[0], int(parts[1]), pattern, number))
    return rows


# ---- output file ----
def describe(program, at):
    op = program[at]
    if OP_OPEN < op < OP_OPEN + 20:
        return "op_open %d" % (op - OP_OPEN)
    if OP_CLOSE < op < OP_CLOSE + 20:
        return "op_close %d" % (op - OP_CLOSE)
    name = OP_NAMES[op]
    if op in (OP_ANY_OF, OP_ANY_BUT, OP_LITERAL):
        end = program.index(0, at + 3)
        shown = "".join(chr(b) if 0x20 <= b < 0x7F and b not in b"\\\"" else "\\x%02X" % b
                        for b in program[at + 3:end])
        name += ' "%s"' % shown
    return name


def node_length(program, at):
    op = program[at]
    if op in (OP_ANY_OF, OP_ANY_BUT, OP_LITERAL):
        return program.index(0, at + 3) + 1 - at
    if op in (OP_STAR, OP_PLUS):
        return 3  # the operand follows as a node of its own line
    return 3


def next_text(program, at):
    offset = (program[at + 1] << 8) | program[at + 2]
    if offset == 0:
        return "no next"
    return "next %d" % (at - offset if program[at] == OP_BACK else at + offset)


def array_name(name):
    words = name[:-len("_pattern")].split("_")
    return "k" + "".join(w.capitalize() for w in words) + "Program"


def render(rows, input_label):
    out = []
    out.append("// Generated by tools/regexp_compile/regexp_compile.py from %s; do not edit." % input_label)
    out.append("// The stored regular expressions as matcher programs (format and layout rules:")
    out.append("// the tool's header). One array per pattern, one node per line: its position")
    out.append("// in the program, then its bytes (opcode, 16-bit big-endian next offset,")
    out.append("// operand). Each size is pinned; the patterns' order is the stored-pattern table's.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("#include <iterator>")
    out.append("")
    out.append("namespace brisela::data {")
    for name, size, pattern, program in rows:
        shown = "".join(chr(b) if 0x20 <= b < 0x7F else "\\x%02X" % b for b in pattern)
        out.append("")
        out.append("// %s: %s" % (name, shown))
        out.append("inline constexpr std::uint8_t %s[] = {" % array_name(name))
        out.append("    /*   0 */ 0x9C,  // magic")
        at = 1
        while at < len(program):
            n = node_length(program, at)
            body = ", ".join("0x%02X" % b for b in program[at:at + n])
            out.append("    /* %3d */ %s,  // %s, %s" % (at, body, describe(program, at), next_text(program, at)))
            at += n
        out.append("};")
        out.append("static_assert(std::size(%s) == %d);" % (array_name(name), size))
    out.append("")
    out.append("}  // namespace brisela::data")
    return "\n".join(out) + "\n"


def check_program(name, program):
    """Every node is whole, every next offset lands on a node inside the program."""
    starts = set()
    at = 1
    while at < len(program):
        starts.add(at)
        op = program[at]
        if op not in OP_NAMES and not (OP_OPEN < op < OP_OPEN + 20) and not (OP_CLOSE < op < OP_CLOSE + 20):
            sys.exit("%s: bad opcode %d at %d" % (name, op, at))
        at += node_length(program, at)
    if at != len(program):
        sys.exit("%s: last node runs past the program" % name)
    for s in starts:
        offset = (program[s + 1] << 8) | program[s + 2]
        if offset:
            target = s - offset if program[s] == OP_BACK else s + offset
            if target not in starts:
                sys.exit("%s: node at %d points to %d, not a node" % (name, s, target))
    if program[-3:] != bytes([OP_END, 0, 0]):
        sys.exit("%s: does not close with op_end" % name)
    if program[1] != OP_BRANCH or program[4] != OP_LINE_START:
        sys.exit("%s: not anchored by ^ at its start" % name)


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", default=os.path.join(root, "data", "pattern_texts.txt"))
    parser.add_argument("--output", default=os.path.join(root, "data", "stored_programs.h"))
    args = parser.parse_args()

    rows = read_rows(args.input)
    if len(rows) != 22:
        sys.exit("%s: %d patterns, expected 22" % (args.input, len(rows)))
    names = [r[0] for r in rows]
    if len(set(names)) != len(names):
        sys.exit("%s: a pattern name appears twice" % args.input)
    compiled = []
    for name, size, pattern, number in rows:
        try:
            program = compile_pattern(pattern)
        except PatternError as e:
            sys.exit("%s:%d: %s: %s" % (args.input, number, name, e))
        if len(program) != size:
            sys.exit("%s:%d: %s lays out to %d bytes, the row says %d" % (args.input, number, name, len(program), size))
        check_program(name, program)
        compiled.append((name, size, pattern, program))
    label = os.path.relpath(args.input, root) if args.input.startswith(root) else args.input
    text = render(compiled, label.replace(os.sep, "/"))
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
