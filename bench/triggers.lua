-- The interpreter checks its live triggers after every simple statement and before every
-- compound one; this version makes the same checks by calling check() at those points.
-- A trigger with an until count lives for that many checks; one without fires once.
local count = 0
local hits = 0
local left7 = 4000000
local left11 = 2000000000
local armed = true

local function check()
    if left7 > 0 then
        if count % 7 == 0 then
            hits = hits + 1
        end
        left7 = left7 - 1
    end
    if left11 > 0 then
        if count % 11 == 0 then
            hits = hits + 2
        end
        left11 = left11 - 1
    end
    if armed and count > 2500000 then
        hits = hits + 1000
        armed = false
    end
end

local i = 0
check()
check()
while i < 3000000 do
    count = count + 1
    check()
    i = i + 1
    check()
end
print("checksum " .. hits)
