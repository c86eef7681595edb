#!/usr/bin/env python3
"""An independent reading of chaincal's sampler, for checking its result
files: the same generators, normal functions, start values and draws, with
every stored value rounded to single precision but the expressions carried in
double precision instead of extended. The recorded values agree with the
program's to the five decimals of the result files except, rarely, in the
last one.

    chain_reference.py IRPB.DAT NE NI SEED ISTART T NUM

prints the lines of ITEM.OUT and then of THET.OUT.
"""
import math
import struct
import sys


def single(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def park_miller(s):
    k = round(s / 127773)
    s = 16807 * (s - k * 127773) - 2836 * k
    return s + 2147483647 if s < 0 else s


class Generators:
    def __init__(self):
        self.shuffle = [0] * 33
        self.lastval = 0
        self.spare = None

    def uniform(self, state):
        if state <= 0 or self.lastval == 0:
            state = -state if -state > 1 else 1
            for j in range(40, 0, -1):
                state = park_miller(state)
                if j <= 32:
                    self.shuffle[j] = state
            self.lastval = self.shuffle[1]
        state = park_miller(state)
        slot = single(self.lastval / 67108865 + 1)
        slot = min(max(slot, 1.0), 32.0)
        k = round(slot)  # halves to even
        self.lastval = self.shuffle[k]
        self.shuffle[k] = state
        r = 2.0 ** -31 * self.lastval
        cap = single(0.99999988)
        return state, (cap if r > cap else single(r))

    def normal(self, state):
        if self.spare is None:
            while True:
                state, r1 = self.uniform(state)
                v1 = single(2 * r1 - 1)
                state, r2 = self.uniform(state)
                v2 = single(2 * r2 - 1)
                rsq = single(v1 * v1 + v2 * v2)
                if rsq < 1 and rsq != 0:
                    break
            fac = single(math.sqrt(math.log(rsq) * -2 / rsq))
            self.spare = single(v1 * fac)
            return state, single(v2 * fac)
        g, self.spare = self.spare, None
        return state, g


D = [single(v) for v in (0.0498673470, 0.0211410061, 0.0032776263,
                         0.0000380036, 0.0000488906, 0.0000053830)]
C = [single(v) for v in (2.515517, 0.802853, 0.010328)]
E = [single(v) for v in (1.432788, 0.189269, 0.001308)]


def normal_cdf(x):
    if x < -single(4.87726):
        return single(0.00001)
    if x > single(4.87726):
        return single(0.99999)
    y = abs(x)
    poly = 1 + sum(D[k] * y ** (k + 1) for k in range(6))
    return single(1 - 0.5 / poly ** 16 if x >= 0 else 0.5 / poly ** 16)


def normal_quantile(p):
    if p < single(0.00001):
        return single(-4.87762)
    if p > single(0.99999):
        return single(4.87762)
    q = p if p <= 0.5 else single(1 - p)
    t = single(math.sqrt(math.log(1 / q ** 2)))
    ratio = (C[0] + C[1] * t + C[2] * t ** 2) / (1 + E[0] * t + E[1] * t ** 2 + E[2] * t ** 3)
    return single(ratio - t if p <= 0.5 else t - ratio)


def field(v):
    return '%10.5f' % v


def main():
    name, ne, ni, seed, istart, t, num = sys.argv[1:]
    ne, ni, seed = int(ne), int(ni), int(seed)
    istart, t, num = float(istart), float(t), float(num)
    numbers = [float(w) for w in open(name).read().replace(',', ' ').split()]
    u = [[numbers[j * ni + i] for i in range(ni)] for j in range(ne)]
    gen = Generators()
    gen.uniform(-seed)
    a = [1.0] * ni
    g = []
    for i in range(ni):
        s = single(sum(u[j][i] for j in range(ne)))
        pp = single((s + 0.5) / (ne + 1))
        g.append(single(-normal_quantile(pp) * math.sqrt(2)))
    theta = [0.0] * ne
    z = [[0.0] * ni for _ in range(ne)]
    niter = single((num - 1) * t + istart)
    kt = t - 1
    items, thetas = [], []
    it = 1
    while it <= niter:
        for i in range(ni):
            for j in range(ne):
                eta = single(theta[j] * a[i] - g[i])
                phi0 = normal_cdf(-eta)
                seed, u1 = gen.uniform(seed)
                uji = u[j][i]
                pz = single(((1 - uji) * phi0 + (1 - phi0) * uji) * u1 + uji * phi0)
                z[j][i] = single(normal_quantile(pz) + eta)
        sa2 = 0.0
        for i in range(ni):
            sa2 = single(sa2 + a[i] * a[i])
        v = single(1 / sa2)
        vt = single(1 / (1 / v + 1))
        for j in range(ne):
            sz = 0.0
            for i in range(ni):
                sz = single(sz + a[i] * (z[j][i] + g[i]))
            mt = single(sz * vt)
            seed, e = gen.normal(seed)
            theta[j] = single(math.sqrt(vt) * e + mt)
        x11 = x12 = 0.0
        for j in range(ne):
            x11 = single(x11 + theta[j] * theta[j])
            x12 = single(x12 + theta[j])
        x12 = -x12
        x21 = x12
        x11, x22 = single(x11 + 4), single(ne + 0.25)
        det = single(x11 * x22 - x12 * x21)
        c11, c12 = single(x22 / det), single(-x12 / det)
        c21, c22 = single(-x21 / det), single(x11 / det)
        l11 = single(math.sqrt(c11))
        l21 = single(c12 / l11)
        l22 = single(math.sqrt(c22 - c12 * c12 / c11))
        for i in range(ni):
            stz = sz = 0.0
            for j in range(ne):
                stz = single(stz + theta[j] * z[j][i])
                sz = single(sz + z[j][i])
            sz = -sz
            ma = single((4 + stz) * c11 + sz * c12)
            mg = single((4 + stz) * c21 + sz * c22)
            while True:
                seed, e1 = gen.normal(seed)
                seed, e2 = gen.normal(seed)
                a[i] = single(l11 * e1 + ma)
                g[i] = single(l21 * e1 + l22 * e2 + mg)
                if a[i] > 0:
                    break
        if it >= istart:
            kt += 1
            if kt == t:
                kt = 0
                items += [field(it) + field(i + 1) + field(a[i]) + field(g[i]) for i in range(ni)]
                thetas += [field(it) + field(j + 1) + field(theta[j]) for j in range(ne)]
        it += 1
    print('\n'.join(items + thetas))


main()
