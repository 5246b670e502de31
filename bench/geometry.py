def area(w, h):
    return w * h


def perimeter(w, h):
    return 2 * (w + h)


def clamp(x, lo, hi):
    if x < lo:
        return lo
    if x > hi:
        return hi
    return x
