def make(size, seed):
    m = []
    for r in range(0, size):
        row = []
        for c in range(0, size):
            row.append((r * r + c * seed + r * c) % 10)
        m.append(row)
    return m


def multiply(a, b, size):
    product = []
    for r in range(0, size):
        row = []
        arow = a[r]
        for c in range(0, size):
            s = 0
            for k in range(0, size):
                s = s + arow[k] * b[k][c]
            row.append(s % 997)
        product.append(row)
    return product


def main():
    n = 70
    left = make(n, 7)
    right = make(n, 5)
    for _ in range(16):
        left = multiply(left, right, n)
    total = 0
    for row in left:
        for x in row:
            total = total + x
    print("checksum " + str(total))


main()
