#!/usr/bin/env python3
"""A second reading of the token rules of the text files, kept apart from the C++ reader.

Usage: parser_reference.py FILE...
For each FILE writes FILE.tokens: one line per token, "T " followed by the token's bytes in
hexadecimal (so empty tokens and any byte survive), then a final line "END".

The rules:
- The input is taken as lines. A line runs up to a line feed, which is dropped together with a
  carriage return directly before it. At most 1023 characters make one line; the rest of a
  longer line comes as the following lines. A line is text: it ends at its first NUL byte.
- Blank and tab separate tokens, and so does the end of a line.
- Where a token could begin, "//" ends the line and "/*" starts a comment that ends after the
  next "*/", across lines.
- A token that begins with a double quote runs to the next double quote on the same line (or
  to the end of the line); the quotes are not part of it; it may be empty.
- Any other token runs to the next blank, tab or end of line.
- When the last line has been used up and the input holds nothing more, the reading ends; a
  token that reached the end of its line is still delivered before that.
"""
import sys

MAX_LINE = 1023


class Lines:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def more(self):
        return self.pos < len(self.data)

    def next_line(self):
        data = self.data
        if self.pos >= len(data):
            return b""
        lf = data.find(b"\n", self.pos)
        stop = len(data) if lf < 0 else lf
        if stop - self.pos > MAX_LINE:
            line = data[self.pos:self.pos + MAX_LINE]
            self.pos += MAX_LINE
        else:
            line = data[self.pos:stop]
            if lf >= 0:
                self.pos = lf + 1
                if line.endswith(b"\r"):
                    line = line[:-1]
            else:
                self.pos = stop
        nul = line.find(b"\0")
        return line if nul < 0 else line[:nul]


def tokens(data):
    lines = Lines(data)
    line = b""
    i = 0
    out = []

    def at(k):
        return line[k:k + 1]

    while True:
        if i >= len(line):
            if not lines.more():
                return out
            line, i = lines.next_line(), 0
            continue
        ch = at(i)
        if ch in (b" ", b"\t"):
            i += 1
            continue
        if ch == b"/" and at(i + 1) == b"/":
            i = len(line)
            continue
        if ch == b"/" and at(i + 1) == b"*":
            i += 2
            while True:
                close = line.find(b"*/", i)
                if close >= 0:
                    i = close + 2
                    break
                if not lines.more():
                    return out
                line, i = lines.next_line(), 0
            continue
        if ch == b'"':
            close = line.find(b'"', i + 1)
            if close >= 0:
                out.append(line[i + 1:close])
                i = close + 1
            else:
                out.append(line[i + 1:])
                line, i = lines.next_line(), 0
            continue
        j = i
        while j < len(line) and line[j:j + 1] not in (b" ", b"\t"):
            j += 1
        out.append(line[i:j])
        if j < len(line):
            i = j + 1
        else:
            line, i = lines.next_line(), 0


def main(argv):
    for name in argv[1:]:
        with open(name, "rb") as f:
            data = f.read()
        with open(name + ".tokens", "w", encoding="ascii") as f:
            for token in tokens(data):
                f.write("T " + token.hex() + "\n")
            f.write("END\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
