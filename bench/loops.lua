local total = 0
local i = 0
while i < 2500000 do
    total = total + i % 7 * 3 - i % 5
    i = i + 1
end
for j = 1, 2500000 do
    if j % 3 == 0 then
        total = total + j // 3 % 11
    else
        total = total - 1
    end
end
print("checksum " .. total)
