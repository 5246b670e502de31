local items = {}
for i = 0, 999 do
    items[#items + 1] = i % 17
end
local words = { "alpha", "beta", "gamma", "delta", "epsilon" }
local text = ""
for _ = 1, 30 do
    for _, w in ipairs(words) do
        text = text .. w .. " "
    end
end
local total = 0
for _ = 1, 6000 do
    for _, x in ipairs(items) do
        total = total + x
    end
    -- The text is ASCII, so each byte is one character.
    for ch in text:gmatch(".") do
        if ch == "a" then
            total = total + 1
        end
    end
end
print("checksum " .. total)
