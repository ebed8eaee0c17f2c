"""Builds reference-drawing archives byte by byte from the archive rules, independently of the
program: python3 ref_fixture.py <folder>. Writes list.ref (a list of points, chains and lines),
dot.ref (one dot as its constructor makes it), orphan.ref (a chain whose link flags hold
arbitrary non-zero values, and a point that claims a previous point after the chain has
ended), shapes.ref (a figure of every area, ruler, stereo and curve class, each record as the
program writes it) and select.ref (a selection box stored with the corners of a centred box)."""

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


def corners(*points):
    assert len(points) == 4
    return b''.join(struct.pack('<dd', x, y) for x, y in points)


def centred(ex, ey):
    return corners((-ex, -ey), (ex, -ey), (ex, ey), (-ex, ey))


def area(name, x, y, ex, ey, degrees=0.0, radians=0.0, c=1.0, s=0.0, fill=0, filled=0,
         layout=None):
    """An area figure whose stored W and H agree with its corner 2, as loading derives them."""
    pen = 0x008000
    if layout is None:
        layout = centred(ex, ey)
    w, h = 2 * ey, 2 * ex
    if name.startswith('CHshape'):
        w, h = ey, ex
    if name == 'CBoxSelect':
        w, h = ey, ex
    return (name, element(pen, fill, 1, x, y, ex, ey, 1, filled)
            + segment(degrees, radians, (ex * ex + ey * ey) ** 0.5, w, h, c, s) + layout)


def curve(points):
    return struct.pack('<i', len(points)) + b''.join(struct.pack('<dd', x, y)
                                                      for x, y in points)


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

write(folder + '/shapes.ref', [
    # corner 2 (5, -3): W = -6, H = 10, 7 columns, 11 rows
    area('CBox', 10.0, 20.0, 5.0, -3.0),
    area('CBoxPaint', 30.0, 30.0, 2.5, 4.0, fill=0x67717171, filled=1),
    area('CBoxPaintSmpl', 30.0, 30.0, 2.0, 2.0, fill=0x00404040, filled=1),
    area('CBoxPaintVal', 30.0, 30.0, 2.0, 2.0, fill=0x00505050, filled=1),
    area('CEllipse', 40.0, 40.0, 2.5, 2.5, 90.0, 1.5707963267948966, 0.0, 1.0),
    area('CEllipsePaint', 1.0, 2.0, 3.0, 4.0, fill=0x10203040, filled=1),
    area('CEllipsePaintSmpl', 1.0, 2.0, 3.0, 4.0, fill=0x00101010, filled=1),
    area('CEllipsePaintVal', 1.0, 2.0, 3.0, 4.0, fill=0x00202020, filled=1),
    area('CTshape', 10.0, 10.0, 20.0, 5.0,
         layout=corners((0.0, -5.0), (20.0, -5.0), (20.0, 5.0), (0.0, 5.0))),
    area('CTshapeRef', 10.0, 10.0, 20.0, 5.0,
         layout=corners((0.0, -5.0), (20.0, -5.0), (20.0, 5.0), (0.0, 5.0))),
    area('CTshapeRefRef', 10.0, 10.0, -8.0, 3.0,
         layout=corners((0.0, -3.0), (-8.0, -3.0), (-8.0, 3.0), (0.0, 3.0))),
    # an H with half bar length 15 and bar distance 8: corner 2 is (H, W)
    area('CHshape', 0.0, 10.0, 15.0, 8.0,
         layout=corners((-15.0, 0.0), (15.0, 0.0), (15.0, 8.0), (-15.0, 8.0))),
    area('CHshapeScale', 0.0, 10.0, 10.0, 12.0,
         layout=corners((-10.0, 0.0), (10.0, 0.0), (10.0, 12.0), (-10.0, 12.0))),
    area('CBoxTrace', 5.0, 5.0, 0.5, 0.5),
    area('CBoxTraceFilter', 5.0, 5.0, 1.5, 2.0),
    area('CBoxSampling', 6.0, 6.0, 1.0, 1.0),
    area('CEllipseSampling', 6.0, 6.0, 1.0, 1.0),
    area('CBoxProfile', 7.0, 7.0, 3.0, 1.0),
    area('CBoxSelect', 10.0, 20.0, 4.0, 6.0,
         layout=corners((0.0, 0.0), (4.0, 0.0), (4.0, 6.0), (0.0, 6.0))),
    area('CEllipseHist', 8.0, 8.0, 4.0, 4.0),
    area('CEllipseTrace', 9.0, 9.0, 2.0, 1.0),
    area('CEllipseTraceFilter', 9.0, 9.0, 2.0, 1.0),
    # a stereo chain of two points, then lines with chains with no and with three curve points
    ('CChainStereo', element(0xFF0000, 0x0080FF, 1, 10.0, 10.0, 0.0, 40.0, 1, 0)
     + segment(90.0, 1.5707963267948966, 40.0, 0.0, 0.0, 0.0, 1.0) + links(0, 1)),
    ('CChainStereo', element(0xFF0000, 0x00FF00, 1, 20.0, 12.0, 0.0, 38.0, 1, 0)
     + segment(90.0, 1.5707963267948966, 38.0, 0.0, 0.0, 0.0, 1.0) + links(1, 0)),
    ('CLineWithChain', element(0x008000, 0, 1, 0.0, 0.0, 3.0, 4.0, 1, 0)
     + segment(53.13, 0.9272952180016122, 5.0, 0.0, 0.0, 0.6, 0.8) + curve([])),
    ('CLineWithChain', element(0x008000, 0, 1, 1.0, 1.0, 0.0, 0.0, 1, 0)
     + segment(0.0, 0.0, 10.0, 0.0, 0.0, 1.0, 0.0)
     + curve([(2.0, 0.5), (5.0, -1.0), (10.0, 0.0)])),
])

# corner 2 (4, 6) stored in the layout of a centred box
write(folder + '/select.ref', [
    ('CBoxSelect', element(0x5C5CCD, 0, 1, 10.0, 20.0, 4.0, 6.0, 1, 0)
     + segment(0.0, 0.0, 7.2, 12.0, 8.0, 1.0, 0.0) + centred(4.0, 6.0)),
])
