def main():
    items = []
    for i in range(0, 1000):
        items.append(i % 17)
    words = ["alpha", "beta", "gamma", "delta", "epsilon"]
    text = ""
    for _ in range(30):
        for w in words:
            text = text + w + " "
    total = 0
    for _ in range(6000):
        for x in items:
            total = total + x
        for ch in text:
            if ch == "a":
                total = total + 1
    print("checksum " + str(total))


main()
