# The interpreter checks its live triggers after every simple statement and before every
# compound one; this version makes the same checks by calling check() at those points.
# A trigger with an until count lives for that many checks; one without fires once.


def main():
    count = 0
    hits = 0
    left7 = 4000000
    left11 = 2000000000
    armed = True

    def check():
        nonlocal hits, left7, left11, armed
        if left7 > 0:
            if count % 7 == 0:
                hits = hits + 1
            left7 = left7 - 1
        if left11 > 0:
            if count % 11 == 0:
                hits = hits + 2
            left11 = left11 - 1
        if armed and count > 2500000:
            hits = hits + 1000
            armed = False

    i = 0
    check()
    check()
    while i < 3000000:
        count = count + 1
        check()
        i = i + 1
        check()
    print("checksum " + str(hits))


main()
