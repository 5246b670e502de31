def main():
    limit = 1500000
    flags = []
    for i in range(0, limit + 1):
        flags.append(True)
    flags[0] = False
    flags[1] = False
    p = 2
    while p * p <= limit:
        if flags[p]:
            m = p * p
            while m <= limit:
                flags[m] = False
                m = m + p
        p = p + 1
    count = 0
    total = 0
    for i in range(0, limit + 1):
        if flags[i]:
            count = count + 1
            total = total + i
    print("checksum " + str(count) + " " + str(total % 1000000007))


main()
