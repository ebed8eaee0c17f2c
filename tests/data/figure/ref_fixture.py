"""Builds reference-drawing archives byte by byte from the archive rules, independently of the
program: python3 ref_fixture.py <folder>. Writes list.ref (a list of figures of every kind the
figure model builds), dot.ref (one dot as its constructor makes it) and orphan.ref (a chain
whose link flags hold arbitrary non-zero values, and a point that claims a previous point
after the chain has ended)."""

import struct
import sys


class Archive:
    def __init__(self):
        self.out = bytearray()
        self.count = 1  # index 0 is the null object
        self.classes = {}

    def word(self, v):
        self.out += struct.pack('<H', v)

    def list_count(self, n):
        if n < 0xFFFF:
            self.word(n)
        else:
            self.word(0xFFFF)
            self.out += struct.pack('<I', n)

    def object(self, name, record):
        if name in self.classes:
            index = self.classes[name]
            if index < 0x7FFF:
                self.word(0x8000 | index)
            else:
                self.word(0x7FFF)
                self.out += struct.pack('<I', 0x80000000 | index)
        else:
            self.word(0xFFFF)
            self.word(1)
            self.word(len(name))
            self.out += name.encode('ascii')
            self.classes[name] = self.count
            self.count += 1
        self.count += 1
        self.out += record


def element(pen, fill, width, x, y, hx, hy, mode, filled):
    return struct.pack('<IIiddddii', pen, fill, width, x, y, hx, hy, mode, filled)


def segment(degrees, radians, length, w, h, c, s):
    return struct.pack('<ddddddd', degrees, radians, length, w, h, c, s)


def links(prev, nxt):
    return struct.pack('<ii', prev, nxt)


def write(path, figures):
    ar = Archive()
    ar.list_count(len(figures))
    for name, record in figures:
        ar.object(name, record)
    with open(path, 'wb') as f:
        f.write(ar.out)


folder = sys.argv[1]
assert len(element(0, 0, 0, 0, 0, 0, 0, 0, 0)) == 52
assert len(segment(0, 0, 0, 0, 0, 0, 0)) == 56

write(folder + '/dot.ref', [
    ('CDot', element(0x008000, 0, 1, 10.5, 20.5, 10.5, 20.5, 1, 0)),
])

write(folder + '/list.ref', [
    ('CDot', element(0x008000, 0, 1, 10.5, 20.5, 10.5, 20.5, 1, 0)),
    # one chain of three points
    ('CChain', element(0x0000FF, 0, 1, 1.0, 2.0, 0.0, 0.0, 1, 0) + links(0, 1)),
    ('CChain', element(0x0000FF, 0, 1, 3.0, 4.0, 0.0, 0.0, 2, 0) + links(1, 1)),
    ('CChain', element(0x0000FF, 0, 1, 5.0, 6.0, 0.0, 0.0, 1, 0) + links(1, 0)),
    ('CDot', element(0x112233, 0x7F445566, 0, -3.25, 1e5, 0.5, -0.5, 5, 1)),
    # angle forms that do not agree: they are taken as stored
    ('CLine', element(0x008000, 0, 3, 10.0, 20.0, 3.0, 4.0, 4, 0)
     + segment(53.13, 0.9272952180016122, 5.0, 0.0, 0.0, 0.6, 0.8)),
    ('CLineRef', element(0xFF00FF, 0, 1, 0.0, 0.0, 0.0, 0.0, 1, 0)
     + segment(90.0, 1.0, 7.5, 0.0, 0.0, 0.0, 1.0)),
    ('CLineFFT', element(0x000080, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0)
     + segment(0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0)),
    ('CLinePeak', element(0x800080, 0, 2, 2.0, 2.0, 1.0, 1.0, 3, 0)
     + segment(-45.0, -0.785, 2.0, 0.0, 0.0, 0.7, -0.7)),
    ('CSegment', element(0, 0, 1, 0.0, 0.0, 0.0, 0.0, 1, 0)
     + segment(0.0, 0.0, 1.0, 2.0, 3.0, 1.0, 0.0)),
    ('CElement', element(0xFFFFFF, 0, 1, 4.0, 4.0, 4.0, 4.0, 1, 0)),
    ('CDotEnd', element(0x00FFFF, 0, 1, 9.0, 9.0, 9.0, 9.0, 1, 0)),
    ('CChainBase', element(0x008000, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0) + links(0, 1)),
    ('CChainBase', element(0x008000, 0, 1, 2.0, 2.0, 0.0, 0.0, 1, 0) + links(1, 0)),
    ('CChainGuide', element(0x008080, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0) + links(0, 0)),
    ('CChainOscon', element(0x00A5FF, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0) + links(0, 0)),
    ('CChainRestart', element(0x008000, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0) + links(0, 0)),
    ('CChainTrace', element(0x008000, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0) + links(0, 0)),
    ('CChain', element(0x0000FF, 0, 1, 0.0, 0.0, 0.0, 0.0, 1, 0) + links(0, 0)),
])

write(folder + '/orphan.ref', [
    ('CChain', element(0x0000FF, 0, 1, 1.0, 2.0, 0.0, 0.0, 1, 0) + links(0, 0x12345678)),
    ('CChain', element(0x0000FF, 0, 1, 3.0, 4.0, 0.0, 0.0, 1, 0) + links(-1, 7)),
    ('CChain', element(0x0000FF, 0, 1, 5.0, 6.0, 0.0, 0.0, 1, 0) + links(2, 0)),
    ('CChain', element(0x0000FF, 0, 1, 7.0, 8.0, 0.0, 0.0, 1, 0) + links(1, 0)),
])
