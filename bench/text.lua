local total = 0
for i = 1, 50000 do
    local line = ""
    for j = 1, 20 do
        line = line .. tostring(i * j) .. ","
    end
    total = total + #line
end
print("checksum " .. total)
