-- Rows and columns count from 1 here, so the generated values use r - 1 and c - 1 to match
-- the other versions, which count from 0.
local function make(size, seed)
    local m = {}
    for r = 1, size do
        local row = {}
        for c = 1, size do
            row[#row + 1] = ((r - 1) * (r - 1) + (c - 1) * seed + (r - 1) * (c - 1)) % 10
        end
        m[#m + 1] = row
    end
    return m
end

local function multiply(a, b, size)
    local product = {}
    for r = 1, size do
        local row = {}
        local arow = a[r]
        for c = 1, size do
            local s = 0
            for k = 1, size do
                s = s + arow[k] * b[k][c]
            end
            row[#row + 1] = s % 997
        end
        product[#product + 1] = row
    end
    return product
end

local n = 70
local left = make(n, 7)
local right = make(n, 5)
for _ = 1, 16 do
    left = multiply(left, right, n)
end
local total = 0
for _, row in ipairs(left) do
    for _, x in ipairs(row) do
        total = total + x
    end
end
print("checksum " .. total)
