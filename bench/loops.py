def main():
    total = 0
    i = 0
    while i < 2500000:
        total = total + i % 7 * 3 - i % 5
        i = i + 1
    for j in range(1, 2500001):
        if j % 3 == 0:
            total = total + j // 3 % 11
        else:
            total = total - 1
    print("checksum " + str(total))


main()
