def main():
    total = 0
    for i in range(1, 50001):
        line = ""
        for j in range(1, 21):
            line = line + str(i * j) + ","
        total = total + len(line)
    print("checksum " + str(total))


main()
