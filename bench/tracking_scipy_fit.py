#!/usr/bin/python3
# scipy's least_squares (method 'lm') on the model of bench_tracking's BM_MarquardtFit: the
# same frames, the same 41 x 41 box target, the same start; prints the time per fit.
import time
import numpy as np
from scipy import ndimage
from scipy.optimize import least_squares

def frame(row, column):
    r, c = np.mgrid[0:480, 0:640].astype(np.float64)
    v = 30 + 150 * np.exp(-((r - row) ** 2 + (c - column) ** 2) / 128.0) + ((r * 7 + c * 13) % 11) - 5
    return np.clip(np.floor(v + 0.5), 0, 255)

first, following = frame(240, 320), frame(241.3, 319.2)
offsets = np.array([(i, j) for i in range(-20, 21) for j in range(-20, 21)], dtype=np.float64)
start = np.array([240.0, 320.0])
target = ndimage.map_coordinates(first, (start + offsets).T, order=1)

def residuals(a):
    return ndimage.map_coordinates(following, (a + offsets).T, order=1) - target

fit = least_squares(residuals, start, method='lm')
repeats = 200
began = time.perf_counter()
for _ in range(repeats):
    least_squares(residuals, start, method='lm')
elapsed = (time.perf_counter() - began) / repeats
print('least_squares lm: %.1f us per fit, %d evaluations, x = %s' % (elapsed * 1e6, fit.nfev, fit.x))
