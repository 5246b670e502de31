import geometry


def main():
    total = 0
    for i in range(1, 1500001):
        w = i % 13 + 1
        h = i % 7 + 2
        total = total + geometry.area(w, h) - geometry.perimeter(w, h) + geometry.clamp(i % 100, 10, 90)
    print("checksum " + str(total))


main()
