local limit = 1500000
local flags = {}
for i = 0, limit do
    flags[i] = true
end
flags[0] = false
flags[1] = false
local p = 2
while p * p <= limit do
    if flags[p] then
        local m = p * p
        while m <= limit do
            flags[m] = false
            m = m + p
        end
    end
    p = p + 1
end
local count = 0
local sum = 0
for i = 0, limit do
    if flags[i] then
        count = count + 1
        sum = sum + i
    end
end
print("checksum " .. count .. " " .. sum % 1000000007)
